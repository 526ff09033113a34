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

// Without a GPU, the host process never draws with GL: the web view paints in software and hands
// its frames over in shared memory. Yet the toolkit probes GL visuals when it opens the display,
// and the web context sets up a GL display when it is made; each loads the software GL driver and
// its code generator, about 50 MiB of memory that is never used. Called first thing, before any
// thread starts, it keeps the toolkit from probing (unless the user chose otherwise); the
// returned guard keeps the web context from setting up GL while it is made, and lets the web
// process, started later, find GL as usual (it needs a GL display to start at all).
class SoftwareOnlyHost {
 public:
  static SoftwareOnlyHost Prepare(std::string_view dri_dir = "/dev/dri");
  // Lets processes started from now on find the GL driver.
  void WebContextMade();

 private:
  bool hid_gl_vendors_ = false;
};

}  // namespace pellam

#endif  // PELLAM_HOST_GRAPHICS_POLICY_H_
