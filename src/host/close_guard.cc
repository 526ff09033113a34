/*
 * Keeps a per-window flag as object data. While the flag is set, the window's delete-event is
 * swallowed and the page is sent a close request instead; CloseWindowNow clears the flag before
 * closing.
 */
#include "src/host/close_guard.h"

#include <nlohmann/json.hpp>

#include "src/host/host_events.h"

namespace pellam {
namespace {

constexpr char kGuardKey[] = "pellam-close-guard";
constexpr char kCloseRequestedEvent[] = "close-requested";

gboolean OnDelete(GtkWidget* window, GdkEvent*, gpointer view) {
  if (!g_object_get_data(G_OBJECT(window), kGuardKey))
    return FALSE;
  SendHostEvent(WEBKIT_WEB_VIEW(view), kCloseRequestedEvent, nlohmann::json::object());
  // TRUE stops the default handler, so the window stays open.
  return TRUE;
}

}  // namespace

void GuardWindowClose(GtkWindow* window, WebKitWebView* view) {
  g_signal_connect(window, "delete-event", G_CALLBACK(OnDelete), view);
}

void SetCloseGuard(GtkWindow* window, bool on) {
  g_object_set_data(G_OBJECT(window), kGuardKey, on ? GINT_TO_POINTER(1) : nullptr);
}

void CloseWindowNow(GtkWindow* window) {
  SetCloseGuard(window, false);
  gtk_window_close(window);
}

}  // namespace pellam
