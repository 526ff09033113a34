/*
 * Builds the text for a failed open, telling a password failure apart from every other one.
 */
#include "src/pdfium/open_failure.h"

#include <variant>

namespace pellam {

std::string OpenFailureText(const std::string& path,
                            const EngineError& error,
                            PasswordGiven password) {
  // Any other kind of EngineError, or another engine failure, gets the generic text.
  const auto* engine = std::get_if<PdfiumLibraryInternalError>(&error);
  if (engine && engine->failure == PdfiumFailure::kPasswordError) {
    return (password == PasswordGiven::kYes ? "wrong password: " : "password required: ") + path;
  }
  return "could not open " + path + ": " + EngineErrorText(error);
}

}  // namespace pellam
