#include "src/host/host_events.h"

namespace pellam {
namespace {

// The body of an async function whose arguments `name` and `payload` come from the GVariant.
constexpr char kDispatchEvent[] =
    "if (typeof window.__pellamHostEvent === 'function') window.__pellamHostEvent(name, payload);";

}  // namespace

void SendHostEvent(WebKitWebView* view, const char* name, GVariant* payload) {
  GVariantDict arguments;
  g_variant_dict_init(&arguments, nullptr);
  g_variant_dict_insert(&arguments, "name", "s", name);
  g_variant_dict_insert_value(&arguments, "payload", payload);
  webkit_web_view_call_async_javascript_function(view, kDispatchEvent, -1,
                                                 g_variant_dict_end(&arguments), /*world_name=*/
                                                 nullptr, /*source_uri=*/nullptr,
                                                 /*cancellable=*/nullptr, /*callback=*/nullptr,
                                                 /*user_data=*/nullptr);
}

}  // namespace pellam
