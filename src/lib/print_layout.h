#ifndef PELLAM_LIB_PRINT_LAYOUT_H_
#define PELLAM_LIB_PRINT_LAYOUT_H_

#include <cstdint>
#include <optional>

namespace pellam {

// Where a page goes on a printed sheet. Sizes and positions in points (1/72 inch).

struct PrintBox {
  double width = 0;
  double height = 0;
};

struct PrintPlacement {
  double x = 0;  // from the left of the printable area
  double y = 0;  // from its top
  double width = 0;
  double height = 0;
  bool operator==(const PrintPlacement&) const = default;
};

enum class PrintScaling {
  kFit,         // as large as the printable area allows, proportions kept
  kActualSize,  // 1:1, whatever does not fit is cut off
};

// How pages are laid on their sheets; the user chooses, the defaults are what a reader expects.
struct PrintLayout {
  PrintScaling scaling = PrintScaling::kFit;
  // A landscape page turns the sheet it is printed on (and a portrait page a landscape sheet), so
  // that it is printed as large as the paper allows.
  bool auto_rotate = true;
};

// For auto-rotation: whether a `page` needs its sheet laid landscape, with `paper` the sheet's
// size upright. None when either is square, as neither way suits it better.
std::optional<bool> WantsLandscapeSheet(PrintBox page, PrintBox paper);

// `page` placed in a printable area of size `printable`, centred: scaled to fit (proportions
// kept), or at its own size, which may reach beyond the area.
PrintPlacement PlaceOnSheet(PrintBox page, PrintBox printable, PrintScaling scaling);

// Pages print at the printer's resolution, but never coarser than this.
inline constexpr double kLeastPrintDpi = 300;
// The most memory one page's bitmap may take (4 bytes a pixel); finer resolutions are lowered.
inline constexpr uint64_t kMostPrintBitmapBytes = uint64_t{100} << 20;

// The pixel width to draw a page that covers `placed` on the sheet at `dpi` (raised to
// kLeastPrintDpi), lowered so that the bitmap of its proportions keeps within
// kMostPrintBitmapBytes. At least 1.
uint32_t PrintPixelWidth(PrintBox placed, double dpi);

}  // namespace pellam

#endif  // PELLAM_LIB_PRINT_LAYOUT_H_
