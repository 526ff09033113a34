#include "src/pdfium/night_colours.h"

#include <algorithm>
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

// A run of pixels in night colours. Branch-free, so the compiler turns it into vector code.
void NightRun(uint8_t* __restrict p, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i, p += 4) {
    const int r = p[0], g = p[1], b = p[2];
    const int luma = (kRedWeight * r + kGreenWeight * g + kBlueWeight * b + 128) >> 8;
    // Adding the same amount to every channel turns the lightness over and keeps the hue.
    const int shift = 255 - 2 * luma;
    p[0] = NightLevel(r + shift);
    p[1] = NightLevel(g + shift);
    p[2] = NightLevel(b + shift);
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
