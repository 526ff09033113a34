#ifndef PELLAM_HOST_AUTOMATION_H_
#define PELLAM_HOST_AUTOMATION_H_

#include <webkit2/webkit2.h>

namespace pellam {

// Lets a WebDriver session drive the program (the --automation flag): the session's browsing
// context is the main web view, which must have been created controlled by automation. Main
// thread only; `view` must outlive `context`'s sessions.
void AllowAutomation(WebKitWebContext* context, WebKitWebView* view);

}  // namespace pellam

#endif  // PELLAM_HOST_AUTOMATION_H_
