#include "src/lib/print_layout.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pellam {
namespace {

constexpr PrintBox kLetter{612, 792};
constexpr PrintBox kA4{595.28, 841.89};
constexpr PrintBox kLetterLandscape{792, 612};

TEST(PrintLayoutTest, PagesAreFittedAndCentredOrPrintedAtTheirOwnSize) {
  // Letter on A4: as wide as the sheet, centred up and down, proportions kept.
  PrintPlacement fit = PlaceOnSheet(kLetter, kA4, PrintScaling::kFit);
  EXPECT_DOUBLE_EQ(fit.x, 0);
  EXPECT_DOUBLE_EQ(fit.width, 595.28);
  EXPECT_NEAR(fit.height, 792 * 595.28 / 612, 1e-9);
  EXPECT_NEAR(fit.y, (841.89 - fit.height) / 2, 1e-9);
  // A landscape page on a portrait area is fitted to the width, smaller.
  fit = PlaceOnSheet(kLetterLandscape, kA4, PrintScaling::kFit);
  EXPECT_DOUBLE_EQ(fit.width, 595.28);
  EXPECT_NEAR(fit.height / fit.width, 612.0 / 792, 1e-12);
  // A small page grows to fill the area.
  fit = PlaceOnSheet({100, 100}, {500, 800}, PrintScaling::kFit);
  EXPECT_EQ(fit, (PrintPlacement{.x = 0, .y = 150, .width = 500, .height = 500}));

  // Actual size: 1:1 and centred, reaching beyond an area that is too small.
  EXPECT_EQ(PlaceOnSheet({100, 200}, {500, 800}, PrintScaling::kActualSize),
            (PrintPlacement{.x = 200, .y = 300, .width = 100, .height = 200}));
  PrintPlacement large = PlaceOnSheet(kA4, kLetter, PrintScaling::kActualSize);
  EXPECT_NEAR(large.x, (612 - 595.28) / 2, 1e-9);
  EXPECT_NEAR(large.y, (792 - 841.89) / 2, 1e-9);
  EXPECT_DOUBLE_EQ(large.height, 841.89);
}

TEST(PrintLayoutTest, AutoRotationLaysTheSheetTheWayThePageRuns) {
  struct Case {
    PrintBox page, paper;
    std::optional<bool> landscape;
  } cases[] = {
      {kLetter, kA4, false},           {kLetterLandscape, kA4, true},
      {kA4, kLetterLandscape, true},   {kLetterLandscape, kLetterLandscape, false},
      {{500, 500}, kA4, std::nullopt}, {kLetter, {600, 600}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WantsLandscapeSheet(c.page, c.paper), c.landscape)
        << c.page.width << "x" << c.page.height << " on " << c.paper.width << "x" << c.paper.height;
  }
}

TEST(PrintLayoutTest, PixelsFollowThePrinterButNeverBelow300DpiNorAbove100MegaBytes) {
  // A file's 72 dpi and a printer's 300 both draw a Letter-wide page 2550 pixels wide.
  EXPECT_EQ(PrintPixelWidth(kLetter, 72), 2550u);
  EXPECT_EQ(PrintPixelWidth(kLetter, 300), 2550u);
  EXPECT_EQ(PrintPixelWidth(kLetter, 360), 3060u);
  // At 600 dpi a Letter page would take 5100 × 6600 × 4 bytes; it is lowered to fit the bound,
  // and not far below it.
  for (PrintBox page : {kLetter, kA4, kLetterLandscape, PrintBox{2000, 3000}, PrintBox{30, 9000}}) {
    const uint32_t width = PrintPixelWidth(page, 1200);
    const double height = std::round(width * page.height / page.width);
    const double bytes = 4.0 * width * height;
    EXPECT_LE(bytes, static_cast<double>(kMostPrintBitmapBytes)) << page.width;
    EXPECT_GE(bytes, 0.98 * static_cast<double>(kMostPrintBitmapBytes)) << page.width;
  }
  EXPECT_EQ(PrintPixelWidth({0, 792}, 300), 1u);
  EXPECT_EQ(PrintPixelWidth({0.01, 792}, 300), 1u);
}

}  // namespace
}  // namespace pellam
