#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "src/pdfium/channel.h"
#include "src/pdfium/document.h"
#include "src/pdfium/night_colours.h"
#include "src/pdfium/page_requests.h"
#include "tests/support/real_engine.h"

namespace pellam {
namespace {

using testing::FixtureDoc;
using testing::FixtureForm;
using testing::FixtureImage;
using testing::FixturePage;
using testing::RealEngine;

using Rgb = std::array<int, 3>;

// One pixel through DrawNightColours.
Rgb NightOf(Rgb day) {
  uint8_t pixel[4] = {static_cast<uint8_t>(day[0]), static_cast<uint8_t>(day[1]),
                      static_cast<uint8_t>(day[2]), 200};
  DrawNightColours(pixel, 1, 1, 4, {});
  EXPECT_EQ(pixel[3], 200) << "alpha";
  return {pixel[0], pixel[1], pixel[2]};
}

TEST(NightColoursTest, TurnsLightnessOverAndKeepsHue) {
  // Greys are turned over and pressed between the paper and ink levels.
  EXPECT_EQ(NightOf({255, 255, 255}), (Rgb{kNightPaperLevel, kNightPaperLevel, kNightPaperLevel}));
  EXPECT_EQ(NightOf({0, 0, 0}), (Rgb{kNightInkLevel, kNightInkLevel, kNightInkLevel}));
  EXPECT_EQ(NightOf({128, 128, 128}), (Rgb{127, 127, 127}));

  // Colours keep which channel leads; dark ones come out light and light ones dark.
  const struct {
    Rgb day;
    bool lighter;
  } kCases[] = {
      {{255, 0, 0}, true},    {{0, 128, 0}, true},      {{0, 0, 255}, true},
      {{30, 60, 140}, true},  {{255, 220, 180}, false}, {{180, 255, 200}, false},
      {{200, 40, 160}, true},
  };
  auto luma = [](Rgb c) { return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2]; };
  for (const auto& c : kCases) {
    const Rgb night = NightOf(c.day);
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        if (c.day[i] > c.day[j] + 20) {
          EXPECT_GT(night[i], night[j]) << c.day[0] << "," << c.day[1] << "," << c.day[2];
        }
      }
    }
    EXPECT_EQ(luma(night) > luma(c.day), c.lighter) << c.day[0] << "," << c.day[1];
  }
  EXPECT_EQ(NightOf({255, 0, 0}), (Rgb{238, 144, 144}));
}

TEST(NightColoursTest, LeavesTheKeptRectanglesAlone) {
  // A 6 × 4 white image; two overlapping rectangles and one reaching beyond the image.
  constexpr uint32_t kWidth = 6, kHeight = 4, kStride = kWidth * 4 + 8;  // padded rows
  std::vector<uint8_t> image(kStride * kHeight, 255);
  const PixelRect kept[] = {{1, 0, 3, 2}, {2, 1, 4, 3}, {5, 3, 99, 99}, {4, 0, 4, 4}};
  DrawNightColours(image.data(), kWidth, kHeight, kStride, kept);
  const char* kExpected[] = {
      "-kk---",
      "-kkk--",
      "--kk--",
      "-----k",
  };
  for (uint32_t y = 0; y < kHeight; ++y) {
    std::string row;
    for (uint32_t x = 0; x < kWidth; ++x)
      row += image[y * kStride + x * 4] == 255 ? 'k' : '-';
    EXPECT_EQ(row, kExpected[y]) << "row " << y;
    // The row's padding is not part of the image.
    EXPECT_EQ(image[y * kStride + kWidth * 4], 255);
  }

  EXPECT_DOUBLE_EQ(CoveredShare(kept, kWidth, kHeight), 8.0 / 24);
  EXPECT_DOUBLE_EQ(CoveredShare({}, kWidth, kHeight), 0);
  const PixelRect whole[] = {{0, 0, 6, 4}, {0, 0, 100, 100}};
  EXPECT_DOUBLE_EQ(CoveredShare(whole, kWidth, kHeight), 1);
  EXPECT_DOUBLE_EQ(CoveredShare(whole, 0, 0), 0);
}

// A colour gradient, as a stand-in for a photograph.
FixtureImage Gradient(int width, int height) {
  FixtureImage image{.width = width, .height = height};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      image.rgb += static_cast<char>(x * 255 / (width - 1));
      image.rgb += static_cast<char>(y * 255 / (height - 1));
      image.rgb += static_cast<char>(96);
    }
  }
  return image;
}

// White with a black band across the middle, as a stand-in for a scanned page.
FixtureImage Scan() {
  FixtureImage image{.width = 16, .height = 16};
  for (int y = 0; y < 16; ++y)
    image.rgb += std::string(16 * 3, static_cast<char>(y >= 6 && y < 10 ? 0 : 255));
  return image;
}

struct Pixels {
  std::vector<uint8_t> rgba;
  uint32_t width = 0, height = 0;
  size_t stride = 0;
  Rgb At(uint32_t x, uint32_t y) const {
    const uint8_t* p = &rgba[y * stride + x * 4];
    return {p[0], p[1], p[2]};
  }
};

