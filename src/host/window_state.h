#ifndef PELLAM_HOST_WINDOW_STATE_H_
#define PELLAM_HOST_WINDOW_STATE_H_

#include <gtk/gtk.h>

namespace pellam {

// Gives the main window the size and maximised state it had when it was last closed, before it is
// shown, and keeps them for the next start (in the per-application data folder, beside the page's
// storage). A stored size that is unreadable or smaller than the window's minimum counts as none;
// one larger than the screen's work area is reduced to fit. Main thread only; call before the
// window is shown.
void KeepWindowState(GtkWindow* window);

}  // namespace pellam

#endif  // PELLAM_HOST_WINDOW_STATE_H_
