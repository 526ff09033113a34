#ifndef PELLAM_HOST_CLOSE_GUARD_H_
#define PELLAM_HOST_CLOSE_GUARD_H_

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace pellam {

// While the page holds values not yet saved, closing the window from the desktop (its close
// button, Alt+F4) does not close it: the page is told by the host event "close-requested" and
// asks the user, then closes the window itself (CloseWindowNow) or leaves it open. The page closing
// its view, as an automation session does, is never held up. Main thread only.
void GuardWindowClose(GtkWindow* window, WebKitWebView* view);

// Whether closing the window asks the page first.
void SetCloseGuard(GtkWindow* window, bool on);

// Closes the window without asking.
void CloseWindowNow(GtkWindow* window);

}  // namespace pellam

#endif  // PELLAM_HOST_CLOSE_GUARD_H_
