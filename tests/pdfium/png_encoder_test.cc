#include "src/pdfium/png_encoder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace pellam {
namespace {

enum class Content { kText, kNoise, kTextWithNoiseBand, kFlat };

struct Image {
  uint32_t width, height;
  size_t stride;
  std::vector<uint8_t> bytes;

  uint8_t* Pixel(uint32_t x, uint32_t y) { return &bytes[y * stride + size_t{x} * 4]; }
};

// Opaque pixels as a renderer leaves them; padding past each row is filled with 0xab, which must
// never reach the image.
Image Make(uint32_t width, uint32_t height, size_t padding, Content content) {
  Image image{width, height, size_t{width} * 4 + padding, {}};
  image.bytes.assign(image.stride * height, 0xab);
  std::mt19937 random(width * 31 + height);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      uint8_t* p = image.Pixel(x, y);
      p[0] = p[1] = p[2] = p[3] = 0xff;
      const bool noisy = content == Content::kNoise || (content == Content::kTextWithNoiseBand &&
                                                        y >= height / 3 && y < height / 2);
      if (noisy) {
        for (int i = 0; i < 4; ++i) {
          p[i] = static_cast<uint8_t>(random());
        }
      }
    }
  }
  if (content != Content::kText && content != Content::kTextWithNoiseBand) {
    return image;
  }
  // Lines of glyphs: stems running through the line's rows, with grey anti-aliased edges, and a
  // bar across some glyphs, so rows repeat the row above or differ from it only in places.
  for (uint32_t top = 4; top + 14 < height; top += 18) {
    for (uint32_t x = 2; x + 6 <= width; x += 3 + random() % 9) {
      const uint8_t edge = static_cast<uint8_t>(random() % 200 + 40);
      const uint32_t begin = top + random() % 4, end = top + 10 + random() % 4;
      for (uint32_t y = begin; y < end; ++y) {
        uint8_t* p = image.Pixel(x, y);
        const uint8_t shades[3] = {edge, 0, static_cast<uint8_t>(255 - edge / 2)};
        for (int i = 0; i < 3; ++i) {
          p[i * 4] = p[i * 4 + 1] = p[i * 4 + 2] = shades[i];
        }
      }
      if (random() % 3 == 0) {
        for (uint32_t i = 0; i < 6; ++i) {
          uint8_t* p = image.Pixel(x + i, begin);
          p[0] = p[1] = p[2] = 60;
        }
      }
    }
  }
  return image;
}

// The red channel of `rgba` as a grey image, each row followed by `padding` bytes of 0xab.
Image Grey(const Image& rgba, size_t padding) {
  Image image{rgba.width, rgba.height, rgba.width + padding, {}};
  image.bytes.assign(image.stride * image.height, 0xab);
  for (uint32_t y = 0; y < image.height; ++y) {
    for (uint32_t x = 0; x < image.width; ++x) {
      image.bytes[y * image.stride + x] = rgba.bytes[y * rgba.stride + size_t{x} * 4];
    }
  }
  return image;
}

uint32_t BigEndian32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

struct DecodedPng {
  std::vector<std::string> chunks;
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> header_tail;  // bit depth, colour type, compression, filter, interlace
  std::vector<uint8_t> rows;         // the inflated image data: filter byte, then the pixels
};

// Walks the chunks checking every CRC, then inflates the IDAT data (zlib checks its Adler-32).
DecodedPng Decode(const std::vector<uint8_t>& png, size_t expected_rows_size) {
  DecodedPng out;
  const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  EXPECT_GE(png.size(), 8u);
  EXPECT_EQ(std::memcmp(png.data(), signature, 8), 0);
  std::vector<uint8_t> idat;
  size_t pos = 8;
  while (pos + 12 <= png.size()) {
    const uint32_t size = BigEndian32(&png[pos]);
    if (pos + 12 + size > png.size()) {
      ADD_FAILURE() << "chunk runs past the end";
      return out;
    }
    const uint8_t* type = &png[pos + 4];
    const uint8_t* data = type + 4;
    out.chunks.emplace_back(reinterpret_cast<const char*>(type), 4);
    EXPECT_EQ(BigEndian32(data + size), crc32(0, type, size + 4)) << "CRC of " << out.chunks.back();
    if (out.chunks.back() == "IHDR" && size == 13) {
      out.width = BigEndian32(data);
      out.height = BigEndian32(data + 4);
      out.header_tail.assign(data + 8, data + 13);
    } else if (out.chunks.back() == "IDAT") {
      idat.insert(idat.end(), data, data + size);
    }
    pos += 12 + size;
  }
  EXPECT_EQ(pos, png.size()) << "bytes after the last chunk";
  // One spare byte shows a stream that inflates to more than expected.
  out.rows.resize(expected_rows_size + 1);
  uLongf size = out.rows.size();
  EXPECT_EQ(uncompress(out.rows.data(), &size, idat.data(), idat.size()), Z_OK);
  out.rows.resize(size);
  return out;
}

struct Case {
  const char* name;
  PngColour colour;
  uint32_t width, height;
  size_t padding;
  Content content;
  // Upper bound on the PNG's size as a share of the raw image data.
  double max_size_ratio;
};

class EncodePngTest : public ::testing::TestWithParam<Case> {};

