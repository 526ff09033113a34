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
// The engine refused the file and no "%PDF-" header is in its first 1,024 bytes.
struct NotAPdf {};

// The failure of an engine operation.
using EngineError = std::
    variant<IoError, PdfiumLibraryInternalError, PageIndexOutOfBounds, NotARegularFile, NotAPdf>;

// Maps an FPDF_GetLastError code; 0 and unknown values are kUnknown.
PdfiumFailure PdfiumFailureFromCode(unsigned long code);

// The engine error text used inside messages: one line of words, the engine's failure code in
// brackets where it has one, e.g. "file not found", "the file is not a PDF or is damaged (format
// error)".
std::string EngineErrorText(const EngineError& error);

}  // namespace pellam

#endif  // PELLAM_PDFIUM_ENGINE_ERROR_H_
