#ifndef PELLAM_PDFIUM_ANNOTATIONS_PAGE_ANNOTATIONS_H_
#define PELLAM_PDFIUM_ANNOTATIONS_PAGE_ANNOTATIONS_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "src/pdfium/annotations/annotation_records.h"
#include "src/pdfium/document.h"
#include "src/pdfium/result.h"

namespace pellam {

// A page lists at most this many annotations, replies included; a hostile page's others are left
// out.
inline constexpr size_t kMaxPageAnnotations = 10'000;
// Replies nest at most this deep; a deeper reply is listed beside its parent instead.
inline constexpr size_t kMaxReplyDepth = 32;

// The annotations of page `index` that carry text for a reader, in the page's order: every
// annotation except links, form widgets and popups that is a note ("text"), has contents or is
// answered, and is not hidden. An annotation that answers another of the page (/IRT) is listed
// among that one's replies, hidden or not; a loop of answers is cut where it closes. Fails as the
// page's text does for a page beyond the pages or one that cannot be loaded. Worker thread only.
Result<std::vector<Annotation>> ReadPageAnnotations(OpenDocument& doc, uint64_t index);

}  // namespace pellam

#endif  // PELLAM_PDFIUM_ANNOTATIONS_PAGE_ANNOTATIONS_H_