TEST_P(EncodePngTest, InflatesToTheInputWithFilterNoneRows) {
  const Case& c = GetParam();
  const bool grey = c.colour == PngColour::kGrey;
  const Image image = grey ? Grey(Make(c.width, c.height, 0, c.content), c.padding)
                           : Make(c.width, c.height, c.padding, c.content);
  const size_t row_bytes = size_t{c.width} * (grey ? 1 : 4);
  Result<std::vector<uint8_t>> png =
      EncodePng(image.bytes.data(), c.width, c.height, image.stride, c.colour);
  ASSERT_TRUE(png.has_value()) << png.error();

  const DecodedPng decoded = Decode(*png, (row_bytes + 1) * c.height);
  ASSERT_GE(decoded.chunks.size(), 3u);
  EXPECT_EQ(decoded.chunks.front(), "IHDR");
  EXPECT_EQ(decoded.chunks.back(), "IEND");
  for (size_t i = 1; i + 1 < decoded.chunks.size(); ++i) {
    EXPECT_EQ(decoded.chunks[i], "IDAT") << "chunk " << i;
  }
  EXPECT_EQ(decoded.width, c.width);
  EXPECT_EQ(decoded.height, c.height);
  EXPECT_EQ(decoded.header_tail,
            (std::vector<uint8_t>{8, static_cast<uint8_t>(c.colour), 0, 0, 0}));
  ASSERT_EQ(decoded.rows.size(), (row_bytes + 1) * c.height);
  for (uint32_t y = 0; y < c.height; ++y) {
    const uint8_t* row = &decoded.rows[y * (row_bytes + 1)];
    ASSERT_EQ(row[0], 0) << "filter byte of row " << y;
    ASSERT_EQ(std::memcmp(row + 1, &image.bytes[y * image.stride], row_bytes), 0) << "row " << y;
  }
  EXPECT_LE(png->size(), c.max_size_ratio * row_bytes * c.height + 100);
}

INSTANTIATE_TEST_SUITE_P(
    Images,
    EncodePngTest,
    ::testing::Values(
        Case{"TextPage", PngColour::kRgba, 1024, 1325, 0, Content::kText, 0.1},
        // Incompressible: stored blocks, several IDAT chunks, barely larger than the pixels.
        Case{"Noise", PngColour::kRgba, 512, 300, 0, Content::kNoise, 1.01},
        // Matches into the row above reach back into stored blocks.
        Case{"TextWithNoiseBand", PngColour::kRgba, 700, 400, 0, Content::kTextWithNoiseBand, 0.5},
        Case{"OnePixel", PngColour::kRgba, 1, 1, 0, Content::kNoise, 20},
        Case{"NarrowPage", PngColour::kRgba, 16, 21, 0, Content::kText, 1.5},
        Case{"WidestPage", PngColour::kRgba, 6000, 60, 0, Content::kText, 0.2},
        // Rows too long for a match to reach the row above.
        Case{"RowsBeyondTheWindow", PngColour::kRgba, 9000, 6, 0, Content::kFlat, 0.02},
        Case{"PaddedRows", PngColour::kRgba, 333, 50, 36, Content::kText, 0.3},
        // One byte a pixel: runs match one byte back, and runs too short to match are literals.
        Case{"GreyTextPage", PngColour::kGrey, 1024, 1325, 0, Content::kText, 0.25},
        Case{"GreyNoise", PngColour::kGrey, 512, 300, 0, Content::kNoise, 1.01},
        Case{"GreyTextWithNoiseBand", PngColour::kGrey, 700, 400, 0, Content::kTextWithNoiseBand,
             0.6},
        Case{"GreyOnePixel", PngColour::kGrey, 1, 1, 0, Content::kNoise, 80},
        // Rows of two bytes with the filter byte: too short to be a match of the row above.
        Case{"GreyOnePixelColumn", PngColour::kGrey, 1, 8, 0, Content::kFlat, 40},
        Case{"GreyNarrowPage", PngColour::kGrey, 16, 21, 0, Content::kText, 2},
        Case{"GreyRowsBeyondTheWindow", PngColour::kGrey, 40000, 6, 0, Content::kFlat, 0.02},
        Case{"GreyPaddedRows", PngColour::kGrey, 333, 50, 5, Content::kText, 0.6}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(EncodePngTest, RejectsImagesItCannotEncode) {
  const std::vector<uint8_t> pixels(64 * 4, 0xff);
  struct Bad {
    const uint8_t* pixels;
    uint32_t width, height;
    size_t stride;
    PngColour colour;
    const char* error;
  } const cases[] = {
      {pixels.data(), 0, 8, 0, PngColour::kRgba, "image has zero width or height"},
      {pixels.data(), 8, 0, 32, PngColour::kGrey, "image has zero width or height"},
      {nullptr, 8, 8, 32, PngColour::kRgba, "no pixel data"},
      {pixels.data(), 8, 8, 31, PngColour::kRgba, "row stride is shorter than a row of pixels"},
      {pixels.data(), 8, 8, 7, PngColour::kGrey, "row stride is shorter than a row of pixels"},
      {pixels.data(), 0x80000000u, 1, 0, PngColour::kGrey, "image is too large"},
  };
  for (const Bad& bad : cases) {
    Result<std::vector<uint8_t>> png =
        EncodePng(bad.pixels, bad.width, bad.height, bad.stride, bad.colour);
    ASSERT_FALSE(png.has_value()) << bad.error;
    EXPECT_EQ(png.error(), bad.error);
  }
}

}  // namespace
}  // namespace pellam