class NightRenderTest : public ::testing::Test {
 protected:
  void Open(const FixtureDoc& doc) { path_ = dir_.Write("n.pdf", doc); }

  // The page as the engine service draws it in the given style, before encoding.
  Pixels Draw(uint64_t page, uint32_t width, PageStyle style, uint8_t quarter_turns = 0) {
    Pixels pixels;
    testing::RunOnEngineWorker([&] {
      auto doc = OpenDocument::Open(path_);
      ASSERT_TRUE(doc);
      auto rendered = RenderPage(**doc, page, width, quarter_turns, style);
      ASSERT_TRUE(rendered) << rendered.error();
      FinishPageStyle(*rendered);
      pixels.width = rendered->width;
      pixels.height = rendered->height;
      pixels.stride = rendered->stride;
      pixels.rgba.assign(rendered->rgba.get(),
                         rendered->rgba.get() + pixels.stride * pixels.height);
    });
    return pixels;
  }

  testing::TempDir dir_;
  std::string path_;
};

int MaxDifference(Rgb a, Rgb b) {
  int most = 0;
  for (int i = 0; i < 3; ++i)
    most = std::max(most, std::abs(a[i] - b[i]));
  return most;
}

// Black text, a photograph and a red line on white paper, drawn at one pixel per point.
TEST_F(NightRenderTest, TextTurnsLightPaperDarkPhotoStaysLineStaysRed) {
  Open({.pages = {FixturePage{.lines = {"Black text on white paper, MMMMMMMM"},
                              .drawing = "q 200 0 0 150 300 500 cm /Im0 Do Q\n"
                                         "q 1 0 0 RG 6 w 72 300 m 540 300 l S Q",
                              .images = {Gradient(64, 64)}}}});
  const Pixels day = Draw(0, 612, PageStyle::kDay);
  const Pixels night = Draw(0, 612, PageStyle::kNight);
  ASSERT_EQ(night.width, 612u);
  ASSERT_EQ(night.height, 792u);

  // Paper.
  for (auto [x, y] : {std::pair{20u, 20u}, {600u, 780u}, {150u, 400u}})
    EXPECT_LE(MaxDifference(night.At(x, y), {17, 17, 17}), 1) << x << "," << y;

  // Text: the first line's em box is rows 72 to 84 from x = 72.
  int ink = 0;
  for (uint32_t y = 72; y < 86; ++y) {
    for (uint32_t x = 72; x < 300; ++x) {
      if (day.At(x, y)[0] < 30) {
        ++ink;
        EXPECT_GT(night.At(x, y)[0], 200) << x << "," << y;
      }
    }
  }
  EXPECT_GT(ink, 20);

  // The photograph, page x 300..500 and y 500..650: rows 142..292.
  for (uint32_t y = 142; y < 292; ++y) {
    for (uint32_t x = 300; x < 500; ++x)
      ASSERT_LE(MaxDifference(night.At(x, y), day.At(x, y)), 2) << x << "," << y;
  }

  // The red line, 6 points wide around row 492: still red, and lighter.
  const Rgb line = night.At(300, 492);
  EXPECT_EQ(day.At(300, 492), (Rgb{255, 0, 0}));
  EXPECT_GT(line[0], line[1] + 60);
  EXPECT_GT(line[0], line[2] + 60);
  EXPECT_GT(line[1], 0);
}

// Turned by the view, the picture is kept where the turned image has it.
TEST_F(NightRenderTest, PicturesAreKeptOnTurnedImages) {
  Open({.pages = {FixturePage{.drawing = "q 200 0 0 150 300 500 cm /Im0 Do Q",
                              .images = {Gradient(64, 64)}}}});
  const struct {
    uint8_t turns;
    uint32_t width;
    PixelRect picture;  // where the photograph lies on the turned image
  } cases[] = {
      {0, 612, {300, 142, 500, 292}},
      {1, 792, {500, 300, 650, 500}},
      {2, 612, {112, 500, 312, 650}},
      {3, 792, {142, 112, 292, 312}},
  };
  for (const auto& c : cases) {
    const Pixels day = Draw(0, c.width, PageStyle::kDay, c.turns);
    const Pixels night = Draw(0, c.width, PageStyle::kNight, c.turns);
    ASSERT_EQ(night.width, c.width);
    for (uint32_t y = c.picture.top + 2; y + 2 < c.picture.bottom; y += 7) {
      for (uint32_t x = c.picture.left + 2; x + 2 < c.picture.right; x += 7)
        ASSERT_LE(MaxDifference(night.At(x, y), day.At(x, y)), 2)
            << "turns " << int{c.turns} << " at " << x << "," << y;
    }
    EXPECT_LE(MaxDifference(night.At(5, 5), {17, 17, 17}), 1) << "turns " << int{c.turns};
  }
}

