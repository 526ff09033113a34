#include "src/pdfium/engine_error.h"

#include <cerrno>
#include <cstring>

namespace pellam {
namespace {

const char* FailureName(PdfiumFailure failure) {
  switch (failure) {
    case PdfiumFailure::kUnknown:
      return "Unknown";
    case PdfiumFailure::kFileError:
      return "FileError";
    case PdfiumFailure::kFormatError:
      return "FormatError";
    case PdfiumFailure::kPasswordError:
      return "PasswordError";
    case PdfiumFailure::kSecurityError:
      return "SecurityError";
    case PdfiumFailure::kPageError:
      return "PageError";
  }
  return "Unknown";
}

// A short name for the kind of an operating-system error.
const char* IoErrorKind(int code) {
  switch (code) {
    case ENOENT:
      return "NotFound";
    case EACCES:
    case EPERM:
      return "PermissionDenied";
    case EISDIR:
      return "IsADirectory";
    case ENOTDIR:
      return "NotADirectory";
    case ELOOP:
      return "FilesystemLoop";
    case ENAMETOOLONG:
      return "InvalidFilename";
    case EINTR:
      return "Interrupted";
    case ENOMEM:
      return "OutOfMemory";
    case EINVAL:
      return "InvalidInput";
    case EBUSY:
      return "ResourceBusy";
    case ETXTBSY:
      return "ExecutableFileBusy";
    case EFBIG:
      return "FileTooLarge";
    case EROFS:
      return "ReadOnlyFilesystem";
    case ESPIPE:
      return "NotSeekable";
    case ENOSPC:
      return "StorageFull";
    case EIO:
      return "Other";
    default:
      return "Uncategorized";
  }
}

std::string Quoted(const char* text) {
  std::string out = "\"";
  for (const char* c = text; *c; ++c) {
    if (*c == '"' || *c == '\\')
      out += '\\';
    out += *c;
  }
  return out + "\"";
}

std::string Text(const IoError& error) {
  return "IoError(\n    Os {\n        code: " + std::to_string(error.code) +
         ",\n        kind: " + IoErrorKind(error.code) +
         ",\n        message: " + Quoted(std::strerror(error.code)) + ",\n    },\n)";
}

std::string Text(const PdfiumLibraryInternalError& error) {
  return std::string("PdfiumLibraryInternalError(\n    ") + FailureName(error.failure) + ",\n)";
}

std::string Text(const PageIndexOutOfBounds&) {
  return "PageIndexOutOfBounds";
}

std::string Text(const NotARegularFile&) {
  return "not a regular file";
}

}  // namespace

PdfiumFailure PdfiumFailureFromCode(unsigned long code) {
  switch (code) {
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
