#include "src/pdfium/destination.h"

#include <array>

namespace pellam {
namespace {

// The point of page space the destination's view starts at; either coordinate may be unknown.
struct ViewCorner {
  std::optional<double> x;
  std::optional<double> y;
};

ViewCorner CornerOf(FpdfDest dest) {
  const PdfiumApi& pdfium = Pdfium();
  FpdfBool has_x = 0, has_y = 0, has_zoom = 0;
  float x = 0, y = 0, zoom = 0;
  if (pdfium.FPDFDest_GetLocationInPage(dest, &has_x, &has_y, &has_zoom, &x, &y, &zoom)) {
    return {has_x ? std::optional<double>(x) : std::nullopt,
            has_y ? std::optional<double>(y) : std::nullopt};
  }
  unsigned long count = 0;
  std::array<float, 4> params{};
  switch (pdfium.FPDFDest_GetView(dest, &count, params.data())) {
    case kFpdfViewFitH:
    case kFpdfViewFitBH:
      // The engine gives a missing top as 0, which would be the page's foot: taken as none.
      if (count >= 1 && params[0] != 0)
        return {std::nullopt, params[0]};
      return {};
    case kFpdfViewFitR:  // left, bottom, right, top
      if (count >= 4)
        return {params[0], params[3]};
      return {};
    default:  // XYZ is read above; Fit, FitB, FitV and FitBV place no top edge
      return {};
  }
}

}  // namespace

std::optional<int32_t> DestinationPageIndex(FpdfDocument document, FpdfDest dest) {
  if (!dest)
    return std::nullopt;
  int index = Pdfium().FPDFDest_GetDestPageIndex(document, dest);
  if (index == -1)
    return std::nullopt;
  return index;
}

std::optional<PageTarget> ReadDestination(OpenDocument& doc, FpdfDest dest) {
  std::optional<int32_t> index = DestinationPageIndex(doc.document(), dest);
  if (!index || *index < 0 || static_cast<uint64_t>(*index) >= doc.pages().size())
    return std::nullopt;
  PageTarget target{.page = static_cast<uint64_t>(*index)};
  ViewCorner corner = CornerOf(dest);
  if (corner.x || corner.y) {
    if (std::optional<PageGeometry> geometry = doc.GeometryOf(target.page))
      target.at = geometry->DownFraction(corner.x, corner.y);
  }
  return target;
}

}  // namespace pellam
