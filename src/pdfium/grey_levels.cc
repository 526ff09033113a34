#include "src/pdfium/grey_levels.h"

namespace pellam {
namespace {

// Pixels taken at a time: a fixed count lets the compiler turn the loop into vector code.
constexpr uint32_t kBlock = 16;
// Rows looked at first: one in so many.
constexpr uint32_t kFirstLookStep = 8;

// Writes the red level of `count` pixels to `out`; non-zero when any of them is not an opaque
// grey. Differences are gathered without a branch.
template <uint32_t kCount>
uint8_t TakeLevels(const uint8_t* __restrict rgba, uint8_t* __restrict out) {
  uint8_t differs = 0;
  for (uint32_t i = 0; i < kCount; ++i) {
    const uint8_t* p = rgba + 4 * i;
    out[i] = p[0];
    differs |= static_cast<uint8_t>((p[0] ^ p[1]) | (p[0] ^ p[2]) | (p[3] ^ 0xff));
  }
  return differs;
}

// Takes the levels of one row; false when it holds a pixel with colour or transparency.
bool TakeRow(const uint8_t* rgba, uint8_t* out, uint32_t width) {
  uint8_t differs = 0;
  uint32_t x = 0;
  for (; x + kBlock <= width; x += kBlock)
    differs |= TakeLevels<kBlock>(rgba + size_t{x} * 4, out + x);
  for (; x < width; ++x)
    differs |= TakeLevels<1>(rgba + size_t{x} * 4, out + x);
  return differs == 0;
}

}  // namespace

std::optional<std::vector<uint8_t>> GreyLevels(const uint8_t* rgba,
                                               uint32_t width,
                                               uint32_t height,
                                               size_t stride) {
  std::vector<uint8_t> grey(size_t{width} * height);
  auto take = [&](uint32_t y) {
    return TakeRow(rgba + y * stride, &grey[size_t{y} * width], width);
  };
  // Colour on a page (a link, a line of coloured text) is rarely less than a few rows high, so a
  // first look at every eighth row tells most pages with colour at a fraction of the reading.
  // The rows looked at are not read again.
  for (uint32_t y = 0; y < height; y += kFirstLookStep) {
    if (!take(y))
      return std::nullopt;
  }
  for (uint32_t y = 0; y < height; ++y) {
    if (y % kFirstLookStep != 0 && !take(y))
      return std::nullopt;
  }
  return grey;
}

}  // namespace pellam
