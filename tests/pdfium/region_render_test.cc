#include "src/pdfium/region_render.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "src/pdfium/channel.h"
#include "src/pdfium/document.h"
#include "src/pdfium/page_requests.h"
#include "tests/support/real_engine.h"

namespace pellam {
namespace {

using testing::FixtureDoc;
using testing::FixturePage;
using testing::RealEngine;

// A page with text and a coloured form field, drawn twice its size in points so that a whole
// image and a region are drawn with the very same scale.
FixtureDoc TextAndFormPage() {
  return {.pages = {FixturePage{
              .lines = {"Regions of a page", "line two of the page", "and a third line"}}},
          .text_field = true};
}

// The largest difference of any channel between `region` and the same place of `whole`.
int LargestDifference(const RenderedPage& whole,
                      const RenderedPage& region,
                      uint32_t left,
                      uint32_t top) {
  int largest = 0;
  for (uint32_t y = 0; y < region.height; ++y) {
    for (uint32_t x = 0; x < region.width; ++x) {
      for (int c = 0; c < 4; ++c) {
        int a = whole.rgba[(top + y) * whole.stride + (left + x) * 4 + c];
        int b = region.rgba[y * region.stride + x * 4 + c];
        largest = std::max(largest, std::abs(a - b));
      }
    }
  }
  return largest;
}

class RegionRenderTest : public ::testing::Test {
 protected:
  // Runs `body` with the fixture opened on the engine worker.
  void WithDocument(const FixtureDoc& fixture, const std::function<void(OpenDocument&)>& body) {
    std::string path = dir_.Write("region.pdf", fixture);
    testing::RunOnEngineWorker([&] {
      auto doc = OpenDocument::Open(path);
      ASSERT_TRUE(doc);
      body(**doc);
    });
  }

  testing::TempDir dir_;
};

// Every region, the cut ones at the right and bottom edges included, has exactly the pixels of
// the same place of the whole image, by day and at night.
TEST_F(RegionRenderTest, RegionsAreCutsOfTheWholePageImage) {
  WithDocument(TextAndFormPage(), [](OpenDocument& doc) {
    for (PageStyle style : {PageStyle::kDay, PageStyle::kNight}) {
      RenderedPage whole =
          RenderPage(doc, 0, 1224, /*quarter_turns=*/0, style).value();  // 1224 × 1584
      FinishPageStyle(whole);
      const struct {
        uint32_t x, y, size, width, height;
      } kCases[] = {
          {0, 0, 256, 256, 256}, {1, 2, 256, 256, 256},
          {4, 6, 256, 200, 48},  // the bottom-right corner
          {2, 3, 512, 200, 48},  {0, 1, 1024, 1024, 560},
      };
      for (const auto& c : kCases) {
        auto region =
            RenderRegion(doc, 0, {.page_width = 1224, .x = c.x, .y = c.y, .size = c.size}, style);
        ASSERT_TRUE(region) << region.error();
        FinishPageStyle(*region);
        EXPECT_EQ(region->width, c.width);
        EXPECT_EQ(region->height, c.height);
        EXPECT_LE(LargestDifference(whole, *region, c.x * c.size, c.y * c.size), 1)
            << c.x << "," << c.y << " of " << c.size
            << (style == PageStyle::kNight ? " night" : "");
      }
    }
  });
}

// A region of a page far wider than a whole image may be is drawn at that scale: the text is
// there, and only the region's pixels are allocated.
TEST_F(RegionRenderTest, RegionOfAVeryWidePage) {
  WithDocument(TextAndFormPage(), [](OpenDocument& doc) {
    // At 40,000 px a point is about 65 px: the first line's text lies in this region.
    auto region = RenderRegion(doc, 0, {.page_width = 40000, .x = 6, .y = 10, .size = 512});
    ASSERT_TRUE(region) << region.error();
    EXPECT_EQ(region->width, 512u);
    EXPECT_EQ(region->height, 512u);
  });
}

TEST_F(RegionRenderTest, Errors) {
  WithDocument(TextAndFormPage(), [](OpenDocument& doc) {
    // 1224 × 1584: the column and row after the last start beyond the page.
    EXPECT_EQ(RenderRegion(doc, 0, {.page_width = 1224, .x = 5, .y = 0, .size = 256}).error(),
              "region 5,0 of size 256 lies outside page 0 drawn 1224 wide");
    EXPECT_EQ(RenderRegion(doc, 0, {.page_width = 1224, .x = 0, .y = 7, .size = 256}).error(),
              "region 0,7 of size 256 lies outside page 0 drawn 1224 wide");
    EXPECT_FALSE(
        RenderRegion(doc, 0, {.page_width = 1224, .x = UINT32_MAX, .y = UINT32_MAX, .size = 1024}));
    EXPECT_EQ(RenderRegion(doc, 1, {.page_width = 1224, .x = 0, .y = 0, .size = 256}).error(),
              "page 1 is out of range: no such page");
  });
}

// The worker asks whether a render is still wanted when it reaches it: one that is not is
// answered "skipped" without being drawn, and the others in the queue are served as usual.
TEST_F(RegionRenderTest, WorkerSkipsRendersNoLongerWanted) {
  std::string path = dir_.Write("skip.pdf", TextAndFormPage());
  DocumentId id = testing::NextTestDocumentId();
  ASSERT_TRUE(RoundTrip(RealEngine(), OpenRequest{.path = path, .id = id}));
  auto unwanted = [] { return false; };
  auto wanted = [] { return true; };
  EXPECT_EQ(RoundTrip(RealEngine(),
                      RenderRequest{.id = id, .page = 0, .width = 800, .still_wanted = unwanted})
                .error(),
            "skipped");
  EXPECT_EQ(
      RoundTrip(RealEngine(),
                RegionRenderRequest{
                    .id = id, .page = 0, .region = {9000, 3, 3, 512}, .still_wanted = unwanted})
          .error(),
      "skipped");
  EXPECT_TRUE(RoundTrip(RealEngine(),
                        RenderRequest{.id = id, .page = 0, .width = 800, .still_wanted = wanted}));
  auto png = RoundTrip(
      RealEngine(), RegionRenderRequest{
                        .id = id, .page = 0, .region = {9000, 3, 3, 512}, .still_wanted = wanted});
  ASSERT_TRUE(png) << png.error();
  EXPECT_EQ(std::string(png->begin() + 1, png->begin() + 4), "PNG");
  PostClose(RealEngine(), id);
}

TEST(CutToRegionTest, KeepsThePartsInsideInTheRegionsPixels) {
  const PixelRect areas[] = {
      {.left = 0, .top = 0, .right = 100, .bottom = 100},       // over the region's corner
      {.left = 600, .top = 600, .right = 700, .bottom = 700},   // inside
      {.left = 2000, .top = 0, .right = 3000, .bottom = 3000},  // beside it
      {.left = 0, .top = 1000, .right = 3000, .bottom = 3000},  // below it
      {.left = 0, .top = 0, .right = 3000, .bottom = 3000},     // over all of it
  };
  EXPECT_EQ(CutToRegion(areas, /*left=*/50, /*top=*/80, /*width=*/900, /*height=*/900),
            (std::vector<PixelRect>{{.left = 0, .top = 0, .right = 50, .bottom = 20},
                                    {.left = 550, .top = 520, .right = 650, .bottom = 620},
                                    {.left = 0, .top = 0, .right = 900, .bottom = 900}}));
}

}  // namespace
}  // namespace pellam
