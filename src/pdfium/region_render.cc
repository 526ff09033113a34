/*
 * Draws one square region of a page into its own bitmap, using the same scale and rounding as a
 * whole-page render so the tiles line up with that image. RenderRegion loads the page, works out
 * the page's size in pixels and places the region's top-left corner at (x × size, y × size). It
 * then draws the page and its form with that corner moved to the bitmap's origin. For the night
 * style, picture areas are found on the whole page, kept or dropped by KeptPictures for the whole
 * page, and then cut down to the region by CutToRegion. RegionOutside builds the error text for a
 * region that starts past the page.
 */
#include "src/pdfium/region_render.h"

#include <algorithm>
#include <limits>
#include <new>
#include <string>

#include "src/pdfium/picture_areas.h"
#include "src/pdfium/render_support.h"

namespace pellam {

std::string RegionOutside(uint64_t page, const PageRegion& region) {
  return "region " + std::to_string(region.x) + "," + std::to_string(region.y) + " of size " +
         std::to_string(region.size) + " lies outside page " + std::to_string(page) + " drawn " +
         std::to_string(region.page_width) + " wide";
}

std::vector<PixelRect> CutToRegion(std::span<const PixelRect> areas,
                                   uint64_t left,
                                   uint64_t top,
                                   uint32_t width,
                                   uint32_t height) {
  std::vector<PixelRect> cut;
  const uint64_t right = left + width;
  const uint64_t bottom = top + height;
  for (const PixelRect& area : areas) {
    const uint64_t l = std::max<uint64_t>(area.left, left);
    const uint64_t t = std::max<uint64_t>(area.top, top);
    const uint64_t r = std::min<uint64_t>(area.right, right);
    const uint64_t b = std::min<uint64_t>(area.bottom, bottom);
    // An area that misses the region, or only touches its edge, has an empty intersection and is
    // dropped. For example, an area from x 100 to 300 cut by a region starting at 256 and 256 wide
    // becomes 0 to 44 in the region's pixels.
    if (l < r && t < b) {
      cut.push_back({.left = static_cast<uint32_t>(l - left),
                     .top = static_cast<uint32_t>(t - top),
                     .right = static_cast<uint32_t>(r - left),
                     .bottom = static_cast<uint32_t>(b - top)});
    }
  }
  return cut;
}

Result<RenderedPage> RenderRegion(OpenDocument& doc,
                                  uint64_t index,
                                  const PageRegion& region,
                                  PageStyle style) {
  auto page = LoadPageToRender(doc, index);
  if (!page)
    return Fail(std::move(page.error()));
  const PdfiumApi& pdfium = Pdfium();
  // The same arithmetic as a whole page's, so that regions line up with its image.
  float pw = pdfium.FPDF_GetPageWidthF(page->get());
  float ph = pdfium.FPDF_GetPageHeightF(page->get());
  float scale = static_cast<float>(region.page_width) / pw;
  const int page_width = RoundToInt(pw * scale);
  const int page_height = RoundToInt(ph * scale);
  // Widened before multiplying, because x and size are 32-bit and their product can exceed that
  // range.
  const uint64_t left = uint64_t{region.x} * region.size;
  const uint64_t top = uint64_t{region.y} * region.size;
  // Refuses a page that rounds to no pixels, a zero size, and a corner at or past the right or
  // bottom edge; the corner checks also keep page_width - left and page_height - top positive
  // below.
  if (page_width <= 0 || page_height <= 0 || region.size == 0 ||
      left >= static_cast<uint64_t>(page_width) || top >= static_cast<uint64_t>(page_height)) {
    return Fail(RegionOutside(index, region));
  }
  // The last column and row are cut short: on a page 3500 pixels wide with size 1024, column 3
  // starts at 3072 and is 428 wide.
  const int width = static_cast<int>(std::min<uint64_t>(region.size, page_width - left));
  const int height = static_cast<int>(std::min<uint64_t>(region.size, page_height - top));

  // As for a whole page, the engine draws into memory we own; the region's size bounds it.
  RenderedPage rendered;
  Result<ScopedBitmap> bitmap = NewWhiteBitmap(index, width, height, rendered);
  if (!bitmap)
    return Fail(std::move(bitmap.error()));
  // The engine's page matrix maps the page to its size in points, y downwards; this one scales
  // that to the page's width in pixels and moves the region's corner to the bitmap's.
  const FpdfMatrix matrix{.a = scale,
                          .b = 0,
                          .c = 0,
                          .d = scale,
                          .e = -static_cast<float>(left),
                          .f = -static_cast<float>(top)};
  const FpdfRectF clip{.left = 0,
                       .top = 0,
                       .right = static_cast<float>(width),
                       .bottom = static_cast<float>(height)};
  pdfium.FPDF_RenderPageBitmapWithMatrix(bitmap->get(), page->get(), &matrix, &clip, kRenderFlags);
  if (FpdfForm form = doc.form()) {
    // The form layer is drawn as if over the whole page, shifted by the region's corner, so
    // widgets land where they do in the whole image.
    pdfium.FPDF_FFLDraw(form, bitmap->get(), page->get(), -static_cast<int>(left),
                        -static_cast<int>(top), page_width, page_height, /*rotate=*/0,
                        kRenderFlags);
  }
  rendered.width = static_cast<uint32_t>(width);
  rendered.height = static_cast<uint32_t>(height);
  // Rows are packed, matching the width × 4 pitch the bitmap was created with.
  rendered.stride = size_t{4} * width;
  if (style == PageStyle::kNight) {
    const auto w = static_cast<uint32_t>(page_width), h = static_cast<uint32_t>(page_height);
    // Areas are found and judged at the whole page's size, so a page mostly of pictures keeps none
    // in every region alike.
    rendered.night_kept = CutToRegion(KeptPictures(PictureAreas(page->get(), w, h), w, h), left,
                                      top, rendered.width, rendered.height);
  }
  return rendered;
}

}  // namespace pellam