// The pictures are found where the engine draws them: inside nested form XObjects, whose
// matrices apply, and on a turned page.
TEST_F(NightRenderTest, PicturesAreKeptWhereverTheyAreDrawn) {
  Open({.pages = {
            FixturePage{.drawing = "q 1 0 0 1 100 50 cm /Fm1 Do Q",
                        .images = {Gradient(32, 32)},
                        .forms = {FixtureForm{.content = "q 50 0 0 40 0 0 cm /Im0 Do Q",
                                              .matrix = "1 0 0 1 10 20"},
                                  FixtureForm{.content = "/Fm0 Do", .matrix = "2 0 0 2 0 0"}}},
            FixturePage{.drawing = "q 200 0 0 150 300 500 cm /Im0 Do Q",
                        .images = {Gradient(32, 32)},
                        .rotate = 90},
        }});
  const struct {
    uint64_t page;
    uint32_t width;
    PixelRect picture;
  } kCases[] = {
      // Image space [0,50]×[0,40], moved by (10, 20), doubled, moved by (100, 50): page
      // [120,220]×[90,170].
      {0, 612, {120, 792 - 170, 220, 792 - 90}},
      // Turned a quarter clockwise: page x becomes the row, page y the column.
      {1, 792, {500, 300, 650, 500}},
  };
  for (const auto& c : kCases) {
    const Pixels day = Draw(c.page, c.width, PageStyle::kDay);
    const Pixels night = Draw(c.page, c.width, PageStyle::kNight);
    const PixelRect& r = c.picture;
    for (uint32_t y = r.top; y < r.bottom; ++y) {
      for (uint32_t x = r.left; x < r.right; ++x)
        ASSERT_LE(MaxDifference(night.At(x, y), day.At(x, y)), 2)
            << c.page << ": " << x << "," << y;
    }
    // Just outside, the paper is dark.
    for (auto [x, y] : {std::pair{r.left - 3, r.top + 5},
                        {r.right + 2, r.top + 5},
                        {r.left + 5, r.top - 3},
                        {r.left + 5, r.bottom + 2}}) {
      EXPECT_LE(night.At(x, y)[0], 20) << c.page << ": " << x << "," << y;
    }
  }
}

// A scanned page is turned over whole, like the text around pictures.
TEST_F(NightRenderTest, PageMostlyCoveredByPicturesIsTurnedWhole) {
  Open({.pages = {FixturePage{.drawing = "q 612 0 0 594 0 0 cm /Im0 Do Q", .images = {Scan()}},
                  FixturePage{.drawing = "q 612 0 0 475 0 0 cm /Im0 Do Q", .images = {Scan()}}}});
  // Three quarters of the page: its white turns dark and its black band light.
  const Pixels scan = Draw(0, 612, PageStyle::kNight);
  EXPECT_LE(scan.At(300, 792 - 20)[0], 20);
  EXPECT_GE(scan.At(300, 792 - 297)[0], 230);
  // Three fifths: the picture stays as it is, the paper above it turns dark.
  const Pixels picture = Draw(1, 612, PageStyle::kNight);
  EXPECT_LE(MaxDifference(picture.At(300, 792 - 20), {255, 255, 255}), 2);
  EXPECT_LE(MaxDifference(picture.At(300, 792 - 237), {0, 0, 0}), 2);
  EXPECT_LE(picture.At(300, 100)[0], 20);
}

// The worker's night tile is the night drawing encoded; a page without colour stays grey.
TEST_F(NightRenderTest, NightTileIsTheNightDrawingEncoded) {
  Open({.pages = {FixturePage{.lines = {"Only text"}},
                  FixturePage{.drawing = "q 100 0 0 100 50 50 cm /Im0 Do Q",
                              .images = {Gradient(8, 8)}}}});
  const DocumentId id = testing::NextTestDocumentId();
  ASSERT_TRUE(RoundTrip(RealEngine(), OpenRequest{.path = path_, .id = id}));
  for (uint64_t page : {0, 1}) {
    auto tile =
        RoundTrip(RealEngine(), RenderRequest{.id = id, .page = page, .width = 300, .night = true});
    ASSERT_TRUE(tile) << tile.error();
    std::optional<PngBytes> expected;
    testing::RunOnEngineWorker([&] {
      auto doc = OpenDocument::Open(path_);
      auto rendered = RenderPage(**doc, page, 300, /*quarter_turns=*/0, PageStyle::kNight);
      FinishPageStyle(*rendered);
      expected = EncodeRenderedPage(*rendered, page).value();
    });
    EXPECT_EQ(*tile, expected) << "page " << page;
    // IHDR's colour type: 0 for grey, 6 for R, G, B, A.
    ASSERT_GT(tile->size(), 25u);
    EXPECT_EQ((*tile)[25], page == 0 ? 0 : 6) << "page " << page;
    auto day = RoundTrip(RealEngine(), RenderRequest{.id = id, .page = page, .width = 300});
    EXPECT_NE(*tile, day.value()) << "page " << page;
  }
  PostClose(RealEngine(), id);
}

}  // namespace
}  // namespace pellam
