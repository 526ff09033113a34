#ifndef PELLAM_HOST_HOST_EVENTS_H_
#define PELLAM_HOST_HOST_EVENTS_H_

#include <glib.h>
#include <webkit2/webkit2.h>

namespace pellam {

// Tells the page of a host event by calling its window.__pellamHostEvent(name, payload). The
// payload (a GVariant dictionary, consumed when floating) reaches the page as a structured value;
// no script is built from it. Does nothing when the page has not installed the function. Main
// thread only.
void SendHostEvent(WebKitWebView* view, const char* name, GVariant* payload);

}  // namespace pellam

#endif  // PELLAM_HOST_HOST_EVENTS_H_
