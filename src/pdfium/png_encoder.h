#ifndef PELLAM_PDFIUM_PNG_ENCODER_H_
#define PELLAM_PDFIUM_PNG_ENCODER_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "src/pdfium/result.h"

namespace pellam {

// The pixel layouts the encoder writes, each an 8-bit PNG colour type (the enumerator's value).
enum class PngColour : uint8_t {
  kGrey = 0,  // one byte a pixel: the grey level
  kRgba = 6,  // four bytes a pixel: R, G, B, A
};

// Encodes `pixels` (width*height pixels laid out as `colour` says, rows `stride` bytes apart) as a
// PNG: IHDR (bit depth 8, that colour type, no interlace), IDAT chunk(s), IEND; filter 0 on every
// row; fastest deflate.
//
// The deflate stream is written in one pass with the fixed code table, matching runs of repeated
// pixels and rows equal to the row above; a block that would not shrink is stored instead. Speed
// comes first, size second. On failure (no pixels, a zero or oversized image, a stride shorter
// than a row, no memory) returns a short description. Reads `pixels` only; safe on any thread.
Result<std::vector<uint8_t>> EncodePng(const uint8_t* pixels,
                                       uint32_t width,
                                       uint32_t height,
                                       size_t stride,
                                       PngColour colour);

}  // namespace pellam

#endif  // PELLAM_PDFIUM_PNG_ENCODER_H_
