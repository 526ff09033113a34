#include "src/host/host_events.h"

#include <string>

namespace pellam {
namespace {

// The body of an async function with the arguments `name` and `payload`. WebKit converts only
// some GVariant types to script values (not arrays), so the payload comes as JSON text.
constexpr char kDispatchEvent[] =
    "if (typeof window.__pellamHostEvent === 'function')"
    " window.__pellamHostEvent(name, JSON.parse(payload));";

}  // namespace

void SendHostEvent(WebKitWebView* view, const char* name, const nlohmann::json& payload) {
  std::string text = payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  GVariantDict arguments;
  g_variant_dict_init(&arguments, nullptr);
  g_variant_dict_insert(&arguments, "name", "s", name);
  g_variant_dict_insert(&arguments, "payload", "s", text.c_str());
  webkit_web_view_call_async_javascript_function(
      view, kDispatchEvent, -1, g_variant_dict_end(&arguments), /*world_name=*/nullptr,
      /*source_uri=*/nullptr, /*cancellable=*/nullptr, /*callback=*/nullptr,
      /*user_data=*/nullptr);
}

}  // namespace pellam
