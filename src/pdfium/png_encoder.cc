#include "src/pdfium/png_encoder.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <new>
#include <utility>

namespace pellam {
namespace {

// The bit writer stores whole words and match lengths come from the lowest differing byte.
static_assert(std::endian::native == std::endian::little);

// Deflate limits.
constexpr size_t kMinMatch = 3;
constexpr size_t kMaxMatch = 258;
constexpr size_t kWindowSize = 32768;
constexpr size_t kMaxStored = 65535;

// Rows are grouped into deflate blocks of about this many stream bytes, so that a region that does
// not compress (a photograph) falls back to stored blocks without costing the rest its compression.
constexpr size_t kBlockBytes = 64 * 1024;
// An IDAT chunk is closed once it holds this much, so its CRC runs over bytes still in cache.
constexpr size_t kChunkBytes = 256 * 1024;
// PNG caps dimensions at 2^31 - 1. Capping a row well below that keeps every IDAT chunk (at most
// one block past kChunkBytes, and a block never exceeds its stored size) under the chunk limit.
constexpr uint32_t kMaxDimension = 0x7fffffff;
constexpr size_t kMaxRowBytes = size_t{1} << 28;

// Growing the output leaves the new bytes uninitialised: every byte up to the end is written
// before it is read, and the room past it is never read.
template <typename T>
struct UninitialisedAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UninitialisedAllocator<U>;
  };
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

constexpr std::array<uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// A code with its extra bits appended, bit-reversed for a least-significant-bit-first writer.
struct Code {
  uint64_t bits = 0;
  uint32_t length = 0;
};

constexpr uint32_t Reverse(uint32_t code, uint32_t length) {
  uint32_t out = 0;
  for (uint32_t i = 0; i < length; ++i) {
    out = (out << 1) | ((code >> i) & 1);
  }
  return out;
}

// The fixed literal/length code of deflate: no code table needs to be sent or built.
constexpr Code FixedSymbol(uint32_t symbol) {
  if (symbol < 144) {
    return {Reverse(0x30 + symbol, 8), 8};
  }
  if (symbol < 256) {
    return {Reverse(0x190 + symbol - 144, 9), 9};
  }
  if (symbol < 280) {
    return {Reverse(symbol - 256, 7), 7};
  }
  return {Reverse(0xc0 + symbol - 280, 8), 8};
}

constexpr std::array<uint16_t, 29> kLengthBase = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                  15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                  67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<uint16_t, 30> kDistanceBase = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<uint8_t, 30> kDistanceExtra = {0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                    4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                    9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

constexpr Code EndOfBlock() {
  return FixedSymbol(256);
}

constexpr Code FixedDistance(uint32_t distance) {
  uint32_t c = 0;
  while (c + 1 < kDistanceBase.size() && kDistanceBase[c + 1] <= distance) {
    ++c;
  }
  return {Reverse(c, 5) | ((distance - kDistanceBase[c]) << 5), 5u + kDistanceExtra[c]};
}

struct Tables {
  std::array<Code, 256> literal;
  // Length symbol and extra bits for each match length 3..258.
  std::array<Code, kMaxMatch + 1> length;
};

constexpr Tables MakeTables() {
  Tables t{};
  for (uint32_t i = 0; i < 256; ++i) {
    t.literal[i] = FixedSymbol(i);
  }
  for (uint32_t len = kMinMatch; len <= kMaxMatch; ++len) {
    uint32_t c = 0;
    while (c + 1 < kLengthBase.size() && kLengthBase[c + 1] <= len) {
      ++c;
    }
    const Code symbol = FixedSymbol(257 + c);
    t.length[len] = {symbol.bits | ((len - kLengthBase[c]) << symbol.length),
                     symbol.length + kLengthExtra[c]};
  }
  return t;
}

constexpr Tables kTables = MakeTables();

// The four literals of an opaque grey pixel (R = G = B, A = 255) as one code: on a page of text
// nearly every pixel that is not part of a run is an anti-aliased edge in grey.
constexpr std::array<Code, 256> MakeGreyPixels() {
  std::array<Code, 256> grey{};
  const Code alpha = kTables.literal[255];
  for (uint32_t v = 0; v < 256; ++v) {
    const Code c = kTables.literal[v];
    grey[v] = {
        c.bits | (c.bits << c.length) | (c.bits << (2 * c.length)) | (alpha.bits << (3 * c.length)),
        3 * c.length + alpha.length};
  }
  return grey;
}

constexpr std::array<Code, 256> kGreyPixels = MakeGreyPixels();
// Length and distance codes of a match, joined, for each length at one distance.
using MatchCodes = std::array<Code, kMaxMatch + 1>;

constexpr MatchCodes MakeMatchCodes(Code distance) {
  MatchCodes codes{};
  for (size_t len = kMinMatch; len <= kMaxMatch; ++len) {
    const Code length = kTables.length[len];
    codes[len] = {length.bits | (distance.bits << length.length), length.length + distance.length};
  }
  return codes;
}

// Matches with the previous pixel: four bytes back in colour, one byte back in grey.
constexpr MatchCodes kRgbaPixelMatches = MakeMatchCodes(FixedDistance(4));
constexpr MatchCodes kGreyPixelMatches = MakeMatchCodes(FixedDistance(1));

constexpr size_t BytesPerPixel(PngColour colour) {
  return colour == PngColour::kGrey ? 1 : 4;
}

uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

uint64_t Load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

void Store64(uint8_t* p, uint64_t v) {
  std::memcpy(p, &v, sizeof v);
}

void StoreBigEndian32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

// Number of leading bytes that `a` and `b` share, at most `limit`.
size_t MatchLength(const uint8_t* a, const uint8_t* b, size_t limit) {
  size_t n = 0;
  // Runs of background are long: skip 32 equal bytes at a time before finding the first difference.
  while (n + 32 <= limit) {
    const uint64_t diff =
        (Load64(a + n) ^ Load64(b + n)) | (Load64(a + n + 8) ^ Load64(b + n + 8)) |
        (Load64(a + n + 16) ^ Load64(b + n + 16)) | (Load64(a + n + 24) ^ Load64(b + n + 24));
    if (diff != 0) {
      break;
    }
    n += 32;
  }
  while (n + 8 <= limit) {
    const uint64_t diff = Load64(a + n) ^ Load64(b + n);
    if (diff != 0) {
      return n + static_cast<size_t>(std::countr_zero(diff) >> 3);
    }
    n += 8;
  }
  while (n < limit && a[n] == b[n]) {
    ++n;
  }
  return n;
}

// Least-significant-bit-first writer. Kept in locals by the block encoder so that the state stays
// in registers; every Flush needs 8 writable bytes at `out`.
struct BitWriter {
  uint8_t* out;
  uint64_t buffer;
  uint32_t count;

  // At most 56 bits between two flushes.
  void Put(uint64_t bits, uint32_t length) {
    buffer |= bits << count;
    count += length;
  }
  void Put(Code code) { Put(code.bits, code.length); }
  void Flush() {
    Store64(out, buffer);
    out += count >> 3;
    buffer >>= count & ~7u;
    count &= 7;
  }
  void AlignToByte() {
    count = (count + 7) & ~7u;
    Flush();
  }
};

[[gnu::always_inline]] inline void PutMatch(BitWriter& w, size_t length, const MatchCodes& codes) {
  while (length > kMaxMatch) {
    // Never leave a tail shorter than the shortest match.
    const size_t piece = length - kMaxMatch < kMinMatch ? length - kMinMatch : kMaxMatch;
    w.Put(codes[piece]);
    w.Flush();
    length -= piece;
  }
  w.Put(codes[length]);
  w.Flush();
}

[[gnu::always_inline]] inline void PutPixel(BitWriter& w, const uint8_t* p) {
  const uint32_t pixel = Load32(p);
  const uint32_t grey = pixel & 0xff;
  if (pixel == (grey * 0x010101u | 0xff000000u)) {
    w.Put(kGreyPixels[grey]);
    w.Flush();
    return;
  }
  w.Put(kTables.literal[p[0]]);
  w.Put(kTables.literal[p[1]]);
  w.Put(kTables.literal[p[2]]);
  w.Put(kTables.literal[p[3]]);
  w.Flush();
}

uint32_t Adler32OfZeroByte(uint32_t adler) {
  constexpr uint32_t kBase = 65521;
  const uint32_t a = adler & 0xffff;
  const uint32_t b = ((adler >> 16) + a) % kBase;
  return (b << 16) | a;
}

class Encoder {
 public:
  Encoder(const uint8_t* pixels, uint32_t width, uint32_t height, size_t stride, PngColour colour)
      : pixels_(pixels),
        width_(width),
        height_(height),
        stride_(stride),
        colour_(colour),
        row_bytes_(size_t{width} * BytesPerPixel(colour)),
        above_matches_(MakeMatchCodes(
            FixedDistance(static_cast<uint32_t>(std::min(row_bytes_ + 1, kWindowSize))))),
        above_in_window_(row_bytes_ + 1 <= kWindowSize) {
    out_.reserve(row_bytes_ / 4 * height);
  }

  std::vector<uint8_t> Encode() {
    Reserve(64);
    std::memcpy(out_.data(), kSignature.data(), kSignature.size());
    pos_ = kSignature.size();
    uint8_t header[13] = {};
    StoreBigEndian32(header, width_);
    StoreBigEndian32(header + 4, height_);
    header[8] = 8;  // bit depth
    header[9] = static_cast<uint8_t>(colour_);
    WriteChunk("IHDR", header, sizeof header);

    OpenChunk();
    // Zlib header: deflate with a 32 KiB window, fastest level; 0x7801 is a multiple of 31.
    out_[pos_++] = 0x78;
    out_[pos_++] = 0x01;

    const size_t rows_per_block = std::max<size_t>(1, kBlockBytes / (row_bytes_ + 1));
    for (size_t y = 0; y < height_; y += rows_per_block) {
      const size_t end = std::min<size_t>(height_, y + rows_per_block);
      EncodeBlock(y, end);
      UpdateAdler(y, end);
      if (pos_ - chunk_start_ >= kChunkBytes) {
        CloseChunk();
        OpenChunk();
      }
    }

    Reserve(64);
    BitWriter w{out_.data() + pos_, bit_buffer_, bit_count_};
    // An empty final block ends the stream.
    w.Put(0b011, 3);
    w.Put(EndOfBlock());
    w.AlignToByte();
    pos_ = static_cast<size_t>(w.out - out_.data());
    StoreBigEndian32(out_.data() + pos_, adler_);
    pos_ += 4;
    CloseChunk();
    WriteChunk("IEND", nullptr, 0);

    // The image usually lives on in a cache: it keeps only its own bytes, not the room reserved
    // for the worst case.
    return std::vector<uint8_t>(out_.data(), out_.data() + pos_);
  }

 private:
  const uint8_t* Row(size_t y) const { return pixels_ + y * stride_; }

  // Makes room for `bytes` more past pos_, plus the slack of a whole-word store.
  void Reserve(size_t bytes) {
    const size_t needed = pos_ + bytes + 8;
    if (out_.size() < needed) {
      out_.resize(needed);  // past the capacity, the vector grows geometrically
    }
  }

  void WriteChunk(const char (&type)[5], const uint8_t* data, size_t size) {
    Reserve(size + 12);
    uint8_t* p = out_.data() + pos_;
    StoreBigEndian32(p, static_cast<uint32_t>(size));
    std::memcpy(p + 4, type, 4);
    if (size > 0) {
      std::memcpy(p + 8, data, size);
    }
    StoreBigEndian32(p + 8 + size, libdeflate_crc32(0, p + 4, size + 4));
    pos_ += size + 12;
  }

  void OpenChunk() {
    Reserve(8);
    chunk_start_ = pos_;
    std::memcpy(out_.data() + pos_ + 4, "IDAT", 4);
    pos_ += 8;
  }

  // Ends the open IDAT chunk at pos_. Bits not yet making a whole byte stay in the bit buffer and
  // go to the next chunk: the zlib stream is simply split between chunks.
  void CloseChunk() {
    Reserve(4);
    uint8_t* start = out_.data() + chunk_start_;
    const size_t size = pos_ - chunk_start_ - 8;
    StoreBigEndian32(start, static_cast<uint32_t>(size));
    StoreBigEndian32(out_.data() + pos_, libdeflate_crc32(0, start + 4, size + 4));
    pos_ += 4;
  }

  void UpdateAdler(size_t begin, size_t end) {
    for (size_t y = begin; y < end; ++y) {
      adler_ = Adler32OfZeroByte(adler_);  // the filter byte of the row
      adler_ = libdeflate_adler32(adler_, Row(y), row_bytes_);
    }
  }

  // Writes rows [begin, end) as one fixed-code block, or as stored blocks when that is smaller.
  void EncodeBlock(size_t begin, size_t end) {
    const size_t stream_bytes = (end - begin) * (row_bytes_ + 1);
    const size_t stored_bytes = stream_bytes + 5 * ((stream_bytes + kMaxStored - 1) / kMaxStored);
    // Literals take at most 9 bits a byte and matches little more than the literals they replace.
    Reserve(stream_bytes + stream_bytes / 4 + 64);
    uint8_t* start = out_.data() + pos_;
    BitWriter w{start, bit_buffer_, bit_count_};
    w.Put(0b010, 3);  // not final, fixed codes
    for (size_t y = begin; y < end; ++y) {
      if (colour_ == PngColour::kGrey)
        EncodeGreyRow(w, y);
      else
        EncodeRgbaRow(w, y);
      if (static_cast<size_t>(w.out - start) > stored_bytes) {
        WriteStored(begin, end);
        return;
      }
    }
    w.Put(EndOfBlock());
    w.Flush();
    if (static_cast<size_t>(w.out - start) + (w.count > 0 ? 1 : 0) > stored_bytes) {
      WriteStored(begin, end);
      return;
    }
    pos_ = static_cast<size_t>(w.out - out_.data());
    bit_buffer_ = w.buffer;
    bit_count_ = w.count;
  }

  // The row above, when a match can reach it.
  const uint8_t* Above(size_t y) const {
    return (y > 0 && above_in_window_) ? Row(y - 1) : nullptr;
  }

  // Starts a row: the whole row as one match when it repeats the row above (the filter byte
  // matches too) and is long enough to be a match, else the filter byte. True when the row is
  // done.
  bool BeginRow(BitWriter& w, const uint8_t* row, const uint8_t* above) const {
    if (above != nullptr && row_bytes_ + 1 >= kMinMatch &&
        std::memcmp(row, above, row_bytes_) == 0) {
      PutMatch(w, row_bytes_ + 1, above_matches_);
      return true;
    }
    w.Put(kTables.literal[0]);  // filter type None
    return false;
  }

  // Rows of a text page are mostly runs of one colour and copies of the row above, so only those
  // two matches are looked for: the previous pixel (distance 4) and the pixel above.
  void EncodeRgbaRow(BitWriter& w, size_t y) const {
    const uint8_t* row = Row(y);
    const uint8_t* above = Above(y);
    const size_t n = row_bytes_;
    if (BeginRow(w, row, above))
      return;
    size_t i = 0;
    while (i < n) {
      const uint32_t pixel = Load32(row + i);
      if (i >= 4 && pixel == Load32(row + i - 4)) {
        const size_t run = MatchLength(row + i, row + i - 4, n - i) & ~size_t{3};
        PutMatch(w, run, kRgbaPixelMatches);
        i += run;
      } else if (above != nullptr && pixel == Load32(above + i)) {
        const size_t run = MatchLength(row + i, above + i, n - i) & ~size_t{3};
        PutMatch(w, run, above_matches_);
        i += run;
      } else {
        PutPixel(w, row + i);
        i += 4;
      }
    }
  }

  // The same two matches for one byte a pixel, taken only when at least three bytes repeat (the
  // shortest match): anti-aliased edges are mostly short runs, cheaper as literals.
  void EncodeGreyRow(BitWriter& w, size_t y) const {
    const uint8_t* row = Row(y);
    const uint8_t* above = Above(y);
    const size_t n = row_bytes_;
    if (BeginRow(w, row, above))
      return;
    // Literals are flushed five at a time: 45 bits at most, within what the writer holds.
    int pending = 0;
    size_t i = 0;
    while (i < n) {
      const MatchCodes* codes = nullptr;
      const uint8_t* source = nullptr;
      if (i + kMinMatch <= n) {
        if (i >= 1 && Repeats3(row + i, row + i - 1)) {
          codes = &kGreyPixelMatches;
          source = row + i - 1;
        } else if (above != nullptr && Repeats3(row + i, above + i)) {
          codes = &above_matches_;
          source = above + i;
        }
      }
      if (codes != nullptr) {
        if (pending > 0) {
          w.Flush();
          pending = 0;
        }
        const size_t run = MatchLength(row + i, source, n - i);
        PutMatch(w, run, *codes);
        i += run;
        continue;
      }
      w.Put(kTables.literal[row[i]]);
      if (++pending == 5) {
        w.Flush();
        pending = 0;
      }
      ++i;
    }
    w.Flush();
  }

  // True when the three bytes at `a` equal those at `b` (which may overlap them).
  static bool Repeats3(const uint8_t* a, const uint8_t* b) {
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
  }

  // Writes rows [begin, end) as stored blocks, starting from the state before the block.
  void WriteStored(size_t begin, size_t end) {
    const size_t row_stream = row_bytes_ + 1;
    size_t remaining = (end - begin) * row_stream;
    size_t y = begin;
    size_t offset = 0;  // within the row's stream bytes: the filter byte, then the pixels
    BitWriter w{out_.data() + pos_, bit_buffer_, bit_count_};
    while (remaining > 0) {
      const size_t size = std::min(remaining, kMaxStored);
      w.Put(0b000, 3);  // not final, stored
      w.AlignToByte();
      uint8_t* p = w.out;
      p[0] = static_cast<uint8_t>(size);
      p[1] = static_cast<uint8_t>(size >> 8);
      p[2] = static_cast<uint8_t>(~size);
      p[3] = static_cast<uint8_t>(~size >> 8);
      p += 4;
      for (size_t left = size; left > 0;) {
        if (offset == 0) {
          *p++ = 0;
          offset = 1;
          --left;
          continue;
        }
        const size_t take = std::min(left, row_stream - offset);
        std::memcpy(p, Row(y) + offset - 1, take);
        p += take;
        left -= take;
        offset += take;
        if (offset == row_stream) {
          offset = 0;
          ++y;
        }
      }
      w.out = p;
      remaining -= size;
    }
    pos_ = static_cast<size_t>(w.out - out_.data());
    bit_buffer_ = w.buffer;
    bit_count_ = w.count;
  }

  const uint8_t* pixels_;
  const uint32_t width_;
  const uint32_t height_;
  const size_t stride_;
  const PngColour colour_;
  const size_t row_bytes_;
  // The row above is one stream row back; out of reach for rows wider than the window.
  const MatchCodes above_matches_;
  const bool above_in_window_;

  std::vector<uint8_t, UninitialisedAllocator<uint8_t>> out_;
  size_t pos_ = 0;
  size_t chunk_start_ = 0;
  uint64_t bit_buffer_ = 0;
  uint32_t bit_count_ = 0;
  uint32_t adler_ = 1;
};

}  // namespace

Result<std::vector<uint8_t>> EncodePng(const uint8_t* pixels,
                                       uint32_t width,
                                       uint32_t height,
                                       size_t stride,
                                       PngColour colour) {
  if (width == 0 || height == 0) {
    return Fail("image has zero width or height");
  }
  if (pixels == nullptr) {
    return Fail("no pixel data");
  }
  const size_t row_bytes = size_t{width} * BytesPerPixel(colour);
  if (width > kMaxDimension || height > kMaxDimension || row_bytes + 1 > kMaxRowBytes) {
    return Fail("image is too large");
  }
  if (stride < row_bytes) {
    return Fail("row stride is shorter than a row of pixels");
  }
  try {
    return Encoder(pixels, width, height, stride, colour).Encode();
  } catch (const std::bad_alloc&) {
    return Fail("out of memory");
  }
}

}  // namespace pellam
