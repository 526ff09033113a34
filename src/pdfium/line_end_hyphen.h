#ifndef PELLAM_PDFIUM_LINE_END_HYPHEN_H_
#define PELLAM_PDFIUM_LINE_END_HYPHEN_H_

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

}  // namespace pellam

#endif  // PELLAM_PDFIUM_LINE_END_HYPHEN_H_
