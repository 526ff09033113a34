#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "src/pdfium/grey_levels.h"
#include "src/pdfium/page_requests.h"
#include "src/pdfium/picture_areas.h"
#include "src/pdfium/png_encoder.h"
#include "src/pdfium/render_support.h"

namespace pellam {

// Rounds half away from zero and saturates into int; NaN becomes 0.
int RoundToInt(float value) {
  if (std::isnan(value))
    return 0;
  float rounded = std::round(value);
  if (rounded >= static_cast<float>(std::numeric_limits<int>::max()))
    return std::numeric_limits<int>::max();
  if (rounded <= static_cast<float>(std::numeric_limits<int>::min()))
    return std::numeric_limits<int>::min();
  return static_cast<int>(rounded);
}

std::string RenderFailed(uint64_t page, const std::string& reason) {
  return "failed to render page " + std::to_string(page) + ": " + reason;
}

Result<SharedPage> LoadPageToRender(OpenDocument& doc, uint64_t index) {
  auto page = doc.LoadPage(index);
  if (page)
    return std::move(*page);
  // An index beyond the pages is out of range; a listed page the engine cannot load (a damaged
  // one) is a failed render like any other.
  if (std::holds_alternative<PageIndexOutOfBounds>(page.error()))
    return Fail(PageOutOfRange(index, page.error()));
  return Fail(RenderFailed(index, EngineErrorText(page.error())));
}

Result<ScopedBitmap> NewWhiteBitmap(uint64_t index, int width, int height, RenderedPage& rendered) {
  const uint64_t bytes =
      width > 0 && height > 0 ? uint64_t{static_cast<uint32_t>(width)} * 4 * height : 0;
  if (bytes > 0 && bytes <= static_cast<uint64_t>(std::numeric_limits<int>::max()))
    rendered.rgba.reset(new (std::nothrow) uint8_t[bytes]);
  const PdfiumApi& pdfium = Pdfium();
  ScopedBitmap bitmap;
  if (rendered.rgba) {
    bitmap.reset(
        pdfium.FPDFBitmap_CreateEx(width, height, kFpdfBitmapBgra, rendered.rgba.get(), width * 4));
  }
  if (!bitmap) {
    return Fail(
        RenderFailed(index, EngineErrorText(PdfiumLibraryInternalError{PdfiumFailure::kUnknown})));
  }
  pdfium.FPDFBitmap_FillRect(bitmap.get(), 0, 0, width, height, 0xFFFFFFFF);
  return bitmap;
}

std::vector<PixelRect> KeptPictures(std::vector<PixelRect> pictures,
                                    uint32_t width,
                                    uint32_t height) {
  if (CoveredShare(pictures, width, height) >= kMostlyPicturesShare)
    pictures.clear();
  return pictures;
}

namespace {

// The areas of an image `width` × `height` pixels drawn upright, on the same image turned
// clockwise by `turns` quarter turns.
std::vector<PixelRect> TurnAreas(std::vector<PixelRect> areas,
                                 uint32_t width,
                                 uint32_t height,
                                 int turns) {
  for (PixelRect& r : areas) {
    const PixelRect u = r;
    switch (turns) {
      case 1:
        r = {.left = height - u.bottom, .top = u.left, .right = height - u.top, .bottom = u.right};
        break;
      case 2:
        r = {.left = width - u.right,
             .top = height - u.bottom,
             .right = width - u.left,
             .bottom = height - u.top};
        break;
      case 3:
        r = {.left = u.top, .top = width - u.right, .right = u.bottom, .bottom = width - u.left};
        break;
      default:
        break;
    }
  }
  return areas;
}

}  // namespace

Result<RenderedPage> RenderPage(OpenDocument& doc,
                                uint64_t index,
                                uint32_t width,
                                uint8_t quarter_turns,
                                PageStyle style) {
  auto page = LoadPageToRender(doc, index);
  if (!page)
    return Fail(std::move(page.error()));
  const PdfiumApi& pdfium = Pdfium();
  float pw = pdfium.FPDF_GetPageWidthF(page->get());
  float ph = pdfium.FPDF_GetPageHeightF(page->get());
  // A quarter turn either way lays the page on its side: its height goes across the image.
  const int turns = quarter_turns % 4;
  if (turns % 2 == 1)
    std::swap(pw, ph);
  float scale = static_cast<float>(width) / pw;
  int W = RoundToInt(pw * scale);
  int H = RoundToInt(ph * scale);

  RenderedPage rendered;
  Result<ScopedBitmap> bitmap = NewWhiteBitmap(index, W, H, rendered);
  if (!bitmap)
    return Fail(std::move(bitmap.error()));
  const int flags = style == PageStyle::kPrint ? kPrintRenderFlags : kRenderFlags;
  pdfium.FPDF_RenderPageBitmap(bitmap->get(), page->get(), 0, 0, W, H, turns, flags);
  if (FpdfForm form = doc.form())
    pdfium.FPDF_FFLDraw(form, bitmap->get(), page->get(), 0, 0, W, H, turns, flags);

  rendered.width = static_cast<uint32_t>(pdfium.FPDFBitmap_GetWidth(bitmap->get()));
  rendered.height = static_cast<uint32_t>(pdfium.FPDFBitmap_GetHeight(bitmap->get()));
  rendered.stride = static_cast<size_t>(pdfium.FPDFBitmap_GetStride(bitmap->get()));
  const uint64_t expected = uint64_t{rendered.width} * 4 * rendered.height;
  const uint64_t actual = uint64_t{rendered.stride} * rendered.height;
  if (pdfium.FPDFBitmap_GetFormat(bitmap->get()) != kFpdfBitmapBgra || actual != expected ||
      actual != uint64_t{static_cast<uint32_t>(W)} * 4 * static_cast<uint32_t>(H)) {
    return Fail(RenderFailed(index, "Invalid buffer length: expected " + std::to_string(expected) +
                                        " got " + std::to_string(actual) + " for " +
                                        std::to_string(rendered.width) + "x" +
                                        std::to_string(rendered.height) + " image"));
  }
  if (style == PageStyle::kNight) {
    // The areas are found on the page as it stands, then turned with the image.
    const bool sideways = turns % 2 == 1;
    const uint32_t upright_width = sideways ? rendered.height : rendered.width;
    const uint32_t upright_height = sideways ? rendered.width : rendered.height;
    rendered.night_kept =
        KeptPictures(TurnAreas(PictureAreas(page->get(), upright_width, upright_height),
                               upright_width, upright_height, turns),
                     rendered.width, rendered.height);
  }
  // The reverse-byte-order flag makes the engine write R, G, B, A (without it, for a printer,
  // B, G, R, A): the pixels are ready as they are.
  return rendered;
}

void FinishPageStyle(RenderedPage& rendered) {
  if (!rendered.night_kept)
    return;
  DrawNightColours(rendered.rgba.get(), rendered.width, rendered.height, rendered.stride,
                   *rendered.night_kept);
  rendered.night_kept.reset();
}

Result<PngBytes> EncodeRenderedPage(const RenderedPage& rendered, uint64_t index) {
  // A page without colour (most text) goes out as one grey byte a pixel: a quarter of the data to
  // compress, and to decode in the page.
  std::optional<std::vector<uint8_t>> grey =
      GreyLevels(rendered.rgba.get(), rendered.width, rendered.height, rendered.stride);
  auto png = grey ? EncodePng(grey->data(), rendered.width, rendered.height, rendered.width,
                              PngColour::kGrey)
                  : EncodePng(rendered.rgba.get(), rendered.width, rendered.height, rendered.stride,
                              PngColour::kRgba);
  if (!png)
    return Fail("failed to encode page " + std::to_string(index) + ": " + png.error());
  return std::move(*png);
}

}  // namespace pellam
