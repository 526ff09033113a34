// Find's matching on the real engine: a table of queries and options over a page whose text has
// accents, case, ligatures, a word hyphenated at a line end and words inside longer words.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "src/pdfium/channel.h"
#include "src/pdfium/requests.h"
#include "tests/support/real_engine.h"

namespace pellam {
namespace {

using testing::FixtureDoc;
using testing::FixturePage;
using testing::RealEngine;

const FixtureDoc kDoc{.pages = {
                          FixturePage{.lines =
                                          {
                                              "resume",                  // 0
                                              "Resume",                  // 1
                                              "r\xE9sum\xE9",            // 2 résumé
                                              "resum\xE9",               // 3 resumé
                                              "an extra-",               // 4
                                              "ordinary one",            // 5
                                              "the cat concatenates",    // 6
                                              "Cat, category, bobcat.",  // 7
                                              "\x81ne \x8Dow",           // 8 ﬁne ﬂow
                                              "Z\xFCrich ZURICH",        // 9 Zürich
                                          }},
                          FixturePage{.lines = {"a cat"}},
                      }};

class FindMatchingTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new testing::TempDir();
    id_ = testing::NextTestDocumentId();
    auto info =
        RoundTrip(RealEngine(), OpenRequest{.path = dir_->Write("find.pdf", kDoc), .id = id_});
    ASSERT_TRUE(info) << info.error();
  }
  static void TearDownTestSuite() {
    PostClose(RealEngine(), id_);
    delete dir_;
  }

  static std::vector<SearchHit> Search(const std::string& query,
                                       MatchOptions options = {},
                                       bool context = false) {
    auto hits = RoundTrip(RealEngine(), SearchRequest{.id = id_,
                                                      .query = query,
                                                      .first = 0,
                                                      .count = 2,
                                                      .options = options,
                                                      .context = context});
    EXPECT_TRUE(hits) << hits.error();
    return hits.value_or(std::vector<SearchHit>{});
  }

  static testing::TempDir* dir_;
  static DocumentId id_;
};

testing::TempDir* FindMatchingTest::dir_ = nullptr;
DocumentId FindMatchingTest::id_ = 0;

// The fixture line a rectangle lies on (its top in the line's 14 pt band below the top margin).
int LineOf(const HitRect& rect) {
  return static_cast<int>((rect.y * 792 - testing::kMarginPt) / testing::kLeadingPt);
}

using Place = std::pair<uint64_t, int>;  // page and line of a rectangle

constexpr MatchOptions kDefault{};
constexpr MatchOptions kCase{.match_case = true};
constexpr MatchOptions kMarks{.match_diacritics = true};
constexpr MatchOptions kWords{.whole_words = true};
constexpr MatchOptions kCaseAndMarks{.match_case = true, .match_diacritics = true};
constexpr MatchOptions kCaseAndWords{.match_case = true, .whole_words = true};

TEST_F(FindMatchingTest, QueriesAndOptionsFindTheirWords) {
  const struct {
    std::string query;
    MatchOptions options;
    std::vector<Place> first_rects;  // where each hit's first rectangle lies
  } kCases[] = {
      {"resume", kDefault, {{0, 0}, {0, 1}, {0, 2}, {0, 3}}},
      {"resume", kMarks, {{0, 0}, {0, 1}}},
      {"resume", kCase, {{0, 0}, {0, 2}, {0, 3}}},
      {"resume", kCaseAndMarks, {{0, 0}}},
      {"R\xC3\xA9SUM\xC3\xA9", kDefault, {{0, 0}, {0, 1}, {0, 2}, {0, 3}}},  // RéSUMé
      {"r\xC3\xA9sum\xC3\xA9", kMarks, {{0, 2}}},
      {"re\xCC\x81sume\xCC\x81", kMarks, {{0, 2}}},  // decomposed in the query
      {"resum\xC3\xA9", kCaseAndMarks, {{0, 3}}},
      {"cat", kDefault, {{0, 6}, {0, 6}, {0, 7}, {0, 7}, {0, 7}, {1, 0}}},
      {"cat", kWords, {{0, 6}, {0, 7}, {1, 0}}},
      {"cat", kCase, {{0, 6}, {0, 6}, {0, 7}, {0, 7}, {1, 0}}},
      {"cat", kCaseAndWords, {{0, 6}, {1, 0}}},
      {"at c", kDefault, {{0, 6}}},
      {"at c", kWords, {}},
      {"cat,", kWords, {{0, 7}}},
      {"concatenates cat", kDefault, {{0, 6}}},  // across the line break
      {"concatenates  \t cat", kDefault, {{0, 6}}},
      {"extraordinary", kDefault, {{0, 4}}},
      {"extraordinary", kWords, {{0, 4}}},
      {"extra", kWords, {}},  // the hyphenated word is one word
      {"fine flow", kDefault, {{0, 8}}},
      {"\xEF\xAC\x81ne", kCase, {{0, 8}}},  // the ligature in the query
      {"FLOW", kCase, {}},
      {"zurich", kDefault, {{0, 9}, {0, 9}}},
      {"zurich", kMarks, {{0, 9}}},
      {"Z\xC3\xBCrich", kCaseAndMarks, {{0, 9}}},
      {"zu", kMarks, {{0, 9}}},  // never the letter without its mark
      {std::string("\0cat", 4), kWords, {{0, 6}, {0, 7}, {1, 0}}},
      {std::string("c\0a\x01t", 5), kWords, {{0, 6}, {0, 7}, {1, 0}}},
      {std::string("\0", 1), kDefault, {}},
      {"\x7F\x1B", kDefault, {}},
      {"absent", kDefault, {}},
  };
  for (const auto& c : kCases) {
    std::vector<Place> places;
    for (const SearchHit& hit : Search(c.query, c.options)) {
      ASSERT_FALSE(hit.rects.empty());
      places.push_back({hit.page, LineOf(hit.rects[0])});
    }
    EXPECT_EQ(places, c.first_rects)
        << "query \"" << c.query << "\" case " << c.options.match_case << " words "
        << c.options.whole_words << " marks " << c.options.match_diacritics;
  }
}

