#ifndef PELLAM_PDFIUM_TEXT_LAYOUT_H_
#define PELLAM_PDFIUM_TEXT_LAYOUT_H_

#include <cstdint>
#include <vector>

#include "src/pdfium/document.h"
#include "src/pdfium/page_geometry.h"
#include "src/pdfium/records.h"
#include "src/pdfium/result.h"

namespace pellam {

// One character of a page's text as the engine lists it, placed on the displayed page.
struct LayoutChar {
  char32_t code = 0;
  // Made by the engine rather than drawn: a space between words or a line end.
  bool generated = false;
  // A hyphen drawn where a word breaks at the end of a line (`code` is then '-').
  bool line_end_hyphen = false;
  // The rest is set only for characters that are drawn (neither generated nor white space).
  double left = 0, top = 0, right = 0, bottom = 0;  // its box: displayed points, y downwards
  DisplayPoint origin;                              // where it stands on its baseline
  double font_size = 0;                             // as the engine gives it; only compared
  int32_t angle = 0;  // its direction on the displayed page, degrees clockwise, 0 to 359
};

// Groups characters, in the engine's order, into runs on a displayed page of width x height
// points. A run follows its line in either direction (right-to-left words stay whole, in the
// order they are read) and takes in characters of another size on the same line (superscripts,
// a word in a larger type), also across a line end the engine made there. It ends at any other
// line end, where the baseline or the angle changes, and at a gap of more than about an em
// either way. Spaces (generated or drawn) become one space between the characters they separate
// and never widen a run. Each run says how it follows the one before (`before`, `hyphen`).
std::vector<TextRun> BuildTextRuns(const std::vector<LayoutChar>& chars, float width, float height);

// The text of page `index` of `doc` as runs on the displayed page. Fails as the page's plain
// text does: "page {index} is out of range: ..." beyond the pages, and a failure to load the page
// or its text. A page without text has no runs. Worker thread only.
Result<TextLayout> ReadTextLayout(OpenDocument& doc, uint64_t index);

}  // namespace pellam

#endif  // PELLAM_PDFIUM_TEXT_LAYOUT_H_
