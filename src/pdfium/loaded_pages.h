#ifndef PELLAM_PDFIUM_LOADED_PAGES_H_
#define PELLAM_PDFIUM_LOADED_PAGES_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "src/pdfium/pdfium_api.h"

namespace pellam {

// A loaded engine page, held by its document's kept pages and by the request using it; the page
// is closed when the last holder lets go, which must happen before its document closes.
using SharedPage = std::shared_ptr<fpdf_page_t>;

// Wraps a page the engine has just loaded; null stays null.
SharedPage ShareLoadedPage(FpdfPage page);

// The most recently used pages of one document, kept loaded: a page's content is parsed (and
// its images decoded) once, not again for every tile, text or search request that follows.
// Worker thread only.
class LoadedPages {
 public:
  explicit LoadedPages(size_t capacity) : capacity_(capacity) {}

  // The kept page `index`, made the most recently used; null when it is not kept.
  SharedPage Find(uint64_t index);
  // Keeps `page` as the most recently used, letting the least recently used go when full.
  void Keep(uint64_t index, SharedPage page);

 private:
  const size_t capacity_;
  std::vector<std::pair<uint64_t, SharedPage>> pages_;  // most recently used first
};

}  // namespace pellam

#endif  // PELLAM_PDFIUM_LOADED_PAGES_H_
