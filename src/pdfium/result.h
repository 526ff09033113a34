#ifndef PELLAM_PDFIUM_RESULT_H_
#define PELLAM_PDFIUM_RESULT_H_

#include <expected>
#include <string>

namespace pellam {

// Every fallible operation of the back end yields a value or one line of error text.
template <typename T>
using Result = std::expected<T, std::string>;

inline std::unexpected<std::string> Fail(std::string text) {
  return std::unexpected<std::string>(std::move(text));
}

}  // namespace pellam

#endif  // PELLAM_PDFIUM_RESULT_H_
