/*
 * Serves the tile URI scheme. Each WebKit request is passed by its URI to HandleTileRequest, whose
 * answer may arrive on any thread, and the answer is finished on the main thread. A 200 answer
 * that carries a PNG shares the renderer's bytes; any other answer sends its text.
 */
#include "src/host/tile_scheme.h"

#include <gio/gio.h>

#include <memory>
#include <string>
#include <utility>

#include "src/host/app_config.h"
#include "src/host/gobject_ptr.h"
#include "src/host/main_thread.h"
#include "src/host/scheme_response.h"
#include "src/lib/tile_request.h"

namespace pellam {
namespace {

// The body of a 200 refers to the shared PNG bytes instead of copying them.
GBytes* BytesOfPng(const SharedPng& png) {
  // A heap copy of the shared pointer keeps the PNG alive as long as the GBytes does; the free
  // function drops it when the body is released.
  auto* owner = new SharedPng(png);
  return g_bytes_new_with_free_func(
      png->data(), png->size(), [](gpointer p) { delete static_cast<SharedPng*>(p); }, owner);
}

GBytes* BytesOfText(const std::string& text) {
  return g_bytes_new(text.data(), text.size());
}

void FinishTileRequest(WebKitURISchemeRequest* request, const TileResponse& answer) {
  // A 200 answer without PNG bytes, or any other status, sends the text body instead.
  bool has_png = answer.status == 200 && answer.png;
  auto body = RefPtr<GBytes>::Adopt(has_png ? BytesOfPng(answer.png) : BytesOfText(answer.text));
  FinishSchemeRequest(request, body.get(), answer.status, /*content_type=*/nullptr, answer.headers);
}

void ServeTile(WebKitURISchemeRequest* request, gpointer data) {
  const auto& state = *static_cast<const EngineState*>(data);
  // The request stays referenced until its answer is finished, possibly after a render.
  std::shared_ptr<WebKitURISchemeRequest> held = ShareWithMainThread(request);
  // The callback copies `held`, so the request stays referenced until FinishTileRequest has run on
  // the main thread.
  HandleTileRequest(state, webkit_uri_scheme_request_get_uri(request), [held](TileResponse answer) {
    RunOnMainThread([held, answer = std::move(answer)] { FinishTileRequest(held.get(), answer); });
  });
}

}  // namespace

void RegisterTileScheme(WebKitWebContext* context, const EngineState& state) {
  // No destroy notify is given, so the context never frees `state`. The cast only fits the
  // gpointer slot, and ServeTile reads `state` as const.
  webkit_web_context_register_uri_scheme(context, config::kTileScheme, ServeTile,
                                         const_cast<EngineState*>(&state), nullptr);
}

}  // namespace pellam
