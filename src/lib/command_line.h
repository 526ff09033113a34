#ifndef PELLAM_LIB_COMMAND_LINE_H_
#define PELLAM_LIB_COMMAND_LINE_H_

#include <optional>
#include <string>
#include <vector>

#include "src/pdfium/result.h"

namespace pellam {

// What the program is asked to do by its command line.
struct CommandLine {
  // Run as an instance of its own, driven by a WebDriver session (the tests).
  bool automation = false;
  bool help = false;
  bool version = false;
  // --page N: the 1-based page the first named file opens at.
  std::optional<int> page;
  // --print-to OUT.pdf: print the one named file into OUT.pdf without a window, with
  // --pages RANGE and --paper NAME as given (checked when printing).
  std::optional<std::string> print_to;
  std::optional<std::string> pages;
  std::optional<std::string> paper;
  // The arguments for the launch files, the program's own path first and the options above
  // left out; anything else (unknown options included) is kept as given.
  std::vector<std::string> files;

  bool operator==(const CommandLine&) const = default;
};

// Reads `argv` (the program's path first). Fails with a message for the user when --page has no
// whole number of 1 or more after it ("--page N" or "--page=N"), when --print-to, --pages or
// --paper has no value, when --pages or --paper comes without --print-to, or when --print-to
// names other than one file to print.
Result<CommandLine> ParseCommandLine(const std::vector<std::string>& argv);

// The text of --help.
std::string UsageText(const std::string& program);

}  // namespace pellam

#endif  // PELLAM_LIB_COMMAND_LINE_H_
