#ifndef PELLAM_LIB_WANTED_PAGES_H_
#define PELLAM_LIB_WANTED_PAGES_H_

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "src/pdfium/records.h"

namespace pellam {

// The (document, page) pairs whose images the page currently shows or keeps ready, as it last
// reported them. A render asked for before a report that leaves its page out is no longer
// wanted; one asked for after the latest report is wanted whatever that report says, since the
// report could not know of it yet. Until the first report every render is wanted. Thread-safe.
class WantedPages {
 public:
  using Page = std::pair<DocumentId, uint64_t>;

  WantedPages();
  ~WantedPages();
  WantedPages(const WantedPages&) = delete;
  WantedPages& operator=(const WantedPages&) = delete;

  // Which report is the latest: taken when a render is asked for.
  uint64_t generation() const;
  // Replaces the set with `pages` (repeats allowed) as a new report.
  void Report(const std::vector<Page>& pages);
  // Whether a render of `page` asked for at `asked` (a generation()) is still wanted.
  bool Wants(Page page, uint64_t asked) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace pellam

#endif  // PELLAM_LIB_WANTED_PAGES_H_
