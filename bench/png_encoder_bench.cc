// Page image encoding: our encoder against general-purpose deflate libraries writing the same PNG
// (RGBA8, filter None on every row), on a text-like page and on noise.

#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <span>
#include <stdexcept>
#include <vector>

#include "src/pdfium/grey_levels.h"
#include "src/pdfium/png_encoder.h"

namespace {

constexpr uint32_t kWidth = 1024;
constexpr uint32_t kHeight = 1325;

struct Image {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> rgba;  // stride = width * 4
};

// Blends black over the white page at `coverage` (0..1), as an anti-aliased renderer would.
void Darken(Image& image, int x, int y, float coverage) {
  if (x < 0 || y < 0 || x >= static_cast<int>(image.width) || y >= static_cast<int>(image.height) ||
      coverage <= 0) {
    return;
  }
  uint8_t* p = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
  const int shade = static_cast<int>(std::lround(255 * (1 - std::min(coverage, 1.0f))));
  const uint8_t v = static_cast<uint8_t>(std::min<int>(p[0], shade));
  p[0] = p[1] = p[2] = v;
}

// A vertical stroke from y0 to y1 with its left edge at fractional x and the given width.
void Stem(Image& image, float x, float width, int y0, int y1) {
  for (int px = static_cast<int>(std::floor(x)); px < x + width; ++px) {
    const float cover = std::min<float>(px + 1, x + width) - std::max<float>(px, x);
    for (int y = y0; y < y1; ++y) {
      Darken(image, px, y, cover);
    }
  }
}

// A horizontal stroke from x0 to x1 with its top edge at fractional y.
void Bar(Image& image, float x0, float x1, float y, float height) {
  for (int py = static_cast<int>(std::floor(y)); py < y + height; ++py) {
    const float cover = std::min<float>(py + 1, y + height) - std::max<float>(py, y);
    for (int x = static_cast<int>(x0); x < x1; ++x) {
      Darken(image, x, py, cover);
    }
  }
}

// An elliptical ring, the bowl of round letters, shaded by the distance to its centre line.
void Bowl(Image& image, float cx, float cy, float rx, float ry, float weight) {
  for (int y = static_cast<int>(cy - ry - 1); y <= cy + ry + 1; ++y) {
    for (int x = static_cast<int>(cx - rx - 1); x <= cx + rx + 1; ++x) {
      const float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
      const float distance = std::abs(std::sqrt(dx * dx + dy * dy) - 1) * std::min(rx, ry);
      Darken(image, x, y, weight / 2 + 0.5f - distance);
    }
  }
}

// White page with margins, a heading and paragraphs of 11-point-like text at 1024 px across a
// letter page: glyphs of stems, bars and bowls with anti-aliased edges, ragged line ends.
Image TextPage() {
  Image image{kWidth, kHeight, std::vector<uint8_t>(size_t{kWidth} * kHeight * 4, 0xff)};
  std::mt19937 random(7);
  auto uniform = [&](float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(random);
  };
  const int margin = 120;
  float y = 130;
  int line = 0;
  while (y + 20 < kHeight - margin) {
    const bool heading = line % 25 == 0;
    if (heading && line > 0) {
      y += 24;  // space above a heading
    }
    const float x_height = heading ? 14 : 9, ascender = heading ? 20 : 13;
    const float weight = heading ? 2.2f : 1.3f;
    const float advance = heading ? 13 : 8.5f;
    const bool paragraph_end = line % 7 == 6 || heading;
    const float right = paragraph_end ? uniform(300, 700) : kWidth - margin;
    float x = margin + (line % 7 == 0 ? 30 : 0);
    while (x + advance < right) {
      const int letters = static_cast<int>(uniform(1, 9));
      for (int i = 0; i < letters && x + advance < right; ++i, x += advance + uniform(-0.5, 0.5)) {
        const float top = y + (uniform(0, 1) < 0.3f ? ascender - x_height : 0) - ascender;
        const int shape = static_cast<int>(uniform(0, 4));
        if (shape == 0 || shape == 2) {
          Stem(image, x + 0.7f, weight, static_cast<int>(top + ascender - x_height),
               static_cast<int>(y));
        }
        if (shape == 1 || shape == 2) {
          Bowl(image, x + advance / 2, y - x_height / 2, advance / 2 - 1.2f, x_height / 2, weight);
        }
        if (shape == 0 || shape == 3) {
          Stem(image, x + advance - 2.5f, weight, static_cast<int>(top), static_cast<int>(y));
          Bar(image, x + 0.7f, x + advance - 1, y - x_height + 0.4f, weight * 0.8f);
        }
      }
      x += advance * 0.6f;  // word space
    }
    y += heading ? 34 : 18.5f;
    ++line;
  }
  return image;
}

Image Noise() {
  Image image{kWidth, kHeight, std::vector<uint8_t>(size_t{kWidth} * kHeight * 4)};
  std::mt19937 random(11);
  for (uint8_t& byte : image.rgba) {
    byte = static_cast<uint8_t>(random());
  }
  return image;
}

const Image& Sample(int which) {
  static const Image text = TextPage();
  static const Image noise = Noise();
  return which == 0 ? text : noise;
}

void AppendBigEndian32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    out.push_back(static_cast<uint8_t>(v >> shift));
  }
}

