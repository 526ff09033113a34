#ifndef PELLAM_PDFIUM_DESTINATION_H_
#define PELLAM_PDFIUM_DESTINATION_H_

#include <cstdint>
#include <optional>

#include "src/pdfium/document.h"
#include "src/pdfium/pdfium_api.h"
#include "src/pdfium/records.h"

namespace pellam {

// Reads the destinations that outline entries and internal links lead to. `dest` is borrowed
// from the document and may be null. Worker thread only.

// The page index the engine resolves `dest` to; none when it resolves to none.
std::optional<int32_t> DestinationPageIndex(FpdfDocument document, FpdfDest dest);

// Where `dest` leads: one of the document's pages and, when the destination places the view's
// top edge (XYZ with a top, FitH and FitBH with a top, FitR), how far down the displayed page it
// does. None when it leads to no page of the document, an index beyond its pages included.
std::optional<PageTarget> ReadDestination(OpenDocument& doc, FpdfDest dest);

}  // namespace pellam

#endif  // PELLAM_PDFIUM_DESTINATION_H_
