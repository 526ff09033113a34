#ifndef PELLAM_PDFIUM_RENDER_SUPPORT_H_
#define PELLAM_PDFIUM_RENDER_SUPPORT_H_

#include <cstdint>
#include <string>

#include "src/pdfium/document.h"
#include "src/pdfium/pdfium_api.h"
#include "src/pdfium/result.h"

namespace pellam {

// What every page image is drawn with: annotations shown, pixels written R, G, B, A.
inline constexpr int kRenderFlags = kFpdfRenderAnnotations | kFpdfRenderReverseByteOrder;

// Rounds half away from zero and saturates into int; NaN becomes 0.
int RoundToInt(float value);

// "failed to render page {page}: {reason}".
std::string RenderFailed(uint64_t page, const std::string& reason);

// Page `index` to draw: PageOutOfRange beyond the document's pages, RenderFailed for a listed
// page the engine cannot load. Worker thread only.
Result<SharedPage> LoadPageToRender(OpenDocument& doc, uint64_t index);

}  // namespace pellam

#endif  // PELLAM_PDFIUM_RENDER_SUPPORT_H_
