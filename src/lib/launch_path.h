#ifndef PELLAM_LIB_LAUNCH_PATH_H_
#define PELLAM_LIB_LAUNCH_PATH_H_

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace pellam {

// The first argument after the program's own path whose lower-case form ends in ".pdf" and that
// names an existing regular file (links followed), exactly as given.
std::optional<std::string> FindLaunchPath(const std::vector<std::string>& argv);

// The launch path, handed out once. Thread-safe.
class LaunchPath {
 public:
  explicit LaunchPath(std::optional<std::string> path) : path_(std::move(path)) {}
  std::optional<std::string> Take();

 private:
  std::mutex mutex_;
  std::optional<std::string> path_;
};

}  // namespace pellam

#endif  // PELLAM_LIB_LAUNCH_PATH_H_
