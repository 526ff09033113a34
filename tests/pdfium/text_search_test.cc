#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>

#include "src/lib/json_records.h"
#include "src/pdfium/channel.h"
#include "src/pdfium/page_requests.h"
#include "tests/support/real_engine.h"

namespace pellam {
namespace {

using testing::FixtureDoc;
using testing::FixturePage;
using testing::RealEngine;

class TextSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FixtureDoc doc{
        .pages = {
            FixturePage{.lines = {"The quick brown fox", "jumps over the lazy dog"}},
            FixturePage{},
            FixturePage{.lines = {"Nothing here"}},
            FixturePage{.lines = {"FOX and fox", "a line ending in quick", "brown again"}},
            FixturePage{.width = 600, .height = 800, .lines = {"fox"}},
        }};
    path_ = dir_.Write("t.pdf", doc);
    id_ = Open();
  }
  void TearDown() override { PostClose(RealEngine(), id_); }

  DocumentId Open() {
    DocumentId id = testing::NextTestDocumentId();
    auto info = RoundTrip(RealEngine(), OpenRequest{.path = path_, .id = id});
    EXPECT_TRUE(info) << info.error();
    return id;
  }

  Result<std::vector<SearchHit>> Search(const std::string& query,
                                        uint64_t first = 0,
                                        uint64_t count = 100,
                                        std::optional<DocumentId> id = std::nullopt) {
    return RoundTrip(
        RealEngine(),
        SearchRequest{.id = id.value_or(id_), .query = query, .first = first, .count = count});
  }

  testing::TempDir dir_;
  std::string path_;
  DocumentId id_ = 0;
};

std::vector<uint64_t> PagesOf(const std::vector<SearchHit>& hits) {
  std::vector<uint64_t> pages;
  for (const SearchHit& hit : hits)
    pages.push_back(hit.page);
  return pages;
}

TEST_F(TextSearchTest, PageTextKeepsTheEnginesLineBreaks) {
  auto text = RoundTrip(RealEngine(), PageTextRequest{.id = id_, .page = 0});
  ASSERT_TRUE(text) << text.error();
  EXPECT_EQ(*text, "The quick brown fox\r\njumps over the lazy dog");
  EXPECT_EQ(RoundTrip(RealEngine(), PageTextRequest{.id = id_, .page = 1}).value(), "");
  EXPECT_EQ(RoundTrip(RealEngine(), PageTextRequest{.id = id_, .page = 5}).error(),
            "page 5 is out of range: no such page");
}

TEST_F(TextSearchTest, FindsEveryOccurrenceIgnoringCaseInPageOrder) {
  auto hits = Search("fox");
  ASSERT_TRUE(hits) << hits.error();
  EXPECT_EQ(PagesOf(*hits), (std::vector<uint64_t>{0, 3, 3, 4}));
  for (const SearchHit& hit : *hits)
    EXPECT_FALSE(hit.rects.empty());
  // Two hits on one page come in text order: "FOX" lies left of the second "fox".
  EXPECT_LT((*hits)[1].rects[0].x, (*hits)[2].rects[0].x);
  // A single space is searched like any other query.
  EXPECT_FALSE(Search(" ")->empty());
  EXPECT_TRUE(Search("")->empty());
}

TEST_F(TextSearchTest, OccurrenceOverTwoLinesHasTwoRects) {
  auto hits = Search("quick brown", 3, 1);
  ASSERT_TRUE(hits) << hits.error();
  ASSERT_EQ(hits->size(), 1u);
  ASSERT_EQ((*hits)[0].rects.size(), 2u);
  EXPECT_LT((*hits)[0].rects[0].y, (*hits)[0].rects[1].y);
}

// Later searches skip pages by the text kept from earlier ones; they must find exactly what a
// search of a freshly opened document finds.
TEST_F(TextSearchTest, SearchingAgainFindsWhatAFirstSearchFinds) {
  ASSERT_TRUE(Search("the"));  // keeps the text of every page
  const std::string kQueries[] = {
      "fox",
      "FOX",
      "Quick Brown",
      "quick  brown",
      "y d",
      " ",
      "lazy dog",
      "o",
      "NoThInG",
      "ing in qu",
      "gain brow",
      "fox and FOX",
      "crÃ©me fox",
      "ÿ"
      "fox",
      "absent",
      std::string("here\0absent", 11),
      std::string("\0here", 5),
  };
  for (const std::string& query : kQueries) {
    auto again = Search(query);
    DocumentId fresh = Open();
    auto first = Search(query, 0, 100, fresh);
    PostClose(RealEngine(), fresh);
    ASSERT_TRUE(again && first) << query;
    EXPECT_EQ(ToJson(*again), ToJson(*first)) << query;
  }
  // Control characters in the query are left out, a NUL at the start too; one with nothing else
  // finds nothing.
  EXPECT_EQ(PagesOf(*Search(std::string("\0here", 5))), (std::vector<uint64_t>{2}));
  EXPECT_TRUE(Search(std::string("here\0absent", 11))->empty());
  EXPECT_TRUE(Search(std::string("\0\0", 2))->empty());
}

