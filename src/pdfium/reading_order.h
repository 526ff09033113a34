#ifndef PELLAM_PDFIUM_READING_ORDER_H_
#define PELLAM_PDFIUM_READING_ORDER_H_

#include <string>
#include <vector>

namespace pellam {

// A drawn character of a run, placed along the run's line: from u0 to u1 in the run's direction.
struct PlacedChar {
  char32_t code = 0;
  double u0 = 0, u1 = 0;
  bool space_before = false;  // the engine put a space between it and the character before
};

// The run's text as it is read, in UTF-8. Without right-to-left letters, the characters in the
// engine's order with a space where the engine put one. With them, the order comes from where the
// characters stand, since engines list such text sometimes as read and sometimes as drawn: right
// to left, numbers and words of left-to-right scripts within it left to right, combining marks
// and the parts of a ligature after their first character, a space wherever the gap between two
// characters is wider than a fraction of `em` (the line's height).
std::string ReadingText(const std::vector<PlacedChar>& chars, double em);

// Whether `c` belongs to a right-to-left script (Hebrew, Arabic and their neighbours).
bool IsRightToLeft(char32_t c);

}  // namespace pellam

#endif  // PELLAM_PDFIUM_READING_ORDER_H_
