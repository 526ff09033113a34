#ifndef PELLAM_HOST_SCHEME_RESPONSE_H_
#define PELLAM_HOST_SCHEME_RESPONSE_H_

#include <webkit2/webkit2.h>

#include <string>
#include <utility>
#include <vector>

namespace pellam {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// Finishes `request` with `status`, the headers in their order and `body` (referenced, not
// copied). `content_type` may be null. Main thread only.
void FinishSchemeRequest(WebKitURISchemeRequest* request,
                         GBytes* body,
                         guint status,
                         const char* content_type,
                         const HeaderList& headers);

}  // namespace pellam

#endif  // PELLAM_HOST_SCHEME_RESPONSE_H_
