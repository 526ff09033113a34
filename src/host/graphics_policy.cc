#include "src/host/graphics_policy.h"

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

}  // namespace pellam
