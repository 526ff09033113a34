#include "src/pdfium/reading_order.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace pellam {
namespace {

// The characters of `drawn` (left to right as they stand on the line), one unit wide each; a
// space leaves a gap of a unit instead of a character.
std::vector<PlacedChar> Drawn(std::u32string_view drawn) {
  std::vector<PlacedChar> chars;
  double u = 0;
  for (char32_t c : drawn) {
    if (c != U' ')
      chars.push_back({.code = c, .u0 = u, .u1 = u + 1});
    u += 1;
  }
  return chars;
}

TEST(ReadingOrderTest, RightToLeftTextReadsFromTheRightWhateverOrderTheEngineGives) {
  const struct {
    const char* what;
    std::u32string_view drawn;
    const char* read;
  } kCases[] = {
      {"two words", U"مسجلا يف", "في الجسم"},
      {"a number within", U"م 2020 ةنس", "سنة 2020 م"},
      {"a word of another script", U"ةغل PDF فلم", "ملف PDF لغة"},
      {"a decimal number", U"3.14 يواسي", "يساوي 3.14"},
  };
  for (const auto& c : kCases) {
    std::vector<PlacedChar> chars = Drawn(c.drawn);
    EXPECT_EQ(ReadingText(chars, /*em=*/1), c.read) << c.what << ", as drawn";
    std::ranges::reverse(chars);
    EXPECT_EQ(ReadingText(chars, /*em=*/1), c.read) << c.what << ", reversed";
  }
}

TEST(ReadingOrderTest, MarksAndLigaturesFollowTheirLetterAndLeftToRightTextKeepsItsOrder) {
  // A vowel mark over the letter before it, and the two letters of one ligature glyph, all at the
  // places of the glyphs they belong to, listed as read.
  std::vector<PlacedChar> marked = {{.code = U'ب', .u0 = 2, .u1 = 3},
                                    {.code = 0x064E, .u0 = 2.2, .u1 = 2.6},
                                    {.code = U'ل', .u0 = 1, .u1 = 2},
                                    {.code = U'ا', .u0 = 1, .u1 = 2}};
  EXPECT_EQ(ReadingText(marked, 1), "بَلا");
  // Without right-to-left letters: the engine's order and its spaces, whatever the places.
  std::vector<PlacedChar> plain = {{.code = 'b', .u0 = 5, .u1 = 6},
                                   {.code = 'a', .u0 = 0, .u1 = 1, .space_before = true}};
  EXPECT_EQ(ReadingText(plain, 1), "b a");
}

}  // namespace
}  // namespace pellam
