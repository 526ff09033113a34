#ifndef PELLAM_HOST_PRINT_TO_FILE_H_
#define PELLAM_HOST_PRINT_TO_FILE_H_

#include "src/lib/command_line.h"

namespace pellam {

// --print-to: prints the one file of `line` into a PDF file without a window, through the same
// print path as the print dialog, and returns the exit status: 0 once the file is in place, else
// non-zero after one sentence on stderr (a range outside the document, an unknown paper, the open
// document as the output, an unreadable file), with no file left behind.
int PrintToFileAndExit(const CommandLine& line);

}  // namespace pellam

#endif  // PELLAM_HOST_PRINT_TO_FILE_H_
