#ifndef PELLAM_HOST_HOST_EVENTS_H_
#define PELLAM_HOST_HOST_EVENTS_H_

#include <webkit2/webkit2.h>

#include <nlohmann/json.hpp>

namespace pellam {

// Tells the page of a host event by calling its window.__pellamHostEvent(name, payload). Name and
// payload travel as arguments of a fixed function body (the payload as JSON text that the body
// parses), so no script is ever built from them. Does nothing when the page has not installed the
// function. Main thread only.
void SendHostEvent(WebKitWebView* view, const char* name, const nlohmann::json& payload);

}  // namespace pellam

#endif  // PELLAM_HOST_HOST_EVENTS_H_
