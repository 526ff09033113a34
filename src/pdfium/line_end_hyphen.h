#ifndef PELLAM_PDFIUM_LINE_END_HYPHEN_H_
#define PELLAM_PDFIUM_LINE_END_HYPHEN_H_

#include <cstddef>
#include <vector>

#include "src/pdfium/pdfium_api.h"

namespace pellam {

// What the engine's text page reports, in place of the hyphen drawn, for a hyphen that breaks a
// word at the end of a line (the word goes on at the start of the next line).
inline constexpr char32_t kLineEndHyphen = 0x02;

// Whether a character of a text page, as `FPDFText_GetUnicode` and `FPDFText_IsGenerated` give
// it, is such a hyphen: drawn on the page, and to be dropped when the two halves of the word are
// read as one.
constexpr bool IsLineEndHyphen(char32_t code, bool generated) {
  return code == kLineEndHyphen && !generated;
}

// The same for character `index` of a text page, also where the engine did not mark the hyphen.
// `chars` are the page's characters (one code point per character index, as `FPDFText_GetText`
// gives them: the marked hyphen reads U+FFFE there). A hyphen (U+002D, U+00AD or U+2010) the engine
// leaves unmarked counts when a line break the engine added follows it directly, a letter comes
// before it and the next line begins with a letter that is not upper case. Worker thread only.
bool IsLineEndHyphenAt(FpdfTextPage text, const std::vector<char32_t>& chars, size_t index);

}  // namespace pellam

#endif  // PELLAM_PDFIUM_LINE_END_HYPHEN_H_
