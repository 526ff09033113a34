/*
 * Decides whether a character of a text page is a hyphen breaking a word across lines: the
 * engine's own verdict is asked first, then the neighbouring characters are checked.
 */
#include "src/pdfium/line_end_hyphen.h"

#include "src/pdfium/search_folding.h"

namespace pellam {
namespace {

bool IsHyphenChar(char32_t c) {
  return c == 0x2D || c == 0xAD || c == 0x2010;
}

bool IsLetter(char32_t c) {
  return ClassOf(c) == CharClass::kWord && !(c >= '0' && c <= '9');
}

}  // namespace

bool IsLineEndHyphenAt(FpdfTextPage text, const std::vector<char32_t>& chars, size_t index) {
  const char32_t c = chars[index];
  const PdfiumApi& pdfium = Pdfium();
  const int at = static_cast<int>(index);
  if (c == kLineEndHyphen || c == 0xFFFE || IsHyphenChar(c)) {
    if (pdfium.FPDFText_IsHyphen(text, at) == 1)
      return true;
  }
  if (!IsHyphenChar(c) || index == 0 || !IsLetter(chars[index - 1]))
    return false;
  // Skips generated line breaks after the hyphen. For "a", "-", "\r", "\n", "b", next ends at
  // index + 3; at least one break is required.
  size_t next = index + 1;
  while (next < chars.size() && (chars[next] == '\r' || chars[next] == '\n') &&
         pdfium.FPDFText_IsGenerated(text, static_cast<int>(next)) == 1)
    ++next;
  return next > index + 1 && next < chars.size() && IsLetter(chars[next]) &&
         !FoldsCase(chars[next]);
}

}  // namespace pellam
