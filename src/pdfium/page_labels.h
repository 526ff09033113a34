#ifndef PELLAM_PDFIUM_PAGE_LABELS_H_
#define PELLAM_PDFIUM_PAGE_LABELS_H_

#include "src/pdfium/document.h"
#include "src/pdfium/records.h"

namespace pellam {

// The label of every page of `doc` ("iv", "A-3"), in page order; a page without one, or with
// one that cannot be decoded, has none. None at all when no page has a label, which is also
// what a document without page labels gives. Worker thread only.
PageLabels ReadPageLabels(const OpenDocument& doc);

}  // namespace pellam

#endif  // PELLAM_PDFIUM_PAGE_LABELS_H_
