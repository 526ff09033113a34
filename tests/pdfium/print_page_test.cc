/*
 * Checks that a print request through the real engine returns a bitmap with width, height and
 * stride rather than an encoded image, drawn with form values in B, G, R byte order at the asked
 * width. It also checks that the document info request describes an open document again, and that
 * print errors read exactly like render errors. Open writes a fixture PDF and opens it under a
 * fresh id, so each test calls it before any request; TearDown posts the close for that id.
 */
#include <gtest/gtest.h>

#include "src/pdfium/channel.h"
#include "tests/support/real_engine.h"

namespace pellam {
namespace {

using testing::FixtureDoc;
using testing::FixturePage;
using testing::RealEngine;

class PrintPageTest : public ::testing::Test {
 protected:
  void Open(const FixtureDoc& doc) {
    path_ = dir_.Write("p.pdf", doc);
    id_ = testing::NextTestDocumentId();
    ASSERT_TRUE(RoundTrip(RealEngine(), OpenRequest{.path = path_, .id = id_}));
  }
  void TearDown() override { PostClose(RealEngine(), id_); }

  Result<RenderedPage> Print(uint64_t page, uint32_t width) {
    return RoundTrip(RealEngine(), PrintPageRequest{.id = id_, .page = page, .width = width});
  }

  testing::TempDir dir_;
  std::string path_;
  DocumentId id_ = 0;
};

// What a print draws is the page with its form values, its pixels B, G, R as cairo lays them
// out, at the width asked for.
TEST_F(PrintPageTest, APageIsDrawnWithItsFormValuesInCairosByteOrder) {
  Open({.pages = {FixturePage{.lines = {"Printed"}}, FixturePage{.width = 792, .height = 612}},
        .text_field = true});
  auto printed = Print(0, 1224);  // two pixels a point
  ASSERT_TRUE(printed) << printed.error();
  EXPECT_EQ(printed->width, 1224u);
  EXPECT_EQ(printed->height, 1584u);
  EXPECT_EQ(printed->stride, 1224u * 4);
  const auto& rect = testing::kTextFieldRect;
  const uint32_t x = static_cast<uint32_t>(rect.left + 4) * 2;
  // The sampled point is 4 points inside the field's top-left corner. PDF y grows upward, so the
  // row is the 792-point page height minus the field's top plus 4, and both x and y are doubled
  // for two pixels a point.
  const uint32_t y = static_cast<uint32_t>(792 - rect.top + 4) * 2;
  const uint8_t* pixel = &printed->rgba[y * printed->stride + x * 4];
  // The bitmap holds B, G, R while kTextFieldFill lists R, G, B, so each byte is compared with the
  // mirrored component.
  EXPECT_EQ(pixel[0], testing::kTextFieldFill[2]);
  EXPECT_EQ(pixel[1], testing::kTextFieldFill[1]);
  EXPECT_EQ(pixel[2], testing::kTextFieldFill[0]);
  EXPECT_FALSE(printed->night_kept);

  auto landscape = Print(1, 300);
  ASSERT_TRUE(landscape) << landscape.error();
  EXPECT_EQ(landscape->height, 232u);  // 300 × 612 / 792, rounded
}

TEST_F(PrintPageTest, TheDocumentIsDescribedAgainAndErrorsReadAsForRenders) {
  Open({.pages = {FixturePage{}, FixturePage{.width = 595.28f, .height = 841.89f}}});
  auto info = RoundTrip(RealEngine(), DocumentInfoRequest{.id = id_});
  ASSERT_TRUE(info) << info.error();
  EXPECT_EQ(info->id, id_);
  EXPECT_EQ(info->path, path_);
  ASSERT_EQ(info->pages.size(), 2u);
  EXPECT_FLOAT_EQ(info->pages[1].width, 595.28f);

  // Page 2 of a two-page document is out of range, and a print must report it in the very words a
  // render uses.
  EXPECT_EQ(Print(2, 100).error(),
            RoundTrip(RealEngine(), RenderRequest{.id = id_, .page = 2, .width = 100}).error());
  EXPECT_TRUE(Print(2, 100).error().starts_with("page 2 is out of range: "));
  PostClose(RealEngine(), id_);
  const std::string not_open = "document " + std::to_string(id_) + " is not open";
  EXPECT_EQ(Print(0, 100).error(), not_open);
  EXPECT_EQ(RoundTrip(RealEngine(), DocumentInfoRequest{.id = id_}).error(), not_open);
}

}  // namespace
}  // namespace pellam
