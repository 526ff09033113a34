// The PNG encoder on arbitrary images: the file it writes is well formed (chunk order, CRCs,
// header, filter bytes) and inflates back to exactly the pixels given, both when encoding
// directly and on the render path that turns colourless pages into grey.
//
// Input: two bytes of width, a byte of flags (bit 0: RGBA, bits 1-3: row padding, bit 7: the
// render path), a byte of height, then a pattern that fills the image's rows over and over. Small
// inputs thus reach wide images (rows beyond the compressor's window) and many rows (several
// blocks and IDAT chunks) alike.

#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "src/pdfium/page_requests.h"
#include "src/pdfium/png_encoder.h"

namespace {

void Check(bool condition) {
  if (!condition)
    __builtin_trap();
}

uint32_t BigEndian32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

struct Decoded {
  uint32_t width = 0, height = 0;
  uint8_t colour_type = 0;
  std::vector<uint8_t> rows;  // inflated: a filter byte, then the row's pixels
};

// Reads a PNG as the encoder promises to write it: IHDR, IDAT chunks, IEND, valid CRCs.
Decoded Decode(const std::vector<uint8_t>& png, size_t rows_size) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  Check(png.size() >= 8 && std::memcmp(png.data(), kSignature, 8) == 0);
  Decoded out;
  std::vector<uint8_t> idat;
  std::vector<std::string_view> order;
  size_t pos = 8;
  while (pos < png.size()) {
    Check(pos + 12 <= png.size());
    const uint32_t length = BigEndian32(&png[pos]);
    Check(length <= png.size() - pos - 12);
    const uint8_t* type = &png[pos + 4];
    const uint8_t* body = type + 4;
    Check(BigEndian32(body + length) == crc32(0, type, length + 4));
    const std::string_view name(reinterpret_cast<const char*>(type), 4);
    if (order.empty() || order.back() != name)
      order.push_back(name);
    if (name == "IHDR") {
      Check(length == 13);
      out.width = BigEndian32(body);
      out.height = BigEndian32(body + 4);
      Check(body[8] == 8 && body[10] == 0 && body[11] == 0 && body[12] == 0);
      out.colour_type = body[9];
    } else if (name == "IDAT") {
      idat.insert(idat.end(), body, body + length);
    }
    pos += 12 + length;
  }
  Check((order == std::vector<std::string_view>{"IHDR", "IDAT", "IEND"}));
  // One spare byte shows a stream that inflates to more than it should.
  out.rows.resize(rows_size + 1);
  uLongf inflated = out.rows.size();
  Check(uncompress(out.rows.data(), &inflated, idat.data(), idat.size()) == Z_OK);
  Check(inflated == rows_size);
  out.rows.resize(inflated);
  return out;
}

// The pixel bytes of each row of `decoded`, checking every row's filter byte is 0 (None).
std::vector<uint8_t> PixelsOf(const Decoded& decoded, size_t row_bytes) {
  std::vector<uint8_t> pixels;
  for (size_t row = 0; row < decoded.height; ++row) {
    const uint8_t* at = &decoded.rows[row * (row_bytes + 1)];
    Check(at[0] == 0);
    pixels.insert(pixels.end(), at + 1, at + 1 + row_bytes);
  }
  return pixels;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5)
    return 0;
  // RGBA rows of up to 48,000 bytes: wider than the 32 KiB window.
  const uint32_t width = 1 + (data[0] | data[1] << 8) % 12'000;
  const bool render_path = data[2] & 0x80;
  const pellam::PngColour colour =
      render_path || (data[2] & 1) ? pellam::PngColour::kRgba : pellam::PngColour::kGrey;
  const size_t padding = (data[2] >> 1) & 7;
  const size_t pixel_bytes = colour == pellam::PngColour::kRgba ? 4 : 1;
  const size_t row_bytes = width * pixel_bytes;
  const size_t stride = row_bytes + padding;
  // At most a quarter of a megabyte of pixels, so each input stays quick.
  const uint32_t height = static_cast<uint32_t>(
      std::clamp<size_t>((size_t{1} << 18) / row_bytes, 1, size_t{1} + data[3]));
  const uint8_t* pattern = data + 4;
  const size_t pattern_size = size - 4;

  // Rows `stride` bytes apart, the padding filled with a byte that must not show in the image.
  std::vector<uint8_t> pixels(row_bytes * height);  // what the image must inflate to
  for (size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = pattern[i % pattern_size];
  auto buffer = std::make_unique<uint8_t[]>(stride * height);
  std::memset(buffer.get(), 0xA5, stride * height);
  for (uint32_t row = 0; row < height; ++row)
    std::memcpy(&buffer[row * stride], &pixels[row * row_bytes], row_bytes);

  if (!render_path) {
    auto png = pellam::EncodePng(buffer.get(), width, height, stride, colour);
    Check(png.has_value());
    const Decoded decoded = Decode(*png, (row_bytes + 1) * height);
    Check(decoded.width == width && decoded.height == height &&
          decoded.colour_type == static_cast<uint8_t>(colour));
    Check(PixelsOf(decoded, row_bytes) == pixels);
    return 0;
  }

  // A rendered page is opaque: every alpha byte is 255, as the white fill makes it.
  for (uint32_t row = 0; row < height; ++row) {
    for (uint32_t x = 0; x < width; ++x) {
      buffer[row * stride + x * 4 + 3] = 255;
      pixels[row * row_bytes + x * 4 + 3] = 255;
    }
  }
  pellam::RenderedPage rendered{std::move(buffer), width, height, stride};
  auto png = pellam::EncodeRenderedPage(rendered, /*page=*/0);
  Check(png.has_value());
  Check(png->size() > 25);
  const bool grey = (*png)[25] == 0;  // the colour type byte of IHDR
  const size_t written_row_bytes = grey ? width : row_bytes;
  const Decoded decoded = Decode(*png, (written_row_bytes + 1) * height);
  Check(decoded.width == width && decoded.height == height);
  const std::vector<uint8_t> written = PixelsOf(decoded, written_row_bytes);
  if (!grey) {
    Check(decoded.colour_type == 6 && written == pixels);
    return 0;
  }
  // Grey only when every pixel is: each level is the pixel's R, G and B.
  Check(decoded.colour_type == 0);
  for (size_t i = 0; i < written.size(); ++i) {
    const uint8_t* rgba = &pixels[i * 4];
    Check(rgba[0] == written[i] && rgba[1] == written[i] && rgba[2] == written[i]);
  }
  return 0;
}
