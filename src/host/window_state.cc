/*
 * Restores the main window's size and maximised flag from a key file in the user data folder, and
 * writes them back when the window is destroyed. KeepWindowState loads and clamps the stored
 * values, applies them, then heap-allocates one WindowState shared by three signal handlers. Size
 * allocation records the normal size, window-state events track maximising, and destroy saves the
 * state; the destroy connection's notify then frees it.
 */
#include "src/host/window_state.h"

#include <algorithm>
#include <memory>

#include "src/host/app_config.h"
#include "src/host/fullscreen.h"
#include "src/host/gobject_ptr.h"

namespace pellam {
namespace {

constexpr char kGroup[] = "window";

struct WindowState {
  int width = config::kWindowWidth;
  int height = config::kWindowHeight;
  bool maximized = false;
};

std::unique_ptr<char, GFreeDeleter> StateFile() {
  return std::unique_ptr<char, GFreeDeleter>(
      g_build_filename(g_get_user_data_dir(), config::kAppId, "window.ini", nullptr));
}

// Each value that is missing or not what it should be keeps its default.
WindowState LoadWindowState() {
  WindowState state;
  std::unique_ptr<GKeyFile, decltype(&g_key_file_free)> file(g_key_file_new(), g_key_file_free);
  // A missing or unparsable file leaves every field at its config default.
  if (!g_key_file_load_from_file(file.get(), StateFile().get(), G_KEY_FILE_NONE, nullptr))
    return state;
  GError* error = nullptr;
  // A missing or non-integer key returns 0 and sets `error`, and that 0 fails the minimum check
  // below. The error is cleared so the next call can use `error` again.
  int width = g_key_file_get_integer(file.get(), kGroup, "width", &error);
  g_clear_error(&error);
  int height = g_key_file_get_integer(file.get(), kGroup, "height", &error);
  g_clear_error(&error);
  // The two sizes are taken only as a pair. Example: a stored width of 900 with no height reads
  // the height as 0, so both keep their defaults.
  if (width >= config::kWindowMinWidth && height >= config::kWindowMinHeight) {
    state.width = width;
    state.height = height;
  }
  gboolean maximized = g_key_file_get_boolean(file.get(), kGroup, "maximized", &error);
  // Here false is a valid stored value, so the error, not the value, decides whether it is used.
  if (!error)
    state.maximized = maximized;
  g_clear_error(&error);
  return state;
}

void SaveWindowState(const WindowState& state) {
  std::unique_ptr<GKeyFile, decltype(&g_key_file_free)> file(g_key_file_new(), g_key_file_free);
  g_key_file_set_integer(file.get(), kGroup, "width", state.width);
  g_key_file_set_integer(file.get(), kGroup, "height", state.height);
  g_key_file_set_boolean(file.get(), kGroup, "maximized", state.maximized);
  std::unique_ptr<char, GFreeDeleter> path = StateFile();
  std::unique_ptr<char, GFreeDeleter> folder(g_path_get_dirname(path.get()));
  // Mode 0700 keeps the folder to the user. A failure here is not checked and simply makes the
  // save below fail.
  g_mkdir_with_parents(folder.get(), 0700);
  // Not kept (a full disk, a read-only folder): the next start uses the defaults.
  g_key_file_save_to_file(file.get(), path.get(), nullptr);
}

// A size that fits the work area of the screen the window will open on.
void FitToScreen(GtkWindow* window, WindowState& state) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  // Falls back to the first monitor when none is primary. With no monitor at all, the loaded size
  // is applied unclamped.
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (!monitor && gdk_display_get_n_monitors(display) > 0)
    monitor = gdk_display_get_monitor(display, 0);
  if (!monitor)
    return;
  GdkRectangle area;
  gdk_monitor_get_workarea(monitor, &area);
  // The upper bound is raised to the minimum so that clamp's low ≤ high always holds: a work area
  // narrower than the minimum gives the minimum width.
  state.width = std::clamp(state.width, config::kWindowMinWidth,
                           std::max(area.width, config::kWindowMinWidth));
  state.height = std::clamp(state.height, config::kWindowMinHeight,
                            std::max(area.height, config::kWindowMinHeight));
}

void OnSizeAllocate(GtkWidget* widget, GdkRectangle*, gpointer data) {
  auto* state = static_cast<WindowState*>(data);
  // The size to come back to is the one before maximising or going full screen.
  if (!state->maximized && !IsFullscreen(GTK_WINDOW(widget)))
    gtk_window_get_size(GTK_WINDOW(widget), &state->width, &state->height);
}

gboolean OnWindowState(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  // The flag is recomputed from every event, so leaving maximised clears it and the next
  // allocation records the size again.
  static_cast<WindowState*>(data)->maximized =
      (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
  // Returning FALSE lets other handlers see the event too.
  return FALSE;
}

void OnDestroy(GtkWidget*, gpointer data) {
  SaveWindowState(*static_cast<WindowState*>(data));
}

void DeleteState(gpointer data, GClosure*) {
  delete static_cast<WindowState*>(data);
}

}  // namespace

void KeepWindowState(GtkWindow* window) {
  auto* state = new WindowState(LoadWindowState());
  FitToScreen(window, *state);
  gtk_window_set_default_size(window, state->width, state->height);
  // Maximising before the window is shown is applied when it is first mapped, on top of the
  // default size set above.
  if (state->maximized)
    gtk_window_maximize(window);
  g_signal_connect(window, "size-allocate", G_CALLBACK(OnSizeAllocate), state);
  g_signal_connect(window, "window-state-event", G_CALLBACK(OnWindowState), state);
  // The last handler owns the state and frees it with the window.
  g_signal_connect_data(window, "destroy", G_CALLBACK(OnDestroy), state, DeleteState,
                        GConnectFlags{});
}

}  // namespace pellam
