/*
 * Sets the window's full-screen state and tells the page when it changes. The state hangs on the
 * window as object data. SetFullscreen asks the window manager when it supports full screen.
 * Otherwise it covers the monitor by moving and resizing the window, keeping the old geometry to
 * restore later. OnWindowState reports changes the window manager makes, and Announce sends
 * "fullscreen-changed" only when the flag actually flips.
 */
#include "src/host/fullscreen.h"

#include <gdk/gdk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include "src/host/host_events.h"

namespace pellam {
namespace {

constexpr char kStateKey[] = "pellam-fullscreen";
constexpr char kChangedEvent[] = "fullscreen-changed";

struct FullscreenState {
  WebKitWebView* view = nullptr;
  // The state last announced to the page, and what IsFullscreen reports.
  bool on = false;
  // Set while the window covers its monitor by itself, with where it was before.
  bool covering = false;
  GdkRectangle before{};
};

FullscreenState* StateOf(GtkWindow* window) {
  return static_cast<FullscreenState*>(g_object_get_data(G_OBJECT(window), kStateKey));
}

void Announce(FullscreenState& state, bool on) {
  // Repeats are dropped, so a second report of the same state sends nothing.
  if (state.on == on)
    return;
  state.on = on;
  SendHostEvent(state.view, kChangedEvent, {{"on", on}});
}

// Whether a window manager on the window's display takes full-screen requests. Off X, the
// compositor always does.
bool ManagerMakesFullscreen(GtkWindow* window) {
#ifdef GDK_WINDOWING_X11
  GdkScreen* screen = gtk_window_get_screen(window);
  if (GDK_IS_X11_SCREEN(screen)) {
    // On X11, full screen is asked of the window manager only when it lists the full-screen state
    // hint as supported.
    return gdk_x11_screen_supports_net_wm_hint(
        screen, gdk_atom_intern_static_string("_NET_WM_STATE_FULLSCREEN"));
  }
#endif
  return true;
}

void Cover(GtkWindow* window, FullscreenState& state) {
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
  GdkMonitor* monitor =
      gdk_window ? gdk_display_get_monitor_at_window(gdk_window_get_display(gdk_window), gdk_window)
                 : nullptr;
  // With no realized window or no monitor, nothing changes and `on` stays false, so a later call
  // tries again.
  if (!monitor)
    return;
  GdkRectangle area{};
  gdk_monitor_get_geometry(monitor, &area);
  // The old geometry is saved before the move so that Uncover can put the window back.
  gtk_window_get_position(window, &state.before.x, &state.before.y);
  gtk_window_get_size(window, &state.before.width, &state.before.height);
  state.covering = true;
  gtk_window_move(window, area.x, area.y);
  gtk_window_resize(window, area.width, area.height);
  // Announced at once, because covering brings no full-screen window-state event.
  Announce(state, true);
}

void Uncover(GtkWindow* window, FullscreenState& state) {
  state.covering = false;
  gtk_window_move(window, state.before.x, state.before.y);
  gtk_window_resize(window, state.before.width, state.before.height);
  Announce(state, false);
}

gboolean OnWindowState(GtkWidget* widget, GdkEventWindowState* event, gpointer) {
  FullscreenState* state = StateOf(GTK_WINDOW(widget));
  // While covering, window-state events are ignored, since the window manager does not count the
  // window as full screen.
  if (state && !state->covering && (event->changed_mask & GDK_WINDOW_STATE_FULLSCREEN))
    Announce(*state, (event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0);
  // FALSE lets the window's other handlers see the event too.
  return FALSE;
}

}  // namespace

void FollowFullscreen(GtkWindow* window, WebKitWebView* view) {
  auto* state = new FullscreenState{.view = view};
  g_object_set_data_full(G_OBJECT(window), kStateKey, state,
                         [](gpointer data) { delete static_cast<FullscreenState*>(data); });
  // The handler finds the state through the window, so no data is passed.
  g_signal_connect(window, "window-state-event", G_CALLBACK(OnWindowState), nullptr);
}

void SetFullscreen(GtkWindow* window, bool on) {
  FullscreenState* state = StateOf(window);
  if (!state || state->on == on)
    return;
  // `covering` implies `on` is true, so reaching here means the request is to leave; the saved
  // geometry is restored.
  if (state->covering) {
    Uncover(window, *state);
  } else if (!on) {
    // The announcement waits for the window-state event that the window manager's change brings.
    gtk_window_unfullscreen(window);
  } else if (ManagerMakesFullscreen(window)) {
    gtk_window_fullscreen(window);
  } else {
    Cover(window, *state);
  }
}

bool IsFullscreen(GtkWindow* window) {
  FullscreenState* state = StateOf(window);
  return state && state->on;
}

}  // namespace pellam
