/*
 * Turns an EngineError into one line of message text. EngineErrorText uses std::visit to pick the
 * Text overload for whichever alternative the variant holds. Engine codes from FPDF_GetLastError
 * are first mapped to a PdfiumFailure by PdfiumFailureFromCode.
 */
#include "src/pdfium/engine_error.h"

#include <cerrno>
#include <cstring>

namespace pellam {
namespace {

const char* FailureText(PdfiumFailure failure) {
  switch (failure) {
    case PdfiumFailure::kUnknown:
      return "the engine failed (unknown error)";
    case PdfiumFailure::kFileError:
      return "the file could not be read (file error)";
    case PdfiumFailure::kFormatError:
      return "the file is not a PDF or is damaged (format error)";
    case PdfiumFailure::kPasswordError:
      return "a password is needed (password error)";
    case PdfiumFailure::kSecurityError:
      return "the file's protection is not supported (security error)";
    case PdfiumFailure::kPageError:
      return "the page is missing or damaged (page error)";
  }
  // Reached only when `failure` holds a value outside the enumerators, since the switch returns
  // for every one of them.
  return "the engine failed (unknown error)";
}

// The operating-system errors an open meets most, in a few words; others in the system's words.
const char* KnownIoText(int code) {
  switch (code) {
    case ENOENT:
      return "file not found";
    case EACCES:
    case EPERM:
      return "permission denied";
    case EISDIR:
      return "is a folder";
    case ENOTDIR:
      return "a part of the path is not a folder";
    case ELOOP:
      return "too many symbolic links";
    case ENAMETOOLONG:
      return "file name too long";
    case ENOMEM:
      return "out of memory";
    case EIO:
      return "input/output error";
    default:
      return nullptr;
  }
}

std::string Text(const IoError& error) {
  // Known codes get the short wording alone, with no errno number attached; only other codes carry
  // the number.
  if (const char* known = KnownIoText(error.code))
    return known;
  std::string words = std::strerror(error.code);
  // The first letter is lowered so the words can sit mid-sentence, unless the next character is
  // also a capital, so an initialism at the start keeps its case; e.g. "Broken pipe" becomes
  // "broken pipe (error N)".
  if (!words.empty() && words[0] >= 'A' && words[0] <= 'Z' && (words.size() < 2 || words[1] > 'Z'))
    words[0] = static_cast<char>(words[0] - 'A' + 'a');
  return words + " (error " + std::to_string(error.code) + ")";
}

std::string Text(const PdfiumLibraryInternalError& error) {
  return FailureText(error.failure);
}

std::string Text(const PageIndexOutOfBounds&) {
  return "no such page";
}

std::string Text(const NotARegularFile&) {
  return "not a regular file";
}

std::string Text(const NotAPdf&) {
  return "the file is not a PDF (no PDF header)";
}

}  // namespace

PdfiumFailure PdfiumFailureFromCode(unsigned long code) {
  switch (code) {
    // These are PDFium's FPDF_ERR_* values; 0 (success) and 1 (unknown) both fall to the default.
    case 2:
      return PdfiumFailure::kFileError;
    case 3:
      return PdfiumFailure::kFormatError;
    case 4:
      return PdfiumFailure::kPasswordError;
    case 5:
      return PdfiumFailure::kSecurityError;
    case 6:
      return PdfiumFailure::kPageError;
    default:
      return PdfiumFailure::kUnknown;
  }
}

std::string EngineErrorText(const EngineError& error) {
  return std::visit([](const auto& e) { return Text(e); }, error);
}

}  // namespace pellam
