/*
 * Decides how a page sits on a printed sheet: whether the sheet should turn to match the page,
 * where the page goes and at what size, and how many pixels wide to draw it. The three functions
 * are pure and share only the constants from the header. PlaceOnSheet's width and height are the
 * kind of box that PrintPixelWidth takes.
 */
#include "src/lib/print_layout.h"

#include <algorithm>
#include <cmath>

namespace pellam {

std::optional<bool> WantsLandscapeSheet(PrintBox page, PrintBox paper) {
  if (page.width == page.height || paper.width == paper.height)
    return std::nullopt;
  // The sheet turns only when the orientations differ. For example, a 600x400 page on 612x792
  // paper gives true != false, which is true.
  return (page.width > page.height) != (paper.width > paper.height);
}

PrintPlacement PlaceOnSheet(PrintBox page, PrintBox printable, PrintScaling scaling) {
  double scale = 1;
  if (scaling == PrintScaling::kFit && page.width > 0 && page.height > 0)
    scale = std::min(printable.width / page.width, printable.height / page.height);
  const double width = page.width * scale;
  const double height = page.height * scale;
  // When the page is larger than the area, as can happen at actual size, x or y comes out negative
  // and the overflow is split evenly on both sides.
  return {.x = (printable.width - width) / 2,
          .y = (printable.height - height) / 2,
          .width = width,
          .height = height};
}

uint32_t PrintPixelWidth(PrintBox placed, double dpi) {
  // Written with ! so that NaN sizes also give 1.
  if (!(placed.width > 0) || !(placed.height > 0))
    return 1;
  const double pixels_per_point = std::max(dpi, kLeastPrintDpi) / 72;
  double width = placed.width * pixels_per_point;
  const double height = placed.height * pixels_per_point;
  // 100 << 20 bytes at 4 bytes a pixel is 26,214,400 pixels.
  const double most_pixels = static_cast<double>(kMostPrintBitmapBytes / 4);
  // Rounding the height up keeps the bitmap the engine makes within the bound too.
  if (width * std::ceil(height + 1) > most_pixels)
    width *= std::sqrt(most_pixels / (width * std::ceil(height + 1)));
  // Multiplying the width by the square root of the excess ratio shrinks the area by that whole
  // ratio, because the height follows the width's proportion. floor and clamp then keep the result
  // a whole count of at least 1.
  return static_cast<uint32_t>(std::clamp(std::floor(width), 1.0, most_pixels));
}

}  // namespace pellam
