#ifndef PELLAM_HOST_DISPLAY_RESTART_H_
#define PELLAM_HOST_DISPLAY_RESTART_H_

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "src/lib/engine_state.h"

namespace pellam {

// The page's display (its web process) started afresh at the page's request, once it has nothing
// open: the memory a reading session leaves in that process (decoded images, the script heap,
// code paged in) goes back to the system. The window keeps showing its last picture until the new
// page says it has drawn itself, at most a few seconds; keys pressed meanwhile are held and then
// reach the new page in order. `engine` and `window` outlive the view. Main thread only.
void AllowDisplayRestart(WebKitWebView* view, GtkWindow* window, const EngineState& engine);

// Ends the view's web process and loads the page again (on the next turn of the main loop, so
// that the answer to the request goes first). Nothing happens while a restart is under way, nor
// under automation.
void RestartDisplay(WebKitWebView* view);

// The page has drawn its first frame: the window shows it and the held keys reach it.
void DisplayShown(WebKitWebView* view);

}  // namespace pellam

#endif  // PELLAM_HOST_DISPLAY_RESTART_H_
