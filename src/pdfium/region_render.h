#ifndef PELLAM_PDFIUM_REGION_RENDER_H_
#define PELLAM_PDFIUM_REGION_RENDER_H_

#include <cstdint>
#include <span>
#include <vector>

#include "src/pdfium/document.h"
#include "src/pdfium/page_requests.h"
#include "src/pdfium/requests.h"
#include "src/pdfium/result.h"

namespace pellam {

// The widest page a region may be cut from, and the sizes a region's square may take: a region
// costs the engine no more than its own pixels, whatever the page's width.
inline constexpr uint32_t kMaxRegionPageWidth = 65536;
inline constexpr uint32_t kMinRegionSize = 64;
inline constexpr uint32_t kMaxRegionSize = 1024;

// "region {x},{y} of size {size} lies outside page {page} drawn {width} wide".
std::string RegionOutside(uint64_t page, const PageRegion& region);

// Renders one region of `page` drawn `region.page_width` pixels wide (its height following the
// page's proportions, rounded as RenderPage rounds it), on white: exactly the pixels the same
// place of the whole page image would have. Its pixels are `region.size` square, fewer at the
// page's right and bottom edges. Errors: those of RenderPage, and RegionOutside for a region
// that starts beyond the page. For the night style the picture areas are those of the whole page
// cut to the region, and a page mostly of pictures is turned whole, as RenderPage decides it.
// Worker thread only.
Result<RenderedPage> RenderRegion(OpenDocument& doc,
                                  uint64_t page,
                                  const PageRegion& region,
                                  PageStyle style = PageStyle::kDay);

// The parts of `areas` (in the whole page's pixels) that fall inside the region whose top-left
// pixel is (left, top) and which is width × height, in the region's own pixels.
std::vector<PixelRect> CutToRegion(std::span<const PixelRect> areas,
                                   uint64_t left,
                                   uint64_t top,
                                   uint32_t width,
                                   uint32_t height);

}  // namespace pellam

#endif  // PELLAM_PDFIUM_REGION_RENDER_H_
