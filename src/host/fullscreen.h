#ifndef PELLAM_HOST_FULLSCREEN_H_
#define PELLAM_HOST_FULLSCREEN_H_

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace pellam {

// Full screen for the main window. The window manager makes the window full screen; on an X
// display without one that offers it (a bare session, a kiosk), the window covers its monitor by
// itself and comes back to its place and size when it leaves. The page hears of every change,
// whoever made it, through the host event "fullscreen-changed" {on}. Main thread only; `view`
// must live as long as `window`.
void FollowFullscreen(GtkWindow* window, WebKitWebView* view);

// Asks for full screen on or off; does nothing when the window is already so.
void SetFullscreen(GtkWindow* window, bool on);

// Whether the window is full screen (either way), so that its size then is not kept as its own.
bool IsFullscreen(GtkWindow* window);

}  // namespace pellam

#endif  // PELLAM_HOST_FULLSCREEN_H_
