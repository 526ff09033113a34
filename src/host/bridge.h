#ifndef PELLAM_HOST_BRIDGE_H_
#define PELLAM_HOST_BRIDGE_H_

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "src/host/file_watch.h"
#include "src/lib/engine_state.h"
#include "src/lib/launch_path.h"

namespace pellam {

// What the page's calls reach. Every member must outlive the web view.
struct BridgeTargets {
  GtkWindow* window = nullptr;
  WebKitWebView* view = nullptr;
  const EngineState* engine = nullptr;
  LaunchPath* launch_path = nullptr;
  // Follows the documents that open_document and close_document open and close; may be null.
  FileWatch* file_watch = nullptr;
};

// Serves the page's calls on the script-message handler "pellam" of `manager`: messages
// {command, args} for the back-end commands, open_file_dialog, set_window_title, files_exist,
// open_external, set_fullscreen, choose_save_path, set_close_guard, close_window, print_document,
// app_info, quit, restart_display and display_shown. Every call is answered exactly once, on the
// main thread, with a JSON value or an error message; anything else is refused with "command {name}
// is not allowed". Main thread only.
void ServeBridge(WebKitUserContentManager* manager, const BridgeTargets& targets);

}  // namespace pellam

#endif  // PELLAM_HOST_BRIDGE_H_
