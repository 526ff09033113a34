#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <optional>
#include <utility>

#include "src/pdfium/channel.h"
#include "src/pdfium/document.h"
#include "src/pdfium/page_requests.h"
#include "tests/support/real_engine.h"

namespace pellam {
namespace {

using testing::FixtureDoc;
using testing::FixturePage;
using testing::RealEngine;

uint32_t ReadBe32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

struct DecodedPng {
  std::vector<std::string> chunks;
  uint32_t width = 0, height = 0;
  uint8_t bit_depth = 0, colour_type = 0, interlace = 0;
  std::vector<uint8_t> raw;  // filter byte + row, per row
  // Bytes a pixel: 1 for grey (colour type 0), 4 for R, G, B, A (colour type 6).
  uint32_t Channels() const { return colour_type == 0 ? 1 : 4; }
  uint32_t RowBytes() const { return 1 + width * Channels(); }
  // Channel 0 to 2 (R, G, B) or 3 (A) of a pixel, whatever the colour type.
  uint8_t Pixel(uint32_t x, uint32_t y, int channel) const {
    if (colour_type == 0)
      return channel == 3 ? 255 : raw[y * RowBytes() + 1 + x];
    return raw[y * RowBytes() + 1 + x * 4 + channel];
  }
};

DecodedPng Decode(const PngBytes& png) {
  DecodedPng out;
  std::vector<uint8_t> idat;
  EXPECT_EQ(std::memcmp(png.data(), "\x89PNG\r\n\x1a\n", 8), 0);
  for (size_t at = 8; at + 12 <= png.size();) {
    uint32_t length = ReadBe32(&png[at]);
    std::string type(reinterpret_cast<const char*>(&png[at + 4]), 4);
    const uint8_t* data = &png[at + 8];
    out.chunks.push_back(type);
    if (type == "IHDR") {
      out.width = ReadBe32(data);
      out.height = ReadBe32(data + 4);
      out.bit_depth = data[8];
      out.colour_type = data[9];
      out.interlace = data[12];
    } else if (type == "IDAT") {
      idat.insert(idat.end(), data, data + length);
    }
    at += 12 + length;
  }
  uLongf size = out.RowBytes() * out.height;
  out.raw.resize(size);
  EXPECT_EQ(uncompress(out.raw.data(), &size, idat.data(), idat.size()), Z_OK);
  return out;
}

class RenderTest : public ::testing::Test {
 protected:
  void Open(const FixtureDoc& doc) {
    path_ = dir_.Write("r.pdf", doc);
    id_ = testing::NextTestDocumentId();
    auto info = RoundTrip(RealEngine(), OpenRequest{.path = path_, .id = id_});
    ASSERT_TRUE(info) << info.error();
    pages_ = info->pages;
  }
  void TearDown() override { PostClose(RealEngine(), id_); }

  Result<PngBytes> Render(uint64_t page,
                          uint32_t width,
                          std::optional<DocumentId> id = {},
                          uint8_t quarter_turns = 0) {
    return RoundTrip(
        RealEngine(),
        RenderRequest{
            .id = id.value_or(id_), .page = page, .width = width, .quarter_turns = quarter_turns});
  }

