#include "src/pdfium/search_text_cache.h"

#include <gtest/gtest.h>

namespace pellam {
namespace {

// A page text of `size` characters `c`, from consecutive character indexes.
PageSearchText TextOf(size_t size, char32_t c = U'x') {
  PageSearchText text;
  for (size_t i = 0; i < size; ++i)
    text.Append(c, static_cast<int32_t>(i));
  return text;
}

// What one held text of `size` characters counts against the budget.
size_t Cost(size_t size) {
  SearchTextCache cache(1 << 20);
  cache.Insert(1, 0, TextOf(size));
  return cache.bytes();
}

TEST(SearchTextCacheTest, LeastRecentlyUsedTextsLeaveWhenTheBudgetIsExceeded) {
  SearchTextCache cache(3 * Cost(10));
  cache.Insert(1, 0, TextOf(10, U'a'));
  cache.Insert(1, 1, TextOf(10, U'b'));
  cache.Insert(2, 0, TextOf(10, U'c'));
  ASSERT_NE(cache.Find(1, 0), nullptr);  // now (1, 1) is the least recently used
  cache.Insert(2, 1, TextOf(10, U'd'));
  EXPECT_EQ(cache.Find(1, 1), nullptr);
  EXPECT_EQ(cache.Find(1, 0)->text(), std::u32string(10, U'a'));
  EXPECT_EQ(cache.bytes(), 3 * Cost(10));
  // A text larger than the budget is not held, and the text it would replace goes too.
  cache.Insert(2, 0, TextOf(3 * Cost(10)));
  EXPECT_EQ(cache.Find(2, 0), nullptr);
}

TEST(SearchTextCacheTest, DropForgetsOneDocument) {
  SearchTextCache cache(1 << 20);
  for (DocumentId id : {1u, 2u, 3u}) {
    for (uint64_t page : {0u, 7u})
      cache.Insert(id, page, TextOf(4));
  }
  cache.Drop(2);
  EXPECT_EQ(cache.Find(2, 0), nullptr);
  EXPECT_EQ(cache.Find(2, 7), nullptr);
  EXPECT_NE(cache.Find(1, 7), nullptr);
  EXPECT_NE(cache.Find(3, 0), nullptr);
  EXPECT_EQ(cache.bytes(), 4 * Cost(4));
}

}  // namespace
}  // namespace pellam
