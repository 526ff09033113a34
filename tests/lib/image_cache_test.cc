#include "src/lib/image_cache.h"

#include <gtest/gtest.h>

namespace pellam {
namespace {

SharedPng Png(uint8_t marker) {
  return std::make_shared<const std::vector<uint8_t>>(1, marker);
}

// The marker of the entry under `key`, or -1 when there is none.
int Marker(ImageCache& cache, const TileKey& key) {
  SharedPng png = cache.Lookup(key);
  return png ? png->front() : -1;
}

constexpr TileKey kA{.page = 0, .id = 1, .width = 800};
constexpr TileKey kB{.page = 1, .id = 1, .width = 800};
constexpr TileKey kC{.page = 0, .id = 2, .width = 800};

TEST(ImageCacheTest, KeyComparesEveryField) {
  ImageCache cache(8);
  cache.Insert(kA, Png(1));
  EXPECT_EQ(Marker(cache, kA), 1);
  EXPECT_EQ(Marker(cache, {.page = 0, .id = 1, .width = 801}), -1);
  EXPECT_EQ(Marker(cache, {.page = 1, .id = 1, .width = 800}), -1);
  EXPECT_EQ(Marker(cache, {.page = 0, .id = 2, .width = 800}), -1);
}

TEST(ImageCacheTest, FullCacheEvictsTheLeastRecentlyUsed) {
  ImageCache cache(2);
  cache.Insert(kA, Png(1));
  cache.Insert(kB, Png(2));
  EXPECT_EQ(Marker(cache, kA), 1);  // now kB is the least recently used
  cache.Insert(kC, Png(3));
  EXPECT_EQ(cache.size(), 2u);
  EXPECT_EQ(Marker(cache, kB), -1);
  EXPECT_EQ(Marker(cache, kA), 1);
  EXPECT_EQ(Marker(cache, kC), 3);
}

TEST(ImageCacheTest, InsertingAnExistingKeyReplacesItAndMakesItRecent) {
  ImageCache cache(2);
  cache.Insert(kA, Png(1));
  cache.Insert(kB, Png(2));
  cache.Insert(kA, Png(9));
  EXPECT_EQ(cache.size(), 2u);
  cache.Insert(kC, Png(3));
  EXPECT_EQ(Marker(cache, kA), 9);
  EXPECT_EQ(Marker(cache, kB), -1);
}

TEST(ImageCacheTest, PurgeRemovesOnlyThatDocument) {
  ImageCache cache(8);
  cache.Insert(kA, Png(1));
  cache.Insert(kB, Png(2));
  cache.Insert(kC, Png(3));
  cache.Purge(1);
  EXPECT_EQ(cache.size(), 1u);
  EXPECT_EQ(Marker(cache, kC), 3);
  // The cache stays usable to its capacity after a purge.
  for (uint64_t page = 0; page < 10; ++page)
    cache.Insert({.page = page, .id = 5, .width = 100}, Png(4));
  EXPECT_EQ(cache.size(), 8u);
}

}  // namespace
}  // namespace pellam