  testing::TempDir dir_;
  std::string path_;
  DocumentId id_ = 0;
  std::vector<PageSize> pages_;
};

TEST_F(RenderTest, ImageIsExactlyAsWideAsAskedWithThePagesAspect) {
  Open({.pages = {FixturePage{.lines = {"Letter"}},
                  FixturePage{.width = 595.28f, .height = 841.89f}, FixturePage{.rotate = 90}}});
  const struct {
    uint64_t page;
    uint32_t width, expected_width, expected_height;
  } kCases[] = {
      {0, 800, 800, 1035},   {0, 16, 16, 21},    {0, 6000, 6000, 7765},
      {1, 1024, 1024, 1448}, {2, 792, 792, 612},
  };
  for (const auto& c : kCases) {
    auto png = Render(c.page, c.width);
    ASSERT_TRUE(png) << png.error();
    DecodedPng image = Decode(*png);
    EXPECT_EQ(image.width, c.expected_width) << c.page << "@" << c.width;
    EXPECT_EQ(image.height, c.expected_height) << c.page << "@" << c.width;
  }
  // A rotated page is measured as it is drawn.
  EXPECT_EQ(pages_[2].width, 792.0f);
  EXPECT_EQ(pages_[2].height, 612.0f);
}

// The centre of the dark pixels, as fractions of the image's width and height.
std::pair<double, double> InkCentre(const DecodedPng& image) {
  double sx = 0, sy = 0, n = 0;
  for (uint32_t y = 0; y < image.height; ++y) {
    for (uint32_t x = 0; x < image.width; ++x) {
      if (image.Pixel(x, y, 0) < 128) {
        sx += x;
        sy += y;
        ++n;
      }
    }
  }
  return n == 0 ? std::pair{-1.0, -1.0} : std::pair{sx / n / image.width, sy / n / image.height};
}

// A turned view is drawn by the engine at the asked width: the text at the top left of the
// upright page lands at the top right after a quarter turn clockwise, and so on round. The turn
// adds to the page's own /Rotate.
TEST_F(RenderTest, TurnedImagesAreDrawnTurnedAtTheAskedWidth) {
  Open({.pages = {FixturePage{.lines = {"WWWWWWWWWW"}},
                  FixturePage{.lines = {"WWWWWWWWWW"}, .rotate = 90}}});
  const struct {
    uint64_t page;
    uint8_t turns;
    uint32_t width, height;
    bool right, bottom;  // where the ink is
  } kCases[] = {
      {0, 0, 612, 792, false, false},
      {0, 1, 792, 612, true, false},
      {0, 2, 612, 792, true, true},
      {0, 3, 792, 612, false, true},
      // Its own quarter turn and one more: upside down.
      {1, 1, 612, 792, true, true},
  };
  for (const auto& c : kCases) {
    auto png = Render(c.page, c.width, {}, c.turns);
    ASSERT_TRUE(png) << png.error();
    DecodedPng image = Decode(*png);
    EXPECT_EQ(image.width, c.width) << c.page << " turned " << int{c.turns};
    EXPECT_EQ(image.height, c.height) << c.page << " turned " << int{c.turns};
    auto [x, y] = InkCentre(image);
    EXPECT_EQ(x > 0.5, c.right) << c.page << " turned " << int{c.turns} << ": " << x;
    EXPECT_EQ(y > 0.5, c.bottom) << c.page << " turned " << int{c.turns} << ": " << y;
  }
}

// A page without colour is sent as 8-bit grey, with the very levels the engine drew.
TEST_F(RenderTest, TextPageIsAGreyPngOfTheRenderedLevels) {
  Open({.pages = {FixturePage{.lines = {"Some black text on white"}}}});
  auto png = Render(0, 300);
  ASSERT_TRUE(png) << png.error();
  DecodedPng image = Decode(*png);
  ASSERT_GE(image.chunks.size(), 3u);
  EXPECT_EQ(image.chunks.front(), "IHDR");
  EXPECT_EQ(image.chunks.back(), "IEND");
  for (size_t i = 1; i + 1 < image.chunks.size(); ++i)
    EXPECT_EQ(image.chunks[i], "IDAT");
  EXPECT_EQ(image.bit_depth, 8);
  EXPECT_EQ(image.colour_type, 0);
  EXPECT_EQ(image.interlace, 0);

  std::optional<RenderedPage> rendered;
  testing::RunOnEngineWorker([&] {
    if (auto doc = OpenDocument::Open(path_); doc)
      rendered = RenderPage(**doc, 0, 300).value();
  });
  ASSERT_TRUE(rendered);
  ASSERT_EQ(image.width, rendered->width);
  ASSERT_EQ(image.height, rendered->height);
  bool any_dark = false;
  for (uint32_t y = 0; y < image.height; ++y) {
    EXPECT_EQ(image.raw[y * image.RowBytes()], 0) << "filter of row " << y;
    for (uint32_t x = 0; x < image.width; ++x) {
      const uint8_t* drawn = &rendered->rgba[y * rendered->stride + x * 4];
      ASSERT_EQ(image.Pixel(x, y, 0), drawn[0]) << x << "," << y;
      any_dark |= drawn[0] < 128;
    }
  }
  EXPECT_TRUE(any_dark);
  EXPECT_EQ(image.Pixel(0, 0, 0), 255);
}

TEST_F(RenderTest, FormFieldsAreDrawnInTheirOwnColours) {
  Open({.pages = {FixturePage{}}, .text_field = true});
  auto png = Render(0, 612);  // one pixel per point
  ASSERT_TRUE(png) << png.error();
  DecodedPng image = Decode(*png);
  // A page with colour keeps R, G, B, A, every pixel opaque.
  ASSERT_EQ(image.colour_type, 6);
  for (uint32_t y = 0; y < image.height; ++y) {
    for (uint32_t x = 0; x < image.width; ++x)
      ASSERT_EQ(image.Pixel(x, y, 3), 255) << x << "," << y;
  }
  const auto& rect = testing::kTextFieldRect;
  uint32_t x = static_cast<uint32_t>(rect.left + 4);
  uint32_t y = static_cast<uint32_t>(792 - rect.top + 4);
  for (int c = 0; c < 3; ++c)
    EXPECT_EQ(image.Pixel(x, y, c), testing::kTextFieldFill[c]) << "channel " << c;
}

// Recently used pages stay loaded between requests; what they draw must not change for it.
TEST_F(RenderTest, PagesKeptLoadedDrawAsFreshlyLoadedOnes) {
  std::vector<FixturePage> pages;
  for (int i = 0; i < 7; ++i)
    pages.push_back(FixturePage{.lines = {"Page " + std::to_string(i), "of kept pages"}});
  Open({.pages = pages, .text_field = true});  // the form is drawn on page 0
  // Page 0 at two widths, its text and a search read in between, then six other pages, so that
  // it is drawn once from the kept pages and once loaded again.
  std::vector<PngBytes> drawn;
  for (uint32_t width : {300, 500})
    drawn.push_back(Render(0, width).value());
  ASSERT_TRUE(RoundTrip(RealEngine(), PageTextRequest{.id = id_, .page = 0}));
  ASSERT_TRUE(RoundTrip(RealEngine(), SearchRequest{.id = id_, .query = "kept", .count = 7}));
  drawn.push_back(Render(0, 300).value());
  for (uint64_t page = 1; page < 7; ++page)
    ASSERT_TRUE(Render(page, 200));
  drawn.push_back(Render(0, 500).value());

  DocumentId fresh = testing::NextTestDocumentId();
  ASSERT_TRUE(RoundTrip(RealEngine(), OpenRequest{.path = path_, .id = fresh}));
  EXPECT_EQ(drawn[0], Render(0, 300, fresh).value());
  PostClose(RealEngine(), fresh);
  fresh = testing::NextTestDocumentId();
  ASSERT_TRUE(RoundTrip(RealEngine(), OpenRequest{.path = path_, .id = fresh}));
  EXPECT_EQ(drawn[1], Render(0, 500, fresh).value());
  PostClose(RealEngine(), fresh);
  EXPECT_EQ(drawn[2], drawn[0]);
  EXPECT_EQ(drawn[3], drawn[1]);
}

TEST_F(RenderTest, Errors) {
  // A sliver of a page: its bitmap at any width would be far too tall to allocate.
  Open({.pages = {FixturePage{.width = 0.01f, .height = 792}, FixturePage{}}});
  ASSERT_FALSE(Render(0, 800));
  EXPECT_EQ(Render(0, 800).error(), "failed to render page 0: the engine failed (unknown error)");
  EXPECT_EQ(Render(2, 800).error(), "page 2 is out of range: no such page");
  EXPECT_EQ(Render(~uint64_t{0}, 800).error(),
            "page 18446744073709551615 is out of range: no such page");
  // The worker stays usable, and a close queued before a render wins.
  EXPECT_TRUE(Render(1, 100));
  PostClose(RealEngine(), id_);
  EXPECT_EQ(Render(1, 100).error(), "document " + std::to_string(id_) + " is not open");
}

}  // namespace
}  // namespace pellam