TEST_F(FindMatchingTest, RectanglesCoverTheMatchedGlyphs) {
  // A word at the start of a line begins at the margin; one after "the " further right.
  auto at_start = Search("resume", kCaseAndMarks);
  ASSERT_EQ(at_start.size(), 1u);
  ASSERT_EQ(at_start[0].rects.size(), 1u);
  const HitRect& word = at_start[0].rects[0];
  EXPECT_NEAR(word.x * 612, testing::kMarginPt, 1.5);
  // "resume" in Helvetica is 3.334 em wide, a little less between the outer glyphs' edges.
  EXPECT_NEAR(word.w * 612, 3.334 * testing::kFontSizePt, 3);
  EXPECT_LT(word.h * 792, 1.3 * testing::kFontSizePt);

  // The hyphenated word: one hit, one rectangle on each of its two lines, the first ending at the
  // line's end and the second starting at the margin.
  auto hyphenated = Search("extraordinary");
  ASSERT_EQ(hyphenated.size(), 1u);
  ASSERT_EQ(hyphenated[0].rects.size(), 2u);
  EXPECT_EQ(LineOf(hyphenated[0].rects[0]), 4);
  EXPECT_EQ(LineOf(hyphenated[0].rects[1]), 5);
  EXPECT_GT(hyphenated[0].rects[0].x * 612, testing::kMarginPt + 10);  // after "an "
  EXPECT_NEAR(hyphenated[0].rects[1].x * 612, testing::kMarginPt, 1.5);

  // Across a line break: the end of one line and the start of the next.
  auto across = Search("concatenates cat");
  ASSERT_EQ(across.size(), 1u);
  ASSERT_EQ(across[0].rects.size(), 2u);
  EXPECT_EQ(LineOf(across[0].rects[1]), 7);
  EXPECT_NEAR(across[0].rects[1].x * 612, testing::kMarginPt, 1.5);
}

TEST_F(FindMatchingTest, ContextIsThePagesTextAroundTheMatchOnOneLine) {
  auto hits = Search("cat", kWords, /*context=*/true);
  ASSERT_EQ(hits.size(), 3u);
  const struct {
    std::string before, match, after;
  } kExpected[] = {
      {" r\xC3\xA9sum\xC3\xA9 resum\xC3\xA9 an extraordinary one the ", "cat",
       " concatenates Cat, category, bobcat. fin"},
      {" extraordinary one the cat concatenates ", "Cat",
       ", category, bobcat. fine flow Z\xC3\xBCrich ZUR"},
      {"a ", "cat", ""},
  };
  for (size_t i = 0; i < hits.size(); ++i) {
    ASSERT_TRUE(hits[i].context) << i;
    EXPECT_EQ(hits[i].context->before, kExpected[i].before) << i;
    EXPECT_EQ(hits[i].context->match, kExpected[i].match) << i;
    EXPECT_EQ(hits[i].context->after, kExpected[i].after) << i;
  }
  // The match is the page's own text, accents, case and all; no context unless asked.
  auto accented = Search("RESUME", kDefault, /*context=*/true);
  ASSERT_EQ(accented.size(), 4u);
  EXPECT_EQ(accented[2].context->match, "r\xC3\xA9sum\xC3\xA9");
  EXPECT_EQ(accented[0].context->before, "");
  EXPECT_FALSE(Search("cat")[0].context);
}

}  // namespace
}  // namespace pellam
