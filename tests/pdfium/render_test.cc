#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

#include "src/pdfium/channel.h"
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
  uint8_t Pixel(uint32_t x, uint32_t y, int channel) const {
    return raw[y * (1 + width * 4) + 1 + x * 4 + channel];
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
  uLongf size = (1 + out.width * 4) * out.height;
  out.raw.resize(size);
  EXPECT_EQ(uncompress(out.raw.data(), &size, idat.data(), idat.size()), Z_OK);
  return out;
}

class RenderTest : public ::testing::Test {
 protected:
  void Open(const FixtureDoc& doc) {
    id_ = testing::NextTestDocumentId();
    auto info = RoundTrip(RealEngine(), OpenRequest{.path = dir_.Write("r.pdf", doc), .id = id_});
    ASSERT_TRUE(info) << info.error();
    pages_ = info->pages;
  }
  void TearDown() override { PostClose(RealEngine(), id_); }

  Result<PngBytes> Render(uint64_t page, uint32_t width) {
    return RoundTrip(RealEngine(), RenderRequest{.id = id_, .page = page, .width = width});
  }

  testing::TempDir dir_;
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

TEST_F(RenderTest, PngHoldsOnlyTheThreeChunksOfOpaqueRgba) {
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
  EXPECT_EQ(image.colour_type, 6);
  EXPECT_EQ(image.interlace, 0);
  bool any_dark = false;
  for (uint32_t y = 0; y < image.height; ++y) {
    EXPECT_EQ(image.raw[y * (1 + image.width * 4)], 0) << "filter of row " << y;
    for (uint32_t x = 0; x < image.width; ++x) {
      ASSERT_EQ(image.Pixel(x, y, 3), 255);
      any_dark |= image.Pixel(x, y, 0) < 128;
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
  const auto& rect = testing::kTextFieldRect;
  uint32_t x = static_cast<uint32_t>(rect.left + 4);
  uint32_t y = static_cast<uint32_t>(792 - rect.top + 4);
  for (int c = 0; c < 3; ++c)
    EXPECT_EQ(image.Pixel(x, y, c), testing::kTextFieldFill[c]) << "channel " << c;
}

TEST_F(RenderTest, Errors) {
  // A sliver of a page: its bitmap at any width would be far too tall to allocate.
  Open({.pages = {FixturePage{.width = 0.01f, .height = 792}, FixturePage{}}});
  ASSERT_FALSE(Render(0, 800));
  EXPECT_EQ(Render(0, 800).error(),
            "failed to render page 0: PdfiumLibraryInternalError(\n    Unknown,\n)");
  EXPECT_EQ(Render(2, 800).error(), "page 2 is out of range: PageIndexOutOfBounds");
  EXPECT_EQ(Render(~uint64_t{0}, 800).error(),
            "page 18446744073709551615 is out of range: PageIndexOutOfBounds");
  // The worker stays usable, and a close queued before a render wins.
  EXPECT_TRUE(Render(1, 100));
  PostClose(RealEngine(), id_);
  EXPECT_EQ(Render(1, 100).error(), "document " + std::to_string(id_) + " is not open");
}

}  // namespace
}  // namespace pellam
