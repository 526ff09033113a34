#ifndef PELLAM_PDFIUM_PAGE_LINKS_H_
#define PELLAM_PDFIUM_PAGE_LINKS_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "src/pdfium/document.h"
#include "src/pdfium/records.h"
#include "src/pdfium/result.h"

namespace pellam {

// A page lists at most this many links (a contents page has a few hundred); the rest of a
// damaged or hostile page's are left out, so that the page is never asked to draw millions.
inline constexpr size_t kMaxPageLinks = 10'000;

// The links of page `index` of `doc`, placed on the displayed page: its link annotations in the
// engine's order, then the web addresses written in its text that no annotation covers already
// (one entry for each line such an address spans). An annotation leading to a destination or
// through a go-to action becomes a PageTarget, and is left out when it leads to no page of the
// document; a URI action a UriTarget; any other action an OtherTarget; an annotation with neither
// is left out. Fails as the page's text does for a page beyond the pages or one that cannot be
// loaded; a page whose text cannot be read has its annotations only. Worker thread only.
Result<std::vector<PageLink>> ReadPageLinks(OpenDocument& doc, uint64_t index);

}  // namespace pellam

#endif  // PELLAM_PDFIUM_PAGE_LINKS_H_
