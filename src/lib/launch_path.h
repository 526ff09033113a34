#ifndef PELLAM_LIB_LAUNCH_PATH_H_
#define PELLAM_LIB_LAUNCH_PATH_H_

#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pellam {

// A PDF named on the command line that cannot be opened, and why, in words for the banner
// ("file not found", "permission denied", "it is a folder").
struct LaunchProblem {
  std::string path;
  std::string reason;

  bool operator==(const LaunchProblem&) const = default;
};

// What the command line names: the arguments whose lower-case form ends in ".pdf", in order and
// exactly as given; those that name readable regular files (links followed) in `paths`, the
// others in `problems`. Other arguments are skipped without looking at the file system.
struct LaunchFiles {
  std::vector<std::string> paths;
  std::vector<LaunchProblem> problems;
  // The 1-based page the first path opens at (--page), or nothing for where it was left.
  std::optional<int> page;

  bool operator==(const LaunchFiles&) const = default;
};

LaunchFiles FindLaunchFiles(const std::vector<std::string>& argv);

// The first of FindLaunchFiles' paths.
std::optional<std::string> FindLaunchPath(const std::vector<std::string>& argv);

// The launch files, handed out once: the first path by Take, the other paths, the problems and the
// first path's page by TakeOthers. Thread-safe.
class LaunchPath {
 public:
  explicit LaunchPath(std::optional<std::string> path) : path_(std::move(path)) {}
  explicit LaunchPath(LaunchFiles files);

  std::optional<std::string> Take();
  LaunchFiles TakeOthers();

  // Adds the files a later start of the program hands over: their first path becomes the launch
  // path (with their page) when none is waiting, and the rest follow the waiting others.
  void Add(LaunchFiles files);

 private:
  std::mutex mutex_;
  std::optional<std::string> path_;
  LaunchFiles others_;
};

}  // namespace pellam

#endif  // PELLAM_LIB_LAUNCH_PATH_H_
