#include "src/lib/launch_path.h"

#include <filesystem>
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

bool IsRegularFile(const std::string& path) {
  std::error_code error;  // a path that cannot be inspected counts as no file
  return std::filesystem::is_regular_file(path, error);
}

}  // namespace

std::optional<std::string> FindLaunchPath(const std::vector<std::string>& argv) {
  for (size_t i = 1; i < argv.size(); ++i) {
    if (HasPdfSuffix(argv[i]) && IsRegularFile(argv[i]))
      return argv[i];
  }
  return std::nullopt;
}

std::optional<std::string> LaunchPath::Take() {
  std::lock_guard lock(mutex_);
  return std::exchange(path_, std::nullopt);
}

}  // namespace pellam
