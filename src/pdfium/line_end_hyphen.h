#ifndef PELLAM_PDFIUM_LINE_END_HYPHEN_H_
#define PELLAM_PDFIUM_LINE_END_HYPHEN_H_

#include <cstddef>
#include <vector>

#include "src/pdfium/pdfium_api.h"

namespace pellam {

// Whether character `index` of a text page is a hyphen that breaks a word at the end of a line,
// so that the word reads whole without it and its line break. `chars` are the page's characters
// (its code points, one per character index).
//
// The engine marks most such hyphens itself and then puts no line break after them (their code
// point is then U+0002 or U+FFFE). A hyphen (U+002D, U+00AD or U+2010) it leaves unmarked counts
// when a line break the engine added follows it directly, a letter comes before it and the next
// line begins with a letter that is not upper case. Worker thread only.
bool IsLineEndHyphen(FpdfTextPage text, const std::vector<char32_t>& chars, size_t index);

}  // namespace pellam

#endif  // PELLAM_PDFIUM_LINE_END_HYPHEN_H_
