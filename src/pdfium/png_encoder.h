#ifndef PELLAM_PDFIUM_PNG_ENCODER_H_
#define PELLAM_PDFIUM_PNG_ENCODER_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "src/pdfium/result.h"

namespace pellam {

// Encodes `rgba` (width*height pixels, 4 bytes each R,G,B,A, rows `stride` bytes apart) as a PNG:
// IHDR (8-bit, colour type 6, no interlace), IDAT chunk(s), IEND; filter 0 on every row; fastest
// deflate.
//
// The deflate stream is written in one pass with the fixed code table, matching runs of repeated
// pixels and rows equal to the row above; a block that would not shrink is stored instead. Speed
// comes first, size second. On failure (no pixels, a zero or oversized image, a stride below
// width * 4, no memory) returns a short description. Reads `rgba` only; safe on any thread.
Result<std::vector<uint8_t>> EncodePng(const uint8_t* rgba,
                                       uint32_t width,
                                       uint32_t height,
                                       size_t stride);

}  // namespace pellam

#endif  // PELLAM_PDFIUM_PNG_ENCODER_H_
