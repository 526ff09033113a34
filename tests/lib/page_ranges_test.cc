/*
 * Checks ParsePageRanges, which reads one-based page text such as "1-3,7" against a page count and
 * returns zero-based spans in the order written. One table shows the accepted forms, with spaces,
 * empty items and a range that ends on the last page; the other shows each kind of refusal with
 * its exact message.
 */
#include "src/lib/page_ranges.h"

#include <gtest/gtest.h>

namespace pellam {
namespace {

TEST(PageRangesTest, RangesAreReadInTheOrderGiven) {
  // Spans are zero-based and inclusive: "1-3" becomes {0, 2} and "7" becomes {6, 6}; empty items
  // between commas are skipped, and a later range may come before an earlier one.
  struct Case {
    const char* text;
    std::vector<PageSpan> spans;
  } cases[] = {
      {"1-3,7", {{0, 2}, {6, 6}}},
      {" 7 , 2 - 4 ", {{6, 6}, {1, 3}}},
      {"5", {{4, 4}}},
      {"1,,2,", {{0, 0}, {1, 1}}},
      {"1-10", {{0, 9}}},
  };
  for (const Case& c : cases) {
    // The document has 10 pages, so "1-10" is the largest range accepted.
    Result<std::vector<PageSpan>> spans = ParsePageRanges(c.text, 10);
    ASSERT_TRUE(spans) << c.text << ": " << spans.error();
    EXPECT_EQ(*spans, c.spans) << c.text;
  }
}

TEST(PageRangesTest, TextThatIsNoRangeAndPagesOutsideTheDocumentAreRefused) {
  // Pages past the count, or page 0, are named as written together with the count, with "page"
  // singular for a one-page document; text that cannot be read at all, including an empty string,
  // a reversed range and a number too large, is quoted back with an example.
  struct Case {
    const char* text;
    uint64_t count;
    const char* error;
  } cases[] = {
      {"9-12", 3, "pages 9-12 are outside the document (3 pages)"},
      {"1,4", 3, "page 4 is outside the document (3 pages)"},
      {"2", 1, "page 2 is outside the document (1 page)"},
      {"0-2", 3, "pages 0-2 are outside the document (3 pages)"},
      {"3-1", 3, "\"3-1\" is not a page range such as 1-3,7"},
      {"", 3, "\"\" is not a page range such as 1-3,7"},
      {" , ", 3, "\" , \" is not a page range such as 1-3,7"},
      {"1-", 3, "\"1-\" is not a page range such as 1-3,7"},
      {"a", 3, "\"a\" is not a page range such as 1-3,7"},
      {"1-2-3", 3, "\"1-2-3\" is not a page range such as 1-3,7"},
      {"+2", 3, "\"+2\" is not a page range such as 1-3,7"},
      {"99999999999999999999", 3, "\"99999999999999999999\" is not a page range such as 1-3,7"},
  };
  for (const Case& c : cases) {
    Result<std::vector<PageSpan>> spans = ParsePageRanges(c.text, c.count);
    ASSERT_FALSE(spans) << c.text;
    EXPECT_EQ(spans.error(), c.error);
  }
}

}  // namespace
}  // namespace pellam
