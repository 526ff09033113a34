#include "src/pdfium/grey_levels.h"

#include <gtest/gtest.h>

#include <vector>

namespace pellam {
namespace {

constexpr uint32_t kWidth = 5, kHeight = 3;
constexpr size_t kStride = kWidth * 4 + 3;  // padding past each row must never be read as pixels

// Opaque greys 0, 10, 20, ... in reading order; the padding holds colour.
std::vector<uint8_t> GreyImage() {
  std::vector<uint8_t> rgba(kStride * kHeight, 0x7f);
  for (uint32_t y = 0; y < kHeight; ++y) {
    for (uint32_t x = 0; x < kWidth; ++x) {
      uint8_t* p = &rgba[y * kStride + x * 4];
      p[0] = p[1] = p[2] = static_cast<uint8_t>((y * kWidth + x) * 10);
      p[3] = 255;
    }
  }
  return rgba;
}

TEST(GreyLevelsTest, OpaqueGreysGiveTheirLevelsPacked) {
  std::vector<uint8_t> rgba = GreyImage();
  auto grey = GreyLevels(rgba.data(), kWidth, kHeight, kStride);
  ASSERT_TRUE(grey);
  std::vector<uint8_t> expected;
  for (uint32_t i = 0; i < kWidth * kHeight; ++i)
    expected.push_back(static_cast<uint8_t>(i * 10));
  EXPECT_EQ(*grey, expected);
}

TEST(GreyLevelsTest, AnyColourOrTransparencyGivesNone) {
  // One byte of one pixel changed, anywhere in the image.
  const struct {
    uint32_t x, y;
    int channel;
    uint8_t value;
  } kCases[] = {
      {0, 0, 0, 1}, {4, 2, 1, 99}, {2, 1, 2, 0}, {4, 2, 3, 254}, {0, 2, 3, 0},
  };
  for (const auto& c : kCases) {
    std::vector<uint8_t> rgba = GreyImage();
    rgba[c.y * kStride + c.x * 4 + c.channel] = c.value;
    EXPECT_FALSE(GreyLevels(rgba.data(), kWidth, kHeight, kStride))
        << c.x << "," << c.y << " channel " << c.channel;
  }
}

}  // namespace
}  // namespace pellam
