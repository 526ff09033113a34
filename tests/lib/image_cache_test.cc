#include "src/lib/image_cache.h"

#include <gtest/gtest.h>

namespace pellam {
namespace {

// An image of `size` bytes, each `marker`.
SharedPng Png(uint8_t marker, size_t size = 1) {
  return std::make_shared<const std::vector<uint8_t>>(size, marker);
}

// A byte budget that the entry count always reaches first.
constexpr size_t kAmpleBytes = 1 << 20;

// The marker of the entry under `key`, or -1 when there is none.
int Marker(ImageCache& cache, const TileKey& key) {
  SharedPng png = cache.Lookup(key);
  return png ? png->front() : -1;
}

constexpr TileKey kA{.page = 0, .id = 1, .width = 800};
constexpr TileKey kB{.page = 1, .id = 1, .width = 800};
constexpr TileKey kC{.page = 0, .id = 2, .width = 800};

TEST(ImageCacheTest, KeyComparesEveryField) {
  ImageCache cache(8, kAmpleBytes);
  cache.Insert(kA, Png(1));
  EXPECT_EQ(Marker(cache, kA), 1);
  EXPECT_EQ(Marker(cache, {.page = 0, .id = 1, .width = 801}), -1);
  EXPECT_EQ(Marker(cache, {.page = 1, .id = 1, .width = 800}), -1);
  EXPECT_EQ(Marker(cache, {.page = 0, .id = 2, .width = 800}), -1);
}

TEST(ImageCacheTest, FullCacheEvictsTheLeastRecentlyUsed) {
  ImageCache cache(2, kAmpleBytes);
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
  ImageCache cache(2, kAmpleBytes);
  cache.Insert(kA, Png(1));
  cache.Insert(kB, Png(2));
  cache.Insert(kA, Png(9));
  EXPECT_EQ(cache.size(), 2u);
  cache.Insert(kC, Png(3));
  EXPECT_EQ(Marker(cache, kA), 9);
  EXPECT_EQ(Marker(cache, kB), -1);
}

TEST(ImageCacheTest, PurgeRemovesOnlyThatDocument) {
  ImageCache cache(8, kAmpleBytes);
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

TEST(ImageCacheTest, EvictsTheLeastRecentlyUsedUntilTheBytesFit) {
  ImageCache cache(8, 10);
  cache.Insert(kA, Png(1, 4));
  cache.Insert(kB, Png(2, 4));
  EXPECT_EQ(Marker(cache, kA), 1);  // now kB is the least recently used
  cache.Insert(kC, Png(3, 4));
  EXPECT_EQ(Marker(cache, kB), -1);
  EXPECT_EQ(cache.bytes(), 8u);
  // Replacing a value counts only the new bytes.
  cache.Insert(kA, Png(4, 6));
  EXPECT_EQ(cache.bytes(), 10u);
  EXPECT_EQ(Marker(cache, kC), 3);
  // An image of the whole budget displaces everything else.
  cache.Insert(kB, Png(5, 10));
  EXPECT_EQ(cache.size(), 1u);
  EXPECT_EQ(Marker(cache, kB), 5);
  cache.Purge(1);
  EXPECT_EQ(cache.bytes(), 0u);
}

TEST(ImageCacheTest, AnImageLargerThanTheBudgetIsNotKept) {
  ImageCache cache(8, 10);
  cache.Insert(kA, Png(1, 4));
  cache.Insert(kB, Png(2, 11));
  EXPECT_EQ(Marker(cache, kB), -1);
  EXPECT_EQ(Marker(cache, kA), 1);
  // Nor does the smaller image it would have replaced stay behind.
  cache.Insert(kA, Png(3, 11));
  EXPECT_EQ(Marker(cache, kA), -1);
  EXPECT_EQ(cache.size(), 0u);
  EXPECT_EQ(cache.bytes(), 0u);
}

}  // namespace
}  // namespace pellam
