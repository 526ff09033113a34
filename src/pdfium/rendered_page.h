#ifndef PELLAM_PDFIUM_RENDERED_PAGE_H_
#define PELLAM_PDFIUM_RENDERED_PAGE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "src/pdfium/night_colours.h"

namespace pellam {

// Pixels of one rendered page, R, G, B, A per pixel (B, G, R, A for a page drawn for a printer),
// `stride` bytes a row.
struct RenderedPage {
  std::unique_ptr<uint8_t[]> rgba;
  uint32_t width = 0;
  uint32_t height = 0;
  size_t stride = 0;
  // Set for a page rendered in the night style, whose pixels are still as by day: the picture
  // areas to keep as they are when FinishPageStyle draws the rest in night colours.
  std::optional<std::vector<PixelRect>> night_kept;
};

}  // namespace pellam

#endif  // PELLAM_PDFIUM_RENDERED_PAGE_H_
