#ifndef PELLAM_PDFIUM_PAGE_REQUESTS_H_
#define PELLAM_PDFIUM_PAGE_REQUESTS_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "src/pdfium/document.h"
#include "src/pdfium/records.h"
#include "src/pdfium/requests.h"
#include "src/pdfium/result.h"

namespace pellam {

// What the worker answers for one open document. Worker thread only; each returns a value or
// the error text to send back.

std::vector<OutlineNode> ReadOutline(const OpenDocument& doc);

Result<std::string> ReadPageText(const OpenDocument& doc, uint64_t page);

Result<std::vector<SearchHit>> SearchPages(const OpenDocument& doc,
                                           const std::string& query,
                                           uint64_t first,
                                           uint64_t count);

// A rectangle in page coordinates (points, y upwards) as fractions of a W x H page box with the
// origin at the top-left, computed in single precision.
HitRect ToHitRect(double left, double top, double right, double bottom, float W, float H);

// Pixels of one rendered page, R, G, B, A per pixel, `stride` bytes a row.
struct RenderedPage {
  std::unique_ptr<uint8_t[]> rgba;
  uint32_t width = 0;
  uint32_t height = 0;
  size_t stride = 0;
};

// Renders `page` exactly `width` pixels wide on white; the error text on failure.
Result<RenderedPage> RenderPage(const OpenDocument& doc, uint64_t page, uint32_t width);

// Encodes rendered pixels as PNG. Touches no engine object, so it may run on any thread.
Result<PngBytes> EncodeRenderedPage(const RenderedPage& rendered, uint64_t page);

}  // namespace pellam

#endif  // PELLAM_PDFIUM_PAGE_REQUESTS_H_
