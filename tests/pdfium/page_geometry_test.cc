#include "src/pdfium/page_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <ranges>
#include <string_view>

#include "src/pdfium/channel.h"
#include "src/pdfium/document.h"
#include "src/pdfium/page_requests.h"
#include "tests/support/real_engine.h"

namespace pellam {
namespace {

using testing::FixtureDoc;
using testing::FixturePage;
using testing::FixtureRect;
using testing::RealEngine;

// An upright 600 x 800 page box at the origin, turned `turns` quarters clockwise.
PageGeometry Portrait(int turns) {
  bool sideways = turns % 2 != 0;
  return PageGeometry(FpdfRectF{.left = 0, .top = 800, .right = 600, .bottom = 0}, turns,
                      sideways ? 800 : 600, sideways ? 600 : 800);
}

TEST(PageGeometryTest, UnturnedPageKeepsTheSinglePrecisionArithmetic) {
  const PageGeometry page = Portrait(0);
  // The top-left quarter, in page coordinates with y upwards.
  HitRect quarter = page.ToFractions(0, 800, 300, 400);
  EXPECT_EQ(quarter.x, 0.0f);
  EXPECT_EQ(quarter.y, 0.0f);
  EXPECT_EQ(quarter.w, 0.5f);
  EXPECT_EQ(quarter.h, 0.5f);
  // Edges given in the other order, and a rectangle reaching outside the page: not clamped.
  EXPECT_EQ(page.ToFractions(300, 400, 0, 800).w, 0.5f);
  HitRect outside = page.ToFractions(-60, 880, 660, 760);
  EXPECT_EQ(outside.x, -0.1f);
  EXPECT_EQ(outside.y, -0.1f);
  EXPECT_EQ(outside.w, 1.2f);
  // Exactly the values of x / W, (H - top) / H in floats, for awkward numbers too.
  const float l = 72.37f, t = 719.91f, r = 101.5f, b = 707.7f;
  HitRect odd =
      PageGeometry(FpdfRectF{0, 841.89f, 595.28f, 0}, 0, 595.28f, 841.89f).ToFractions(l, t, r, b);
  EXPECT_EQ(odd.x, l / 595.28f);
  EXPECT_EQ(odd.y, (841.89f - t) / 841.89f);
  EXPECT_EQ(odd.w, (r - l) / 595.28f);
  EXPECT_EQ(odd.h, (t - b) / 841.89f);
}

TEST(PageGeometryTest, TurnedPagesCarryRectanglesAlong) {
  // A strip along the top of the upright page's left half: x 0..300, y 700..800.
  const struct {
    int turns;
    HitRect expected;
  } kCases[] = {
      {0, {0, 0, 0.5f, 0.125f}},
      {1, {0.875f, 0, 0.125f, 0.5f}},  // the top edge is now on the right
      {2, {0.5f, 0.875f, 0.5f, 0.125f}},
      {3, {0, 0.5f, 0.125f, 0.5f}},   // the top edge is now on the left
      {-1, {0, 0.5f, 0.125f, 0.5f}},  // the same as three quarters
  };
  for (const auto& c : kCases) {
    HitRect r = Portrait(c.turns).ToFractions(0, 800, 300, 700);
    EXPECT_EQ(r.x, c.expected.x) << c.turns;
    EXPECT_EQ(r.y, c.expected.y) << c.turns;
    EXPECT_EQ(r.w, c.expected.w) << c.turns;
    EXPECT_EQ(r.h, c.expected.h) << c.turns;
  }
}

TEST(PageGeometryTest, PointsAndDirectionsTurnWithThePage) {
  // Where the upright page's top-left corner lands, and where "up" points.
  const struct {
    int turns;
    DisplayPoint corner, up;
  } kCases[] = {
      {0, {0, 0}, {0, -1}},
      {1, {800, 0}, {1, 0}},
      {2, {600, 800}, {0, 1}},
      {3, {0, 600}, {-1, 0}},
  };
  for (const auto& c : kCases) {
    DisplayPoint corner = Portrait(c.turns).ToDisplay(0, 800);
    DisplayPoint up = Portrait(c.turns).TurnDirection(0, 1);
    EXPECT_EQ(corner.x, c.corner.x) << c.turns;
    EXPECT_EQ(corner.y, c.corner.y) << c.turns;
    EXPECT_EQ(up.x, c.up.x) << c.turns;
    EXPECT_EQ(up.y, c.up.y) << c.turns;
  }
  // A box that does not start at the origin is measured from its own corner.
  PageGeometry cropped(FpdfRectF{.left = 100, .top = 700, .right = 500, .bottom = 50}, 0, 400, 650);
  HitRect r = cropped.ToFractions(100, 700, 300, 375);
  EXPECT_EQ(r.x, 0.0f);
  EXPECT_EQ(r.y, 0.0f);
  EXPECT_EQ(r.w, 0.5f);
  EXPECT_EQ(r.h, 0.5f);
}

// A box in displayed pixels.
struct PixelBox {
  double left, top, right, bottom;
};

// The bounding box of the dark pixels of a rendered page; nullopt when there are none.
std::optional<PixelBox> InkBox(const RenderedPage& page) {
  std::optional<PixelBox> ink;
  for (uint32_t y = 0; y < page.height; ++y) {
    for (uint32_t x = 0; x < page.width; ++x) {
      if (page.rgba[y * page.stride + x * 4] >= 128)
        continue;
      if (!ink)
        ink = PixelBox{double(x), double(y), x + 1.0, y + 1.0};
      ink->left = std::min(ink->left, double(x)), ink->right = std::max(ink->right, x + 1.0);
      ink->top = std::min(ink->top, double(y)), ink->bottom = std::max(ink->bottom, y + 1.0);
    }
  }
  return ink;
}

// `box` covers the ink, and reaches past it by no more than `slack` pixels on any side.
void ExpectOverInk(const PixelBox& box,
                   const PixelBox& ink,
                   double slack,
                   const std::string& what) {
  constexpr double kEdge = 1.5;  // anti-aliased glyph edges
  EXPECT_LE(box.left, ink.left + kEdge) << what;
  EXPECT_LE(box.top, ink.top + kEdge) << what;
  EXPECT_GE(box.right, ink.right - kEdge) << what;
  EXPECT_GE(box.bottom, ink.bottom - kEdge) << what;
  EXPECT_GE(box.left, ink.left - slack) << what;
  EXPECT_GE(box.top, ink.top - slack) << what;
  EXPECT_LE(box.right, ink.right + slack) << what;
  EXPECT_LE(box.bottom, ink.bottom + slack) << what;
}

// The axis-aligned box a run covers on the displayed page, in pixels of a W x H rendering.
PixelBox RunBox(const TextRun& run, double W, double H) {
  const double a = run.angle * std::numbers::pi / 180;
  const double ux = std::cos(a), uy = std::sin(a);
  const double length = run.w * W, height = run.h * H;
  const double x0 = run.x * W, y0 = run.y * H;
  const double xs[] = {x0, x0 + length * ux, x0 - height * uy, x0 + length * ux - height * uy};
  const double ys[] = {y0, y0 + length * uy, y0 + height * ux, y0 + length * uy + height * ux};
  return {*std::ranges::min_element(xs), *std::ranges::min_element(ys),
          *std::ranges::max_element(xs), *std::ranges::max_element(ys)};
}

// Search boxes and text runs sit on the word's glyphs however the page is turned or cropped.
TEST(PageGeometryTest, BoxesLieOverTheRenderedGlyphs) {
  const std::vector<std::string> kLines = {"", "", "        fox"};
  const FixtureRect kCrop{40, 100, 500, 700};
  const struct {
    FixturePage page;
    int32_t angle;  // the text's direction on the displayed page
  } kCases[] = {
      {{.lines = kLines}, 0},
      {{.lines = kLines, .rotate = 90}, 90},
      {{.lines = kLines, .rotate = 180}, 180},
      {{.lines = kLines, .rotate = 270}, 270},
      {{.lines = kLines, .rotate = -90}, 270},
      {{.lines = kLines, .crop_box = kCrop}, 0},
      {{.lines = kLines, .rotate = 90, .crop_box = kCrop}, 90},
  };
  FixtureDoc doc;
  for (const auto& c : kCases)
    doc.pages.push_back(c.page);
  testing::TempDir dir;
  const std::string path = dir.Write("turned.pdf", doc);
  const DocumentId id = testing::NextTestDocumentId();
  auto info = RoundTrip(RealEngine(), OpenRequest{.path = path, .id = id});
  ASSERT_TRUE(info) << info.error();
  auto hits = RoundTrip(RealEngine(), SearchRequest{.id = id, .query = "fox", .count = 100});
  ASSERT_TRUE(hits) << hits.error();
  ASSERT_EQ(hits->size(), std::size(kCases));

  for (uint64_t p = 0; p < std::size(kCases); ++p) {
    const std::string what = "page " + std::to_string(p);
    // One pixel per point.
    const double W = info->pages[p].width, H = info->pages[p].height;
    std::optional<RenderedPage> rendered;
    testing::RunOnEngineWorker([&] {
      if (auto open = OpenDocument::Open(path))
        rendered = RenderPage(**open, p, static_cast<uint32_t>(W)).value();
    });
    ASSERT_TRUE(rendered) << what;
    std::optional<PixelBox> ink = InkBox(*rendered);
    ASSERT_TRUE(ink) << what;

    const SearchHit& hit = (*hits)[p];
    EXPECT_EQ(hit.page, p);
    ASSERT_EQ(hit.rects.size(), 1u) << what;
    const HitRect& r = hit.rects[0];
    ExpectOverInk({r.x * W, r.y * H, (r.x + r.w) * W, (r.y + r.h) * H}, *ink, 6, "hit on " + what);

    auto layout = RoundTrip(RealEngine(), TextLayoutRequest{.id = id, .page = p});
    ASSERT_TRUE(layout) << layout.error();
    ASSERT_EQ(layout->runs.size(), 1u) << what;
    const TextRun& run = layout->runs[0];
    EXPECT_EQ(run.text, "fox") << what;
    EXPECT_EQ(run.angle, kCases[p].angle) << what;
    // The run has the font's full height, above and below the glyphs of "fox".
    ExpectOverInk(RunBox(run, W, H), *ink, 6, "run on " + what);
  }
  PostClose(RealEngine(), id);
}

// The plain text is what the page shows: all of a turned page, none of what a crop box hides.
TEST(PageGeometryTest, PageTextIsTheTextOfTheDisplayedPage) {
  std::vector<std::string> lines(40);
  lines.front() = "top words";  // near the top of the page, y about 708
  lines.back() = "low words";   // y about 162
  const FixtureRect kTopHalf{0, 396, 612, 792};
  using Lines = std::vector<std::string>;
  const struct {
    FixturePage page;
    Lines lines;  // in any order
  } kCases[] = {
      {{.lines = lines}, {"low words", "top words"}},
      {{.lines = lines, .rotate = 90}, {"low words", "top words"}},
      {{.lines = lines, .rotate = 180}, {"low words", "top words"}},
      {{.lines = lines, .rotate = 270}, {"low words", "top words"}},
      {{.lines = lines, .crop_box = kTopHalf}, {"top words"}},
      {{.lines = lines, .rotate = 90, .crop_box = kTopHalf}, {"top words"}},
      {{.lines = lines, .crop_box = FixtureRect{0, 0, 612, 396}}, {"low words"}},
  };
  FixtureDoc doc;
  for (const auto& c : kCases)
    doc.pages.push_back(c.page);
  testing::TempDir dir;
  const std::string path = dir.Write("turned.pdf", doc);
  const DocumentId id = testing::NextTestDocumentId();
  ASSERT_TRUE(RoundTrip(RealEngine(), OpenRequest{.path = path, .id = id}));
  for (uint64_t p = 0; p < std::size(kCases); ++p) {
    auto text = RoundTrip(RealEngine(), PageTextRequest{.id = id, .page = p});
    ASSERT_TRUE(text) << text.error();
    Lines read;
    for (auto line : std::views::split(*text, std::string_view("\r\n")))
      read.emplace_back(line.begin(), line.end());
    std::ranges::sort(read);
    EXPECT_EQ(read, kCases[p].lines) << "page " << p;
  }
  PostClose(RealEngine(), id);
}

}  // namespace
}  // namespace pellam
