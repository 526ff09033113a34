#ifndef PELLAM_PDFIUM_PAGE_GEOMETRY_H_
#define PELLAM_PDFIUM_PAGE_GEOMETRY_H_

#include <optional>

#include "src/pdfium/pdfium_api.h"
#include "src/pdfium/records.h"

namespace pellam {

// A point or a direction on the page as displayed: points from its top-left corner, y downwards.
struct DisplayPoint {
  double x = 0;
  double y = 0;
};

// Where the page's own space (PDF user space: points, y upwards) lands on the page as displayed:
// the page's box (its media box clipped by its crop box) turned clockwise by the page's /Rotate,
// measured from the displayed top-left corner. The displayed width and height are the size the
// engine reports for the page (and open_document passes on), so fractions of them place anything
// on the page image at any zoom. Every rectangle handed to the page goes through here.
class PageGeometry {
 public:
  // `box` in page space; `quarter_turns` clockwise, 0 to 3; `width` and `height` displayed.
  PageGeometry(FpdfRectF box, int quarter_turns, float width, float height);

  // The geometry the engine draws `page` with. A page whose box the engine cannot tell is taken
  // to start at the origin. Worker thread only.
  static PageGeometry Of(FpdfPage page);

  float width() const { return width_; }
  float height() const { return height_; }

  // A rectangle of page space, given by two opposite corners in any order, as fractions of the
  // displayed page with the origin at its top-left. Computed in single precision: an unturned
  // page whose box starts at the origin gives exactly x = left / W, y = (H - top) / H,
  // w = (right - left) / W, h = (top - bottom) / H. Not clamped to the page.
  HitRect ToFractions(double left, double top, double right, double bottom) const;

  // The page's box in page space: what the displayed page shows, before it is turned.
  FpdfRectF PageBox() const;

  // A point of page space on the displayed page.
  DisplayPoint ToDisplay(double x, double y) const;

  // A direction of page space (a vector, y upwards) as it points on the displayed page.
  DisplayPoint TurnDirection(double dx, double dy) const;

  // How far down the displayed page the point (x, y) of page space lies, as a fraction of the
  // page's height clamped to [0, 1]. Either coordinate may be unknown; none when the one that
  // decides the height on the displayed page (y, or x on a page turned a quarter) is.
  std::optional<float> DownFraction(std::optional<double> x, std::optional<double> y) const;

 private:
  float left_;    // the box's left edge in page space
  float bottom_;  // the box's bottom edge in page space
  int quarter_turns_;
  float width_;
  float height_;
};

}  // namespace pellam

#endif  // PELLAM_PDFIUM_PAGE_GEOMETRY_H_
