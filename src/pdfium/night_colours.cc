#include "src/pdfium/night_colours.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace pellam {
namespace {

// Luma weights of Rec. 709 in 256ths (54 + 183 + 19 = 256): the weights of the page's night
// filter, so the pages drawn here look like the filtered ones they replace.
constexpr int kRedWeight = 54;
constexpr int kGreenWeight = 183;
constexpr int kBlueWeight = 19;

// Presses a level from [0, 255] into [kNightPaperLevel, kNightInkLevel]: 255 × span / 255 in
// fixed point, exact to the nearest level for every input.
constexpr int kSpanScale = 1775;  // (kNightInkLevel - kNightPaperLevel) / 255 × 2^11
constexpr int kSpanShift = 11;
static_assert(kNightInkLevel - kNightPaperLevel == 221, "kSpanScale is worked out for 221");

inline uint8_t NightLevel(int level) {
  level = std::clamp(level, 0, 255);
  return static_cast<uint8_t>(kNightPaperLevel +
                              ((level * kSpanScale + (1 << (kSpanShift - 1))) >> kSpanShift));
}

// The night colour of one R, G, B, A pixel, alpha kept.
inline std::array<uint8_t, 4> NightPixel(const uint8_t* p) {
  const int r = p[0], g = p[1], b = p[2];
  const int luma = (kRedWeight * r + kGreenWeight * g + kBlueWeight * b + 128) >> 8;
  // Adding the same amount to every channel turns the lightness over and keeps the hue.
  const int shift = 255 - 2 * luma;
  return {NightLevel(r + shift), NightLevel(g + shift), NightLevel(b + shift), p[3]};
}

// Pixels looked at together: a fixed count lets the compiler turn the loops into vector code.
constexpr uint32_t kBlock = 16;
constexpr uint32_t kBlockBytes = 4 * kBlock;

// Whether the kBlock pixels at `p` all equal `pixel`, compared without a branch.
inline bool BlockIs(const uint8_t* p, uint32_t pixel) {
  uint32_t block[kBlock];
  std::memcpy(block, p, sizeof(block));
  uint32_t differs = 0;
  for (uint32_t i = 0; i < kBlock; ++i)
    differs |= block[i] ^ pixel;
  return differs == 0;
}

inline void FillBlock(uint8_t* p, uint32_t pixel) {
  uint32_t block[kBlock];
  for (uint32_t i = 0; i < kBlock; ++i)
    block[i] = pixel;
  std::memcpy(p, block, sizeof(block));
}

// The night colour of a block of kBlock pixels, computed without a branch.
inline void NightBlock(uint8_t* __restrict p) {
  uint8_t in[kBlockBytes];
  uint8_t out[kBlockBytes];
  std::memcpy(in, p, sizeof(in));
  for (uint32_t i = 0; i < kBlockBytes; i += 4) {
    const int r = in[i], g = in[i + 1], b = in[i + 2];
    const int luma = (kRedWeight * r + kGreenWeight * g + kBlueWeight * b + 128) >> 8;
    const int shift = 255 - 2 * luma;
    out[i] = NightLevel(r + shift);
    out[i + 1] = NightLevel(g + shift);
    out[i + 2] = NightLevel(b + shift);
    out[i + 3] = in[i + 3];
  }
  std::memcpy(p, out, sizeof(out));
}

// A run of pixels in night colours. Pages are mostly long runs of one colour (paper, the inside
// of a filled shape), so a block all of the colour that ended the block before takes that
// colour's result again.
void NightRun(uint8_t* p, uint32_t count) {
  uint32_t day = 0, night = 0;
  bool known = false;
  uint32_t i = 0;
  for (; count - i >= kBlock; i += kBlock, p += kBlockBytes) {
    if (known && BlockIs(p, day)) {
      FillBlock(p, night);
      continue;
    }
    std::memcpy(&day, p + kBlockBytes - 4, 4);
    NightBlock(p);
    std::memcpy(&night, p + kBlockBytes - 4, 4);
    known = true;
  }
  for (; i < count; ++i, p += 4) {
    const std::array<uint8_t, 4> pixel = NightPixel(p);
    std::memcpy(p, pixel.data(), 4);
  }
}

// Calls `visit(top, bottom, spans)` for consecutive bands of rows [top, bottom) that together make
// up [0, height), where `spans` are the x ranges [left, right) covered by `rects` in every row of
// the band: sorted, merged and clipped to [0, width). The bands change where a rectangle starts or
// ends, so the cost grows with the rectangles, not with the rows.
template <typename Visit>
void ForEachBand(std::span<const PixelRect> rects, uint32_t width, uint32_t height, Visit visit) {
  std::vector<PixelRect> live;
  live.reserve(rects.size());
  for (PixelRect r : rects) {
    r.right = std::min(r.right, width);
    r.bottom = std::min(r.bottom, height);
    if (r.left < r.right && r.top < r.bottom)
      live.push_back(r);
  }
  std::vector<uint32_t> edges{0, height};
  for (const PixelRect& r : live) {
    edges.push_back(r.top);
    edges.push_back(r.bottom);
  }
  std::ranges::sort(edges);
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  std::ranges::sort(live, {}, &PixelRect::top);

  std::vector<const PixelRect*> active;
  std::vector<std::pair<uint32_t, uint32_t>> spans;
  size_t next = 0;
  for (size_t e = 0; e + 1 < edges.size() && edges[e] < height; ++e) {
    const uint32_t top = edges[e], bottom = edges[e + 1];
    std::erase_if(active, [top](const PixelRect* r) { return r->bottom <= top; });
    for (; next < live.size() && live[next].top <= top; ++next)
      active.push_back(&live[next]);
    std::ranges::sort(active, {}, &PixelRect::left);
    spans.clear();
    for (const PixelRect* r : active) {
      if (!spans.empty() && r->left <= spans.back().second)
        spans.back().second = std::max(spans.back().second, r->right);
      else
        spans.emplace_back(r->left, r->right);
    }
    visit(top, bottom, spans);
  }
}

}  // namespace

void DrawNightColours(uint8_t* rgba,
                      uint32_t width,
                      uint32_t height,
                      size_t stride,
                      std::span<const PixelRect> kept) {
  ForEachBand(kept, width, height, [&](uint32_t top, uint32_t bottom, const auto& spans) {
    for (uint32_t y = top; y < bottom; ++y) {
      uint8_t* row = rgba + y * stride;
      uint32_t x = 0;
      for (const auto& [left, right] : spans) {
        NightRun(row + size_t{x} * 4, left - x);
        x = right;
      }
      NightRun(row + size_t{x} * 4, width - x);
    }
  });
}

double CoveredShare(std::span<const PixelRect> rects, uint32_t width, uint32_t height) {
  if (width == 0 || height == 0)
    return 0;
  uint64_t covered = 0;
  ForEachBand(rects, width, height, [&](uint32_t top, uint32_t bottom, const auto& spans) {
    for (const auto& [left, right] : spans)
      covered += uint64_t{right - left} * (bottom - top);
  });
  return static_cast<double>(covered) / (static_cast<double>(width) * height);
}

}  // namespace pellam
