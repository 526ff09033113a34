#include "src/pdfium/picture_areas.h"

#include <algorithm>
#include <cmath>

#include "src/pdfium/page_geometry.h"

namespace pellam {
namespace {

// x' = a x + c y + e, y' = b x + d y + f, as in a PDF content stream.
struct Affine {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};

// `inner` applied first, then `outer`.
Affine Then(const Affine& inner, const Affine& outer) {
  return {.a = outer.a * inner.a + outer.c * inner.b,
          .b = outer.b * inner.a + outer.d * inner.b,
          .c = outer.a * inner.c + outer.c * inner.d,
          .d = outer.b * inner.c + outer.d * inner.d,
          .e = outer.a * inner.e + outer.c * inner.f + outer.e,
          .f = outer.b * inner.e + outer.d * inner.f + outer.f};
}

// A pixel edge from a fraction of the image's side, rounded down or up and kept inside the image;
// NaN counts as 0.
uint32_t Edge(double fraction, uint32_t side, bool round_up) {
  double at = fraction * side;
  at = round_up ? std::ceil(at) : std::floor(at);
  if (!(at > 0))
    return 0;
  return at >= side ? side : static_cast<uint32_t>(at);
}

class PictureWalk {
 public:
  PictureWalk(FpdfPage page, uint32_t width, uint32_t height)
      : geometry_(PageGeometry::Of(page)), width_(width), height_(height) {}

  // Objects of a form XObject are placed in its own space, which the form object's matrix maps
  // into the space of whatever holds it.
  void Visit(FpdfPageObject object, const Affine& to_page, int depth) {
    const PdfiumApi& pdfium = Pdfium();
    const int type = pdfium.FPDFPageObj_GetType(object);
    if (type == kFpdfPageObjectImage) {
      AddImage(object, to_page);
    } else if (type == kFpdfPageObjectForm && depth < kMaxPictureFormDepth) {
      FpdfMatrix m{};
      if (!pdfium.FPDFPageObj_GetMatrix(object, &m))
        return;
      const Affine inner = Then({m.a, m.b, m.c, m.d, m.e, m.f}, to_page);
      const int count = pdfium.FPDFFormObj_CountObjects(object);
      for (int i = 0; i < count; ++i) {
        if (FpdfPageObject child =
                pdfium.FPDFFormObj_GetObject(object, static_cast<unsigned long>(i))) {
          Visit(child, inner, depth + 1);
        }
      }
    }
  }

  std::vector<PixelRect> Take() && { return std::move(areas_); }

 private:
  void AddImage(FpdfPageObject image, const Affine& to_page) {
    float left = 0, bottom = 0, right = 0, top = 0;
    if (!Pdfium().FPDFPageObj_GetBounds(image, &left, &bottom, &right, &top))
      return;
    // The box around the four corners as they land on the page, turned or sheared as they may be.
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (double x : {double{left}, double{right}}) {
      for (double y : {double{bottom}, double{top}}) {
        const double px = to_page.a * x + to_page.c * y + to_page.e;
        const double py = to_page.b * x + to_page.d * y + to_page.f;
        x0 = std::min(x0, px);
        x1 = std::max(x1, px);
        y0 = std::min(y0, py);
        y1 = std::max(y1, py);
      }
    }
    const HitRect on_page = geometry_.ToFractions(x0, y1, x1, y0);
    PixelRect area{.left = Edge(on_page.x, width_, /*round_up=*/false),
                   .top = Edge(on_page.y, height_, /*round_up=*/false),
                   .right = Edge(double{on_page.x} + on_page.w, width_, /*round_up=*/true),
                   .bottom = Edge(double{on_page.y} + on_page.h, height_, /*round_up=*/true)};
    if (area.left < area.right && area.top < area.bottom)
      areas_.push_back(area);
  }

  PageGeometry geometry_;
  uint32_t width_;
  uint32_t height_;
  std::vector<PixelRect> areas_;
};

}  // namespace

std::vector<PixelRect> PictureAreas(FpdfPage page, uint32_t width, uint32_t height) {
  PictureWalk walk(page, width, height);
  const PdfiumApi& pdfium = Pdfium();
  const int count = pdfium.FPDFPage_CountObjects(page);
  for (int i = 0; i < count; ++i) {
    if (FpdfPageObject object = pdfium.FPDFPage_GetObject(page, i))
      walk.Visit(object, Affine{}, /*depth=*/0);
  }
  return std::move(walk).Take();
}

}  // namespace pellam
