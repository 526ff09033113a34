#include "src/host/graphics_policy.h"

#include <glib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace pellam {

bool HasGpuRenderNode(std::string_view dri_dir) {
  std::error_code error;
  std::filesystem::directory_iterator it(std::filesystem::path(dri_dir), error);
  if (error)
    return false;
  for (const auto& entry : it) {
    if (entry.path().filename().string().starts_with("renderD"))
      return true;
  }
  return false;
}

void ChooseGraphics(WebKitSettings* settings) {
  if (!HasGpuRenderNode())
    webkit_settings_set_hardware_acceleration_policy(settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

namespace {

// The toolkit's switch for its GL support, and the GL dispatch library's list of GL drivers
// (pointing at no file, it finds none).
constexpr char kToolkitGl[] = "GDK_GL";
constexpr char kGlVendors[] = "__EGL_VENDOR_LIBRARY_FILENAMES";
constexpr char kNoGlVendor[] = "/nonexistent/no-gl-driver.json";

}  // namespace

SoftwareOnlyHost SoftwareOnlyHost::Prepare(std::string_view dri_dir) {
  SoftwareOnlyHost host;
  if (HasGpuRenderNode(dri_dir))
    return host;
  // A choice the user made in the environment stands.
  g_setenv(kToolkitGl, "disable", /*overwrite=*/FALSE);
  if (!g_getenv(kGlVendors)) {
    g_setenv(kGlVendors, kNoGlVendor, /*overwrite=*/TRUE);
    host.hid_gl_vendors_ = true;
  }
  return host;
}

void SoftwareOnlyHost::WebContextMade() {
  if (hid_gl_vendors_)
    g_unsetenv(kGlVendors);
  hid_gl_vendors_ = false;
}

}  // namespace pellam