void AppendChunk(std::vector<uint8_t>& out, const char* type, std::span<const uint8_t> data) {
  AppendBigEndian32(out, static_cast<uint32_t>(data.size()));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  AppendBigEndian32(out, libdeflate_crc32(0, out.data() + start, data.size() + 4));
}

// The same PNG as ours, with the zlib stream from a library: rows copied behind their filter
// byte, compressed as a whole, wrapped in one IDAT.
template <typename Compress>
std::vector<uint8_t> LibraryPng(const Image& image, Compress compress) {
  const size_t row = size_t{image.width} * 4;
  std::vector<uint8_t> filtered(image.height * (row + 1));
  for (size_t y = 0; y < image.height; ++y) {
    filtered[y * (row + 1)] = 0;
    std::memcpy(&filtered[y * (row + 1) + 1], &image.rgba[y * row], row);
  }
  std::vector<uint8_t> stream = compress(filtered);
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  out.reserve(size_t{image.width} * image.height);
  std::vector<uint8_t> header;
  AppendBigEndian32(header, image.width);
  AppendBigEndian32(header, image.height);
  header.insert(header.end(), {8, 6, 0, 0, 0});
  AppendChunk(out, "IHDR", header);
  AppendChunk(out, "IDAT", stream);
  AppendChunk(out, "IEND", {});
  return out;
}

std::vector<uint8_t> LibdeflatePng(const Image& image, int level) {
  return LibraryPng(image, [level](const std::vector<uint8_t>& data) {
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(level);
    std::vector<uint8_t> stream(libdeflate_zlib_compress_bound(compressor, data.size()));
    stream.resize(libdeflate_zlib_compress(compressor, data.data(), data.size(), stream.data(),
                                           stream.size()));
    libdeflate_free_compressor(compressor);
    return stream;
  });
}

std::vector<uint8_t> ZlibPng(const Image& image, int strategy) {
  return LibraryPng(image, [strategy](const std::vector<uint8_t>& data) {
    z_stream z{};
    if (deflateInit2(&z, 1, Z_DEFLATED, 15, 8, strategy) != Z_OK) {
      throw std::runtime_error("deflateInit2");
    }
    std::vector<uint8_t> stream(deflateBound(&z, data.size()));
    z.next_in = const_cast<uint8_t*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = stream.data();
    z.avail_out = static_cast<uInt>(stream.size());
    deflate(&z, Z_FINISH);
    stream.resize(z.total_out);
    deflateEnd(&z);
    return stream;
  });
}

template <typename Encode>
void Run(benchmark::State& state, Encode encode) {
  const Image& image = Sample(static_cast<int>(state.range(0)));
  size_t size = 0;
  for (auto _ : state) {
    std::vector<uint8_t> png = encode(image);
    size = png.size();
    benchmark::DoNotOptimize(png.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * image.rgba.size()));
  state.counters["png_kib"] = static_cast<double>(size) / 1024;
  state.SetLabel(state.range(0) == 0 ? "text page" : "noise");
}

void BM_PngOwn(benchmark::State& state) {
  Run(state, [](const Image& image) {
    auto png = pellam::EncodePng(image.rgba.data(), image.width, image.height, image.width * 4,
                                 pellam::PngColour::kRgba);
    if (!png) {
      throw std::runtime_error(png.error());
    }
    return std::move(*png);
  });
}

// The colourless text page as the engine sends it: its grey levels taken out, then encoded at one
// byte a pixel. The time includes finding that it has no colour.
void BM_PngOwnGrey(benchmark::State& state) {
  Run(state, [](const Image& image) {
    auto grey = pellam::GreyLevels(image.rgba.data(), image.width, image.height, image.width * 4);
    if (!grey) {
      throw std::runtime_error("the image has colour");
    }
    auto png = pellam::EncodePng(grey->data(), image.width, image.height, image.width,
                                 pellam::PngColour::kGrey);
    if (!png) {
      throw std::runtime_error(png.error());
    }
    return std::move(*png);
  });
}

// The colour check alone, on a page without colour (the whole image is read).
void BM_GreyLevels(benchmark::State& state) {
  const Image& image = Sample(0);
  for (auto _ : state) {
    auto grey = pellam::GreyLevels(image.rgba.data(), image.width, image.height, image.width * 4);
    benchmark::DoNotOptimize(grey);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * image.rgba.size()));
}

void BM_PngLibdeflate1(benchmark::State& state) {
  Run(state, [](const Image& image) { return LibdeflatePng(image, 1); });
}

void BM_PngLibdeflate2(benchmark::State& state) {
  Run(state, [](const Image& image) { return LibdeflatePng(image, 2); });
}

void BM_PngZlib1(benchmark::State& state) {
  Run(state, [](const Image& image) { return ZlibPng(image, Z_DEFAULT_STRATEGY); });
}

void BM_PngZlib1Rle(benchmark::State& state) {
  Run(state, [](const Image& image) { return ZlibPng(image, Z_RLE); });
}

BENCHMARK(BM_PngOwn)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngOwnGrey)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GreyLevels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngLibdeflate1)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngLibdeflate2)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngZlib1)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngZlib1Rle)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
