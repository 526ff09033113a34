#ifndef PELLAM_PDFIUM_NIGHT_COLOURS_H_
#define PELLAM_PDFIUM_NIGHT_COLOURS_H_

#include <cstddef>
#include <cstdint>
#include <span>

namespace pellam {

// Pixels [left, right) × [top, bottom) of an image, rows counted from the top.
struct PixelRect {
  uint32_t left = 0;
  uint32_t top = 0;
  uint32_t right = 0;
  uint32_t bottom = 0;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// The levels that white paper and black ink take at night. The paper is the night background
// of the page views, so a page looks the same before and after its image arrives; the page's
// night filter (ui/src/styles.css) maps light and dark to the same two levels.
inline constexpr uint8_t kNightPaperLevel = 0x11;
inline constexpr uint8_t kNightInkLevel = 0xEE;

// Turns every pixel of an R, G, B, A image (rows `stride` bytes apart) outside `kept` into its
// night colour: its lightness (Rec. 709 luma) is turned over and the difference between its
// channels kept, so white paper becomes kNightPaperLevel, black text kNightInkLevel and a red
// line a lighter red; the result is then pressed into [kNightPaperLevel, kNightInkLevel]. A grey
// stays grey, and alpha is left alone. Pixels inside any rectangle of `kept` (which may overlap
// one another and reach beyond the image) are left as they are. Safe on any thread.
void DrawNightColours(uint8_t* rgba,
                      uint32_t width,
                      uint32_t height,
                      size_t stride,
                      std::span<const PixelRect> kept);

// The share of a width × height image that `rects` cover together (overlaps counted once, parts
// outside the image not at all), from 0 to 1; 0 for an empty image.
double CoveredShare(std::span<const PixelRect> rects, uint32_t width, uint32_t height);

}  // namespace pellam

#endif  // PELLAM_PDFIUM_NIGHT_COLOURS_H_
