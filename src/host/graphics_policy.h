#ifndef PELLAM_HOST_GRAPHICS_POLICY_H_
#define PELLAM_HOST_GRAPHICS_POLICY_H_

#include <webkit2/webkit2.h>

#include <string_view>

namespace pellam {

// True when the machine offers a GPU render node (/dev/dri/renderD*) that a GL driver can use.
bool HasGpuRenderNode(std::string_view dri_dir = "/dev/dri");

// Chooses how the web view draws. Without a GPU, accelerated compositing runs GL in software and
// costs seconds at start and most of every frame; the plain software painter is several times
// faster there. With a GPU the web view keeps its own default.
void ChooseGraphics(WebKitSettings* settings);

}  // namespace pellam

#endif  // PELLAM_HOST_GRAPHICS_POLICY_H_
