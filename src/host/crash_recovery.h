#ifndef PELLAM_HOST_CRASH_RECOVERY_H_
#define PELLAM_HOST_CRASH_RECOVERY_H_

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "src/lib/engine_state.h"

namespace pellam {

// A page whose web process has ended is reloaded, and brings its open documents back from the
// saved session; the documents the ended page had open are closed first. A page that ends its
// process again within a short time is not reloaded in a loop: the window asks the user, in a
// message of its own, whether to reload it or to quit. `engine` and `window` outlive the view.
// Main thread only.
void RecoverFromCrashes(WebKitWebView* view, GtkWindow* window, const EngineState& engine);

}  // namespace pellam

#endif  // PELLAM_HOST_CRASH_RECOVERY_H_
