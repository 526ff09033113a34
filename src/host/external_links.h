#ifndef PELLAM_HOST_EXTERNAL_LINKS_H_
#define PELLAM_HOST_EXTERNAL_LINKS_H_

#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

#include "src/pdfium/result.h"

namespace pellam {

// True for a well-formed URL the system's default handler may be asked to open: http, https,
// mailto and tel only, so that the page can never start a program or open a local file.
bool IsExternalUrl(std::string_view url);

// Hands an external URL to the system's default handler. Fails with "{url} is not an external
// link" for anything IsExternalUrl refuses, or "could not open {url}: {reason}".
Result<void> OpenExternalUrl(const std::string& url);

// Keeps `view` on the page: every navigation away from it is refused. Links the user opens in a
// new window, or clicks with Ctrl or Shift held, go to the system's default handler when they are
// external. Reloads asked for by hand are refused too, and the web view's own context menu never
// shows (the page has its own). Main thread only.
void KeepViewOnPage(WebKitWebView* view);

}  // namespace pellam

#endif  // PELLAM_HOST_EXTERNAL_LINKS_H_
