#ifndef PELLAM_PDFIUM_GREY_LEVELS_H_
#define PELLAM_PDFIUM_GREY_LEVELS_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace pellam {

// The grey level of every pixel of an R, G, B, A image (rows `stride` bytes apart), one byte a
// pixel with the rows packed, when every pixel is an opaque grey (R = G = B, A = 255); nullopt as
// soon as a row holds a pixel with colour or transparency. Safe on any thread.
std::optional<std::vector<uint8_t>> GreyLevels(const uint8_t* rgba,
                                               uint32_t width,
                                               uint32_t height,
                                               size_t stride);

}  // namespace pellam

#endif  // PELLAM_PDFIUM_GREY_LEVELS_H_
