#include "src/host/display_restart.h"

#include <cstdio>
#include <vector>

#include "src/host/app_config.h"
#include "src/lib/commands.h"

namespace pellam {
namespace {

constexpr char kStateKey[] = "pellam-display-restart";

// The window is shown again after this long even when the new page never says it is drawn.
constexpr guint kLongestFreezeMs = 5000;

// Keys held while the display restarts, beyond which further keys are dropped.
constexpr size_t kMostHeldKeys = 256;

struct DisplayRestart {
  WebKitWebView* view = nullptr;
  GtkWindow* window = nullptr;
  const EngineState* engine = nullptr;
  bool restarting = false;
  GdkWindow* frozen = nullptr;  // the window whose drawing waits for the new page
  guint pending = 0;            // the restart, on the next turn of the main loop
  guint fallback = 0;           // shows the window again if the new page never says it is drawn
  std::vector<GdkEvent*> held_keys;
};

DisplayRestart* StateOf(WebKitWebView* view) {
  return static_cast<DisplayRestart*>(g_object_get_data(G_OBJECT(view), kStateKey));
}

void Finish(DisplayRestart& restart) {
  if (!restart.restarting)
    return;
  restart.restarting = false;
  if (restart.fallback != 0) {
    g_source_remove(restart.fallback);
    restart.fallback = 0;
  }
  if (restart.frozen) {
    gdk_window_thaw_updates(restart.frozen);
    g_object_unref(restart.frozen);
    restart.frozen = nullptr;
  }
  // Handed to the view as if they came now, in the order they were pressed.
  std::vector<GdkEvent*> keys;
  keys.swap(restart.held_keys);
  for (GdkEvent* key : keys) {
    gtk_widget_event(GTK_WIDGET(restart.view), key);
    gdk_event_free(key);
  }
}

gboolean HoldKey(GtkWidget*, GdkEvent* event, gpointer data) {
  auto* restart = static_cast<DisplayRestart*>(data);
  if (!restart->restarting)
    return FALSE;
  if (restart->held_keys.size() < kMostHeldKeys)
    restart->held_keys.push_back(gdk_event_copy(event));
  return TRUE;
}

gboolean Restart(gpointer data) {
  auto* restart = static_cast<DisplayRestart*>(data);
  restart->pending = 0;
  // The page asked with nothing open; anything still queued for it is of no use to the new one.
  CloseEveryDocument(*restart->engine);
  if (GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(restart->window))) {
    gdk_window_freeze_updates(window);
    restart->frozen = GDK_WINDOW(g_object_ref(window));
  }
  restart->fallback = g_timeout_add(
      kLongestFreezeMs,
      [](gpointer data) {
        auto* restart = static_cast<DisplayRestart*>(data);
        restart->fallback = 0;
        std::fprintf(stderr, "the restarted display did not say it was drawn; showing it\n");
        Finish(*restart);
        return G_SOURCE_REMOVE;
      },
      restart);
  std::fprintf(stderr, "restarting the display to give its memory back\n");
  webkit_web_view_terminate_web_process(restart->view);
  webkit_web_view_load_uri(restart->view, config::kPageUri);
  return G_SOURCE_REMOVE;
}

// A display that ends by itself while restarting is crash recovery's; the window is shown.
void OnWebProcessTerminated(WebKitWebView*,
                            WebKitWebProcessTerminationReason reason,
                            gpointer data) {
  if (reason != WEBKIT_WEB_PROCESS_TERMINATED_BY_API)
    Finish(*static_cast<DisplayRestart*>(data));
}

// The view is going: nothing is handed to it any more.
void Free(gpointer data) {
  auto* restart = static_cast<DisplayRestart*>(data);
  if (restart->pending != 0)
    g_source_remove(restart->pending);
  if (restart->fallback != 0)
    g_source_remove(restart->fallback);
  if (restart->frozen) {
    gdk_window_thaw_updates(restart->frozen);
    g_object_unref(restart->frozen);
  }
  for (GdkEvent* key : restart->held_keys)
    gdk_event_free(key);
  delete restart;
}

}  // namespace

void AllowDisplayRestart(WebKitWebView* view, GtkWindow* window, const EngineState& engine) {
  auto* restart = new DisplayRestart{.view = view, .window = window, .engine = &engine};
  g_object_set_data_full(G_OBJECT(view), kStateKey, restart, Free);
  g_signal_connect(view, "key-press-event", G_CALLBACK(HoldKey), restart);
  g_signal_connect(view, "key-release-event", G_CALLBACK(HoldKey), restart);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(OnWebProcessTerminated), restart);
}

void RestartDisplay(WebKitWebView* view) {
  DisplayRestart* restart = StateOf(view);
  // An automation session ends with its page's process: under automation the display stays.
  if (!restart || restart->restarting || webkit_web_view_is_controlled_by_automation(view))
    return;
  restart->restarting = true;
  restart->pending = g_idle_add(Restart, restart);
}

void DisplayShown(WebKitWebView* view) {
  if (DisplayRestart* restart = StateOf(view))
    Finish(*restart);
}

}  // namespace pellam
