#include "src/pdfium/page_geometry.h"

#include <algorithm>
#include <cmath>

namespace pellam {

PageGeometry::PageGeometry(FpdfRectF box, int quarter_turns, float width, float height)
    : left_(std::min(box.left, box.right)),
      bottom_(std::min(box.bottom, box.top)),
      quarter_turns_(((quarter_turns % 4) + 4) % 4),
      width_(width),
      height_(height) {}

PageGeometry PageGeometry::Of(FpdfPage page) {
  const PdfiumApi& pdfium = Pdfium();
  FpdfRectF box{};
  if (!pdfium.FPDF_GetPageBoundingBox(page, &box))
    box = {};
  // The engine answers -1 for a page it cannot tell; it draws such a page unturned.
  int turns = std::max(0, pdfium.FPDFPage_GetRotation(page));
  return PageGeometry(box, turns, pdfium.FPDF_GetPageWidthF(page),
                      pdfium.FPDF_GetPageHeightF(page));
}

HitRect PageGeometry::ToFractions(double left, double top, double right, double bottom) const {
  float l = static_cast<float>(left), r = static_cast<float>(right);
  float t = static_cast<float>(top), b = static_cast<float>(bottom);
  float x0 = std::min(l, r), x1 = std::max(l, r);
  float y0 = std::min(t, b), y1 = std::max(t, b);
  // Distances from the box's lower-left corner, and the extents taken from the corners as given,
  // so that the common case (no turn, box at the origin) involves no extra rounding.
  float sx0 = x0 - left_, sx1 = x1 - left_;
  float sy0 = y0 - bottom_, sy1 = y1 - bottom_;
  float dx = x1 - x0, dy = y1 - y0;
  float W = width_, H = height_;
  switch (quarter_turns_) {
    case 1:  // the box's left edge is now its top
      return {sy0 / W, sx0 / H, dy / W, dx / H};
    case 2:
      return {(W - sx1) / W, sy0 / H, dx / W, dy / H};
    case 3:  // the box's right edge is now its top
      return {(W - sy1) / W, (H - sx1) / H, dy / W, dx / H};
    default:
      return {sx0 / W, (H - sy1) / H, dx / W, dy / H};
  }
}

FpdfRectF PageGeometry::PageBox() const {
  const bool turned = quarter_turns_ % 2 == 1;
  const float across = turned ? height_ : width_;
  const float up = turned ? width_ : height_;
  return FpdfRectF{.left = left_, .top = bottom_ + up, .right = left_ + across, .bottom = bottom_};
}

DisplayPoint PageGeometry::ToDisplay(double x, double y) const {
  double sx = x - left_, sy = y - bottom_;
  double W = width_, H = height_;
  switch (quarter_turns_) {
    case 1:
      return {sy, sx};
    case 2:
      return {W - sx, sy};
    case 3:
      return {W - sy, H - sx};
    default:
      return {sx, H - sy};
  }
}

DisplayPoint PageGeometry::TurnDirection(double dx, double dy) const {
  switch (quarter_turns_) {
    case 1:
      return {dy, dx};
    case 2:
      return {-dx, dy};
    case 3:
      return {-dy, -dx};
    default:
      return {dx, -dy};
  }
}

std::optional<float> PageGeometry::DownFraction(std::optional<double> x,
                                                std::optional<double> y) const {
  const bool turned = quarter_turns_ % 2 == 1;
  if ((turned && !x) || (!turned && !y) || !(height_ > 0))
    return std::nullopt;
  double down = ToDisplay(x.value_or(left_), y.value_or(bottom_)).y / height_;
  if (!std::isfinite(down))
    return std::nullopt;
  return static_cast<float>(std::clamp(down, 0.0, 1.0));
}

}  // namespace pellam
