#include "src/lib/launch_path.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <iterator>
#include <string_view>
#include <system_error>
#include <utility>

namespace pellam {
namespace {

// Whether the argument's lower-case form ends in ".pdf". Comparing the last four bytes
// ASCII-case-insensitively is exact for full Unicode lower-casing: no character outside ASCII
// lower-cases to text containing '.', 'p', 'd' or 'f' (U+0130 becomes "i" plus a combining dot,
// the Kelvin sign becomes "k"), so the lower-case form can only end in ".pdf" when the argument
// ends in four ASCII characters that do. Working on bytes also serves arguments that are not
// valid UTF-8, which are legal file names here.
bool HasPdfSuffix(std::string_view argument) {
  constexpr std::string_view kSuffix = ".pdf";
  if (argument.size() < kSuffix.size())
    return false;
  std::string_view tail = argument.substr(argument.size() - kSuffix.size());
  for (size_t i = 0; i < kSuffix.size(); ++i) {
    char c = tail[i];
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
    if (c != kSuffix[i])
      return false;
  }
  return true;
}

std::string ReasonOf(std::error_code error) {
  if (error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory)
    return "file not found";
  if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted)
    return "permission denied";
  return error.message();
}

// Why the file at `path` cannot be opened for reading, or nothing when it can.
std::optional<std::string> ProblemWith(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::file_status status = fs::status(path, error);
  if (error)
    return ReasonOf(error);
  if (fs::is_directory(status))
    return "it is a folder";
  if (!fs::is_regular_file(status))
    return "it is not a regular file";
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return ReasonOf(std::error_code(errno, std::generic_category()));
  ::close(fd);
  return std::nullopt;
}

}  // namespace

LaunchFiles FindLaunchFiles(const std::vector<std::string>& argv) {
  LaunchFiles files;
  for (size_t i = 1; i < argv.size(); ++i) {
    if (!HasPdfSuffix(argv[i]))
      continue;
    if (std::optional<std::string> problem = ProblemWith(argv[i]))
      files.problems.push_back({.path = argv[i], .reason = std::move(*problem)});
    else
      files.paths.push_back(argv[i]);
  }
  return files;
}

std::optional<std::string> FindLaunchPath(const std::vector<std::string>& argv) {
  LaunchFiles files = FindLaunchFiles(argv);
  if (files.paths.empty())
    return std::nullopt;
  return std::move(files.paths.front());
}

LaunchPath::LaunchPath(LaunchFiles files) : others_(std::move(files)) {
  if (!others_.paths.empty()) {
    path_ = std::move(others_.paths.front());
    others_.paths.erase(others_.paths.begin());
  }
}

std::optional<std::string> LaunchPath::Take() {
  std::lock_guard lock(mutex_);
  return std::exchange(path_, std::nullopt);
}

LaunchFiles LaunchPath::TakeOthers() {
  std::lock_guard lock(mutex_);
  return std::exchange(others_, {});
}

void LaunchPath::Add(LaunchFiles files) {
  std::lock_guard lock(mutex_);
  auto next = files.paths.begin();
  if (!path_ && next != files.paths.end()) {
    path_ = std::move(*next++);
    others_.page = files.page;
  }
  others_.paths.insert(others_.paths.end(), std::make_move_iterator(next),
                       std::make_move_iterator(files.paths.end()));
  others_.problems.insert(others_.problems.end(), std::make_move_iterator(files.problems.begin()),
                          std::make_move_iterator(files.problems.end()));
}

}  // namespace pellam
