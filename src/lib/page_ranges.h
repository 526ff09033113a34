#ifndef PELLAM_LIB_PAGE_RANGES_H_
#define PELLAM_LIB_PAGE_RANGES_H_

#include <cstdint>
#include <string_view>
#include <vector>

#include "src/pdfium/result.h"

namespace pellam {

// A run of pages, 0-based, from `first` to `last` inclusive.
struct PageSpan {
  uint64_t first = 0;
  uint64_t last = 0;
  bool operator==(const PageSpan&) const = default;
};

// Reads pages to print as a print dialog takes them: 1-based pages and runs joined by commas,
// spaces allowed around each ("1-3, 7"), kept in the order given. Fails with a sentence for the
// user: "\"{text}\" is not a page range such as 1-3,7" when the text does not read as one, "page
// {n} is outside the document ({count} pages)" or "pages {a}-{b} are outside the document
// ({count} pages)" for the first piece that reaches beyond the document's `page_count` pages.
Result<std::vector<PageSpan>> ParsePageRanges(std::string_view text, uint64_t page_count);

}  // namespace pellam

#endif  // PELLAM_LIB_PAGE_RANGES_H_
