#ifndef PELLAM_PDFIUM_PICTURE_AREAS_H_
#define PELLAM_PDFIUM_PICTURE_AREAS_H_

#include <cstdint>
#include <vector>

#include "src/pdfium/night_colours.h"
#include "src/pdfium/pdfium_api.h"

namespace pellam {

// Form XObjects nested deeper than this are not looked into: real documents nest a few levels.
inline constexpr int kMaxPictureFormDepth = 32;

// Where the pictures of `page` lie on its image drawn `width` × `height` pixels: the bounds of
// every image object, those inside form XObjects included, as the engine draws the page (its box
// and /Rotate), rounded outwards to whole pixels and clipped to the image. Empty for a page
// without pictures. Worker thread only.
std::vector<PixelRect> PictureAreas(FpdfPage page, uint32_t width, uint32_t height);

}  // namespace pellam

#endif  // PELLAM_PDFIUM_PICTURE_AREAS_H_
