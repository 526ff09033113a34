#include "src/lib/command_line.h"

#include <charconv>
#include <string_view>

namespace pellam {
namespace {

constexpr std::string_view kPageOption = "--page";

Result<int> PageNumber(std::string_view text) {
  int page = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), page);
  if (error != std::errc() || end != text.data() + text.size() || page < 1)
    return Fail("--page needs a page number of 1 or more, not \"" + std::string(text) + "\"");
  return page;
}

}  // namespace

Result<CommandLine> ParseCommandLine(const std::vector<std::string>& argv) {
  CommandLine line;
  if (!argv.empty())
    line.files.push_back(argv.front());
  for (size_t i = 1; i < argv.size(); ++i) {
    std::string_view arg = argv[i];
    if (arg == "--automation") {
      line.automation = true;
    } else if (arg == "--help" || arg == "-h") {
      line.help = true;
    } else if (arg == "--version") {
      line.version = true;
    } else if (arg == kPageOption) {
      if (i + 1 == argv.size())
        return Fail("--page needs a page number of 1 or more");
      Result<int> page = PageNumber(argv[++i]);
      if (!page)
        return Fail(page.error());
      line.page = *page;
    } else if (arg.starts_with(std::string(kPageOption) + "=")) {
      Result<int> page = PageNumber(arg.substr(kPageOption.size() + 1));
      if (!page)
        return Fail(page.error());
      line.page = *page;
    } else {
      line.files.push_back(argv[i]);
    }
  }
  return line;
}

std::string UsageText(const std::string& program) {
  return "Usage: " + program +
         " [--page N] [FILE.pdf...]\n"
         "\n"
         "Opens each PDF file in a tab of the reader's window. When the reader is running\n"
         "already, the files open in its window and this command ends at once.\n"
         "\n"
         "  --page N     open the first file at page N (1 is the first page)\n"
         "  --help       show this text\n"
         "  --version    show the version\n";
}

}  // namespace pellam
