#ifndef PELLAM_HOST_TILE_SCHEME_H_
#define PELLAM_HOST_TILE_SCHEME_H_

#include <webkit2/webkit2.h>

#include "src/lib/engine_state.h"

namespace pellam {

// Registers the pdftile scheme on `context`. Each request is handed to the tile request with the
// request's URI; its answer is finished on the main thread, whichever thread it arrives on.
// `state` must outlive the context. Main thread only.
void RegisterTileScheme(WebKitWebContext* context, const EngineState& state);

}  // namespace pellam

#endif  // PELLAM_HOST_TILE_SCHEME_H_
