#ifndef PELLAM_PDFIUM_RENDER_SUPPORT_H_
#define PELLAM_PDFIUM_RENDER_SUPPORT_H_

#include <cstdint>
#include <string>
#include <vector>

#include "src/pdfium/document.h"
#include "src/pdfium/night_colours.h"
#include "src/pdfium/page_requests.h"
#include "src/pdfium/pdfium_api.h"
#include "src/pdfium/result.h"
#include "src/pdfium/scoped.h"

namespace pellam {

// What every page image is drawn with: annotations shown, pixels written R, G, B, A.
inline constexpr int kRenderFlags = kFpdfRenderAnnotations | kFpdfRenderReverseByteOrder;
// What a page is drawn with for a printer: annotations as they print, pixels B, G, R, A.
inline constexpr int kPrintRenderFlags = kFpdfRenderAnnotations | kFpdfRenderPrinting;

// Rounds half away from zero and saturates into int; NaN becomes 0.
int RoundToInt(float value);

// "failed to render page {page}: {reason}".
std::string RenderFailed(uint64_t page, const std::string& reason);

// Page `index` to draw: PageOutOfRange beyond the document's pages, RenderFailed for a listed
// page the engine cannot load. Worker thread only.
Result<SharedPage> LoadPageToRender(OpenDocument& doc, uint64_t index);

// A white bitmap `width` × `height` over `rendered`'s pixels: the engine draws straight into
// memory we own, so the pixels outlive the bitmap handle (which must be released on this thread)
// without a copy. RenderFailed for page `index` when it cannot be made; the size limit is the
// engine's own: a bitmap's byte count must fit an int. Worker thread only.
Result<ScopedBitmap> NewWhiteBitmap(uint64_t index, int width, int height, RenderedPage& rendered);

// The picture areas a night image keeps: all of `pictures`, or none when they cover most of the
// `width` × `height` image (a scan, turned over whole).
std::vector<PixelRect> KeptPictures(std::vector<PixelRect> pictures,
                                    uint32_t width,
                                    uint32_t height);

}  // namespace pellam

#endif  // PELLAM_PDFIUM_RENDER_SUPPORT_H_
