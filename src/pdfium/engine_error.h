#ifndef PELLAM_PDFIUM_ENGINE_ERROR_H_
#define PELLAM_PDFIUM_ENGINE_ERROR_H_

#include <string>
#include <variant>

namespace pellam {

// The engine's failure codes, as FPDF_GetLastError reports them.
enum class PdfiumFailure {
  kUnknown,
  kFileError,
  kFormatError,
  kPasswordError,
  kSecurityError,
  kPageError
};

struct IoError {
  int code = 0;  // errno
};
struct PdfiumLibraryInternalError {
  PdfiumFailure failure = PdfiumFailure::kUnknown;
};
struct PageIndexOutOfBounds {};
// The path names something other than a regular file (a FIFO, a device, a directory).
struct NotARegularFile {};

// The failure of an engine operation.
using EngineError =
    std::variant<IoError, PdfiumLibraryInternalError, PageIndexOutOfBounds, NotARegularFile>;

// Maps an FPDF_GetLastError code; 0 and unknown values are kUnknown.
PdfiumFailure PdfiumFailureFromCode(unsigned long code);

// The engine error text used inside messages: a bare kind name, or the kind with its detail on
// indented lines, e.g. "PdfiumLibraryInternalError(\n    FormatError,\n)".
std::string EngineErrorText(const EngineError& error);

}  // namespace pellam

#endif  // PELLAM_PDFIUM_ENGINE_ERROR_H_
