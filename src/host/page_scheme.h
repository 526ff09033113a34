#ifndef PELLAM_HOST_PAGE_SCHEME_H_
#define PELLAM_HOST_PAGE_SCHEME_H_

#include <webkit2/webkit2.h>

namespace pellam {

// Registers the page's own scheme on `context`: app://localhost/ serves the embedded page files,
// each with the content security policy. The scheme is registered as secure so that the page
// gets a stable origin of its own (its local storage survives restarts). Main thread only.
void RegisterPageScheme(WebKitWebContext* context);

}  // namespace pellam

#endif  // PELLAM_HOST_PAGE_SCHEME_H_
