/*
 * Keeps a short list of shared pages, most recently used first, searched one by one.
 */
#include "src/pdfium/loaded_pages.h"

#include <algorithm>

#include "src/pdfium/scoped.h"

namespace pellam {

SharedPage ShareLoadedPage(FpdfPage page) {
  if (!page)
    return nullptr;
  return SharedPage(page, PageDeleter{});
}

SharedPage LoadedPages::Find(uint64_t index) {
  auto found = std::find_if(pages_.begin(), pages_.end(),
                            [index](const auto& kept) { return kept.first == index; });
  if (found == pages_.end())
    return nullptr;
  // Moves the found entry to the front and shifts the entries before it back by one.
  std::rotate(pages_.begin(), found, found + 1);
  return pages_.front().second;
}

void LoadedPages::Keep(uint64_t index, SharedPage page) {
  if (capacity_ == 0)
    return;
  // When full, the last entry, the least recently used, is dropped first.
  if (pages_.size() >= capacity_)
    pages_.pop_back();
  pages_.emplace(pages_.begin(), index, std::move(page));
}

}  // namespace pellam
