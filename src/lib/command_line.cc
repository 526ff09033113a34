/*
 * Reads the command line into a CommandLine, keeping the program path as the first entry of files.
 * Flags set booleans, while the three text options are filled through a table of member pointers.
 * --page is read as a positive whole number, and anything else is appended to files. The
 * combinations of print options are checked only after every argument has been read.
 */
#include "src/lib/command_line.h"

#include <charconv>
#include <string_view>

namespace pellam {
namespace {

constexpr std::string_view kPageOption = "--page";

// from_chars must consume the whole text: "3x" fails because parsing stops at x, "0" and "-2" fail
// the check for 1 or more, and a number too large for int fails with result_out_of_range.
Result<int> PageNumber(std::string_view text) {
  int page = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), page);
  if (error != std::errc() || end != text.data() + text.size() || page < 1)
    return Fail("--page needs a page number of 1 or more, not \"" + std::string(text) + "\"");
  return page;
}

// The options that take a text: "NAME VALUE" or "NAME=VALUE".
struct TextOption {
  std::string_view name;
  std::string_view value;  // what the value is, for the message when it is missing
  // The member pointer lets one loop store the value in whichever of the three optional fields the
  // option names.
  std::optional<std::string> CommandLine::*field;
};

constexpr TextOption kTextOptions[] = {
    {"--print-to", "the name of the PDF file to write", &CommandLine::print_to},
    {"--pages", "pages such as 1-3,7", &CommandLine::pages},
    {"--paper", "a paper name such as iso_a4", &CommandLine::paper},
};

// Takes a text option at argv[i] into `line` (i moves on past a separate value); false when
// argv[i] is another argument.
Result<bool> TakeTextOption(const std::vector<std::string>& argv, size_t& i, CommandLine& line) {
  std::string_view arg = argv[i];
  for (const TextOption& option : kTextOptions) {
    const bool joined = arg.starts_with(std::string(option.name) + "=");
    if (arg != option.name && !joined)
      continue;
    // "--pages=1-3" gives "1-3"; "--pages 1-3" moves i onto "1-3", so the main loop skips it; a
    // separate value is taken whatever it looks like, and "--paper=" or a trailing "--paper" gives
    // an empty value, which fails.
    std::string value = joined                ? std::string(arg.substr(option.name.size() + 1))
                        : i + 1 < argv.size() ? argv[++i]
                                              : "";
    if (value.empty())
      return Fail(std::string(option.name) + " needs " + std::string(option.value));
    // Given twice, an option keeps its last value.
    line.*option.field = std::move(value);
    return true;
  }
  return false;
}

// The print options: each once at most, and the options of a print only with --print-to of
// exactly one file.
Result<void> CheckPrintOptions(const CommandLine& line) {
  if (!line.print_to) {
    if (line.pages)
      return Fail("--pages needs --print-to");
    if (line.paper)
      return Fail("--paper needs --print-to");
    return {};
  }
  // files starts with the program path, so exactly one file to print means a size of 2: "pellam
  // --print-to out.pdf a.pdf" gives {pellam, a.pdf}.
  if (line.files.size() != 2)
    return Fail("--print-to needs exactly one PDF file to print");
  return {};
}

}  // namespace

Result<CommandLine> ParseCommandLine(const std::vector<std::string>& argv) {
  CommandLine line;
  // An empty argv leaves files empty, and the loop starts at 1 so the program path is not read as
  // an option.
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
    } else if (Result<bool> taken = TakeTextOption(argv, i, line); !taken || *taken) {
      if (!taken)
        return Fail(taken.error());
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
      // Unknown options such as "--foo" also land here and are kept as given.
      line.files.push_back(argv[i]);
    }
  }
  // Checked after the loop, so option order does not matter: "--pages 1 --print-to o.pdf f.pdf"
  // passes.
  if (Result<void> print = CheckPrintOptions(line); !print)
    return Fail(print.error());
  return line;
}

std::string UsageText(const std::string& program) {
  return "Usage: " + program +
         " [--page N] [FILE.pdf...]\n"
         "       " +
         program +
         " --print-to OUT.pdf [--pages RANGE] [--paper NAME] FILE.pdf\n"
         "\n"
         "Opens each PDF file in a tab of the reader's window. When the reader is running\n"
         "already, the files open in its window and this command ends at once.\n"
         "\n"
         "  --page N     open the first file at page N (1 is the first page)\n"
         "  --print-to OUT.pdf\n"
         "               print FILE.pdf into the PDF file OUT.pdf, without a window, each page\n"
         "               fitted to its sheet\n"
         "  --pages RANGE\n"
         "               print only these pages, such as 1-3,7\n"
         "  --paper NAME print on this paper, such as iso_a4, na_letter, a4 or letter (the\n"
         "               first page's size without it)\n"
         "  --help       show this text\n"
         "  --version    show the version\n";
}

}  // namespace pellam
