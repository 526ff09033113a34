#ifndef PELLAM_PDFIUM_OPEN_FAILURE_H_
#define PELLAM_PDFIUM_OPEN_FAILURE_H_

#include <string>

#include "src/pdfium/engine_error.h"

namespace pellam {

// Whether the failed open was given a password.
enum class PasswordGiven { kNo, kYes };

// The answer to an open that failed. A document that needs a password gives "password required:
// {path}" when none was given and "wrong password: {path}" when the one given does not open it,
// so the page can ask for it; every other failure gives "could not open {path}: {error}". The
// password itself is never part of the text.
std::string OpenFailureText(const std::string& path,
                            const EngineError& error,
                            PasswordGiven password);

}  // namespace pellam

#endif  // PELLAM_PDFIUM_OPEN_FAILURE_H_
