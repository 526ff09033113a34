/*
 * Tests how a page's characters become text runs, first end to end through the real engine on
 * generated PDFs and then through BuildTextRuns on hand-made LayoutChar lists. Each run is checked
 * for its text, how it follows the run before it (RunBreak plus the hyphen flag) and its box as
 * fractions of the page size. The engine tests open a document under a fresh id, ask for layouts
 * by page and close it again.
 */
#include "src/pdfium/text_layout.h"

#include <gtest/gtest.h>

#include "src/pdfium/channel.h"
#include "tests/support/real_engine.h"

namespace pellam {
namespace {

using testing::FixtureDoc;
using testing::FixturePage;
using testing::RealEngine;

// Keeps only the texts, so a whole run list can be compared in order with one expectation.
std::vector<std::string> TextsOf(const std::vector<TextRun>& runs) {
  std::vector<std::string> texts;
  for (const TextRun& run : runs)
    texts.push_back(run.text);
  return texts;
}

TEST(TextLayoutTest, LinesOfAPageBecomeRunsInReadingOrder) {
  // The second page has no lines, so it must lay out as no runs rather than as an error.
  FixtureDoc doc{.pages = {
                     FixturePage{.lines = {"The quick  brown fox", "jumps over the la-", "zy dog"}},
                     FixturePage{},
                 }};
  testing::TempDir dir;
  const std::string path = dir.Write("t.pdf", doc);
  const DocumentId id = testing::NextTestDocumentId();
  // The id is chosen by the test; every later request names the document by it.
  ASSERT_TRUE(RoundTrip(RealEngine(), OpenRequest{.path = path, .id = id}));

  auto layout = RoundTrip(RealEngine(), TextLayoutRequest{.id = id, .page = 0});
  ASSERT_TRUE(layout) << layout.error();
  // The engine's own spaces and line ends never show as text of their own; two spaces are one;
  // a hyphen that breaks a word at the end of a line stays the hyphen drawn there, and is marked.
  EXPECT_EQ(TextsOf(layout->runs),
            (std::vector<std::string>{"The quick brown fox", "jumps over the la-", "zy dog"}));
  // The second line ends in a line-end hyphen, so the run after it follows directly (kDirect)
  // instead of on a new line.
  EXPECT_TRUE(layout->runs[1].hyphen);
  EXPECT_EQ(layout->runs[2].before, RunBreak::kDirect);
  const TextRun& first = layout->runs[0];
  const TextRun& second = layout->runs[1];
  // Each line starts at the 72 pt margin; the second one 14 pt lower, with the same height.
  EXPECT_NEAR(first.x, 72.0 / 612, 0.002);
  EXPECT_NEAR(second.x, 72.0 / 612, 0.002);
  EXPECT_NEAR((second.y - first.y) * 792, 14, 0.5);
  EXPECT_NEAR(first.h * 792, 12, 3);
  EXPECT_FLOAT_EQ(first.h, second.h);
  EXPECT_EQ(first.angle, 0);

  // Page 2 is one past the last page of this two-page document, so it is out of range.
  EXPECT_TRUE(RoundTrip(RealEngine(), TextLayoutRequest{.id = id, .page = 1})->runs.empty());
  EXPECT_EQ(RoundTrip(RealEngine(), TextLayoutRequest{.id = id, .page = 2}).error(),
            "page 2 is out of range: no such page");
  // After closing, the same id is reported as not open instead of giving out-of-range errors.
  PostClose(RealEngine(), id);
  EXPECT_EQ(RoundTrip(RealEngine(), TextLayoutRequest{.id = id, .page = 0}).error(),
            "document " + std::to_string(id) + " is not open");
}

// A superscript in a smaller size, raised, is part of its line: one run, read without a break.
TEST(TextLayoutTest, SuperscriptsStayOnTheirLine) {
  // The middle show raises the text by 5 with Ts and drops the size to 7, then restores both
  // before the rest of the line.
  FixtureDoc doc{.pages = {FixturePage{
                     .drawing = "BT /F1 12 Tf 72 600 Td (Andreas Gal) Tj /F1 7 Tf 5 Ts (*+) Tj "
                                "/F1 12 Tf 0 Ts (, Brendan Eich) Tj ET\n"
                                "BT /F1 12 Tf 72 560 Td (Next line) Tj ET",
                 }}};
  testing::TempDir dir;
  const std::string path = dir.Write("super.pdf", doc);
  const DocumentId id = testing::NextTestDocumentId();
  ASSERT_TRUE(RoundTrip(RealEngine(), OpenRequest{.path = path, .id = id}));
  auto layout = RoundTrip(RealEngine(), TextLayoutRequest{.id = id, .page = 0});
  ASSERT_TRUE(layout) << layout.error();
  EXPECT_EQ(TextsOf(layout->runs),
            (std::vector<std::string>{"Andreas Gal*+, Brendan Eich", "Next line"}));
  // The second BT block starts 40 units lower, so its run follows with a line break.
  EXPECT_EQ(layout->runs[1].before, RunBreak::kLine);
  PostClose(RealEngine(), id);
}

// A drawn character on a level line: `left` along the line, its box 10 pt tall above y = 100
// less `raise`, in a font of `size` at `angle`.
LayoutChar Drawn(char32_t code, double left, double raise = 0, double size = 10, int angle = 0) {
  // y grows downward here: top lies 8 above the baseline and bottom 2 below it, so a negative
  // raise such as -14 places the character one 14-unit line lower.
  const double baseline = 100 - raise;
  return LayoutChar{.code = code,
                    .left = left,
                    .top = baseline - 8,
                    .right = left + 5,
                    .bottom = baseline + 2,
                    .origin = {left, baseline},
                    .font_size = size,
                    .angle = angle};
}

// Engine-made characters carry no box or origin, only the code and the generated flag.
LayoutChar Generated(char32_t code) {
  return LayoutChar{.code = code, .generated = true};
}

TEST(TextRunsTest, RunsSplitWhereTheLineTheSizeOrTheDirectionChanges) {
  const struct {
    // Printed with a failing expectation to name the case.
    const char* what;
    std::vector<LayoutChar> chars;
    std::vector<std::string> texts;
  } kCases[] = {
      {"adjacent letters", {Drawn('a', 0), Drawn('b', 5), Drawn('c', 10)}, {"abc"}},
      {"generated space", {Drawn('a', 0), Generated(' '), Drawn('b', 8)}, {"a b"}},
      {"spaces drawn and generated make one",
       {Drawn('a', 0), Drawn(' ', 5), Generated(' '), Drawn(0xA0, 9), Drawn('b', 12)},
       {"a b"}},
      {"spaces at either end are dropped",
       {Generated(' '), Drawn('a', 0), Drawn(' ', 5), Generated('\r'), Generated('\n')},
       {"a"}},
      {"line end",
       {Drawn('a', 0), Generated('\r'), Generated('\n'), Drawn('b', 0, -14)},
       {"a", "b"}},
      {"drawn line end", {Drawn('a', 0), Drawn('\n', 5), Drawn('b', 0, -14)}, {"a", "b"}},
      {"gap of two ems", {Drawn('a', 0), Generated(' '), Drawn('b', 25)}, {"a", "b"}},
      {"gap under an em", {Drawn('a', 0), Drawn('b', 14)}, {"ab"}},
      {"step back", {Drawn('a', 50), Drawn('b', 30)}, {"a", "b"}},
      {"new baseline", {Drawn('a', 0), Drawn('b', 5, /*raise=*/-14)}, {"a", "b"}},
      {"slightly raised", {Drawn('a', 0), Drawn('b', 5, /*raise=*/1)}, {"ab"}},
      {"font size on the line", {Drawn('a', 0), Drawn('b', 5, 0, /*size=*/7)}, {"ab"}},
      {"superscript after a line end the engine made",
       {Drawn('a', 0), Generated('\r'), Generated('\n'), Drawn('1', 5, 4, 6), Drawn('b', 10)},
       {"a1b"}},
      {"right to left",
       {Drawn(U'ب', 50), Drawn(U'ا', 45), Generated(' '), Drawn(U'ت', 35)},
       {"\xD8\xA8\xD8\xA7 \xD8\xAA"}},
      {"direction", {Drawn('a', 0), Drawn('b', 5, 0, 10, /*angle=*/90)}, {"a", "b"}},
      {"invisible characters", {Drawn('a', 0), Drawn(0x02, 5), Drawn('b', 5)}, {"ab"}},
      {"beyond 16 bits", {Drawn(0x1D400, 0), Drawn(U'é', 5)}, {"\xF0\x9D\x90\x80\xC3\xA9"}},
      {"nothing drawn", {Generated(' '), Generated('\r'), Generated('\n')}, {}},
  };
  // The page is 200 by 400. With size 10, in "gap of two ems" a ends at 5 and b starts at 25, a
  // gap of 20, so they split; in "gap under an em" the gap from 5 to 14 is 9, so the letters join.
  for (const auto& c : kCases)
    EXPECT_EQ(TextsOf(BuildTextRuns(c.chars, 200, 400)), c.texts) << c.what;
}

// Pairs each run's break kind with its hyphen flag, in run order.
std::vector<std::pair<RunBreak, bool>> BreaksOf(const std::vector<TextRun>& runs) {
  std::vector<std::pair<RunBreak, bool>> breaks;
  for (const TextRun& run : runs)
    breaks.emplace_back(run.before, run.hyphen);
  return breaks;
}

TEST(TextRunsTest, RunsSayHowTheyFollowTheOneBefore) {
  // Two lines down (raise -28) and marked as a line-end hyphen, unlike the plain drawn '-' later
  // in the list.
  LayoutChar hyphen = Drawn('-', 10, /*raise=*/-28);
  hyphen.line_end_hyphen = true;
  std::vector<TextRun> runs =
      BuildTextRuns({Drawn('a', 0), Generated(' '), Drawn('b', 40),         // a column further
                     Generated('\r'), Generated('\n'), Drawn('c', 0, -14),  // the next line
                     Drawn('a', 5, -28), hyphen, Drawn('b', 0, -42), Drawn('x', 5, -56),
                     Drawn('-', 10, -56), Generated('\r'), Drawn('b', 0, -70)},
                    200, 400);
  EXPECT_EQ(TextsOf(runs), (std::vector<std::string>{"a", "b", "c", "a-", "b", "x-", "b"}));
  using enum RunBreak;
  // The first run reports kLine. The b at 40 stays on its line but far from a, so it follows with
  // kSpace. The drawn '-' after x has no line_end_hyphen flag, so that run is not marked and the b
  // after it starts on a new line (kLine) rather than directly.
  EXPECT_EQ(BreaksOf(runs), (std::vector<std::pair<RunBreak, bool>>{{kLine, false},
                                                                    {kSpace, false},
                                                                    {kLine, false},
                                                                    {kLine, true},
                                                                    {kDirect, false},
                                                                    {kLine, false},
                                                                    {kLine, false}}));
}

TEST(TextRunsTest, RunBoxesAreFractionsFromTheStartingCorner) {
  std::vector<TextRun> level = BuildTextRuns({Drawn('a', 20), Drawn('b', 25)}, 200, 400);
  ASSERT_EQ(level.size(), 1u);
  // The run spans a's left 20 to b's right 30, so x is 20/200 and w is 10/200; y is the top 100 -
  // 8 = 92 over the height 400, and h the 10 from top to bottom over 400.
  EXPECT_FLOAT_EQ(level[0].x, 20.0f / 200);
  EXPECT_FLOAT_EQ(level[0].y, 92.0f / 400);
  EXPECT_FLOAT_EQ(level[0].w, 10.0f / 200);
  EXPECT_FLOAT_EQ(level[0].h, 10.0f / 400);

  // Text running down the page: its glyphs' tops face right, so it begins at its top-right
  // corner; its length lies along y and its height along x.
  auto down = [](double top) {
    // Each character is 10 wide across x (50 to 60) and 5 long down y, so three of them from top
    // 30 cover 30 to 45.
    return LayoutChar{.code = 'x',
                      .left = 50,
                      .top = top,
                      .right = 60,
                      .bottom = top + 5,
                      .origin = {52, top},
                      .font_size = 10,
                      .angle = 90};
  };
  std::vector<TextRun> turned = BuildTextRuns({down(30), down(35), down(40)}, 200, 400);
  ASSERT_EQ(turned.size(), 1u);
  EXPECT_EQ(turned[0].text, "xxx");
  EXPECT_EQ(turned[0].angle, 90);
  // x is the right edge 60 over the width 200 and y the first top 30 over the height 400; w is the
  // length 15 (30 to 45) over 200 and h the 10 across x over 400.
  EXPECT_FLOAT_EQ(turned[0].x, 60.0f / 200);
  EXPECT_FLOAT_EQ(turned[0].y, 30.0f / 400);
  EXPECT_FLOAT_EQ(turned[0].w, 15.0f / 200);
  EXPECT_FLOAT_EQ(turned[0].h, 10.0f / 400);
}

}  // namespace
}  // namespace pellam