TEST_F(TextSearchTest, RangeIsLimitedToThePages) {
  const uint64_t kMax = std::numeric_limits<uint64_t>::max();
  const struct {
    uint64_t first, count;
    std::vector<uint64_t> pages;
  } kCases[] = {
      {0, 0, {}},     {5, 10, {}},    {kMax, kMax, {}}, {0, kMax, {0, 3, 3, 4}},
      {1, 3, {3, 3}}, {4, kMax, {4}},
  };
  for (const auto& c : kCases) {
    auto hits = Search("fox", c.first, c.count);
    ASSERT_TRUE(hits) << hits.error();
    EXPECT_EQ(PagesOf(*hits), c.pages) << c.first << "+" << c.count;
  }
}

TEST_F(TextSearchTest, HitRectsAreFractionsOfThePageFromTheTop) {
  auto hits = Search("fox", 4, 1);
  ASSERT_TRUE(hits);
  ASSERT_EQ(hits->size(), 1u);
  const HitRect& r = (*hits)[0].rects[0];
  // The only line starts at the 72 pt margin, its glyphs just below the top margin.
  EXPECT_NEAR(r.x, 72.0f / 600, 0.01);
  EXPECT_NEAR(r.y, 72.0f / 800, 0.02);
  EXPECT_GT(r.w, 0);
  EXPECT_GT(r.h, 0);
}

// A long document is searched through a second handle on its file, kept between batches: the
// hits are those of the document itself, page by page and batch by batch, and so are those of a
// later search that loads only the pages with matches.
TEST(LongDocumentSearchTest, FindsInBatchesWhatTheDocumentHolds) {
  testing::TempDir dir;
  FixtureDoc doc;
  for (int page = 0; page < 100; ++page)
    doc.pages.push_back(FixturePage{.lines = {"page " + std::to_string(page)}});
  for (int page : {5, 70, 99})
    doc.pages[page].lines.push_back("a needle here");
  const DocumentId id = testing::NextTestDocumentId();
  ASSERT_TRUE(RoundTrip(RealEngine(), OpenRequest{.path = dir.Write("long.pdf", doc), .id = id}));
  auto search = [&](uint64_t first, uint64_t count) {
    auto hits = RoundTrip(
        RealEngine(), SearchRequest{.id = id, .query = "needle", .first = first, .count = count});
    EXPECT_TRUE(hits) << hits.error();
    return hits ? *hits : std::vector<SearchHit>{};
  };
  // Whole batches, and batches growing from one page (the first pages read from the document
  // itself, the rest from the second handle).
  std::vector<SearchHit> batched;
  for (uint64_t first = 0; first < 100; first += 16) {
    std::vector<SearchHit> batch = search(first, 16);
    batched.insert(batched.end(), batch.begin(), batch.end());
  }
  EXPECT_EQ(PagesOf(batched), (std::vector<uint64_t>{5, 70, 99}));
  for (const SearchHit& hit : batched)
    EXPECT_FALSE(hit.rects.empty()) << hit.page;
  EXPECT_EQ(ToJson(search(0, 100)), ToJson(batched));
  PostClose(RealEngine(), id);
  ASSERT_TRUE(RoundTrip(RealEngine(), OpenRequest{.path = dir.Write("long.pdf", doc), .id = id}));
  std::vector<SearchHit> growing;
  for (uint64_t first = 0, count = 1; first < 100;
       first += count, count = std::min<uint64_t>(count * 2, 16)) {
    std::vector<SearchHit> batch = search(first, count);
    growing.insert(growing.end(), batch.begin(), batch.end());
  }
  EXPECT_EQ(ToJson(growing), ToJson(batched));
  PostClose(RealEngine(), id);
  EXPECT_FALSE(RoundTrip(RealEngine(), SearchRequest{.id = id, .query = "needle", .count = 16}));
}

}  // namespace
}  // namespace pellam
