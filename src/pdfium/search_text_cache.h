#ifndef PELLAM_PDFIUM_SEARCH_TEXT_CACHE_H_
#define PELLAM_PDFIUM_SEARCH_TEXT_CACHE_H_

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <utility>

#include "src/pdfium/records.h"
#include "src/pdfium/search_page_text.h"

namespace pellam {

// The text (PageSearchText) of recently searched pages of every open document, so that a later
// search finds its matches without the engine, and loads only the pages that have some. Least
// recently used pages leave first once the texts exceed the byte budget. Worker thread only.
class SearchTextCache {
 public:
  explicit SearchTextCache(size_t byte_budget) : byte_budget_(byte_budget) {}

  // The text of page `page`, made the most recently used; null when not held. Valid until the
  // next Insert or Drop.
  const PageSearchText* Find(DocumentId id, uint64_t page);
  // Holds `text` for the page (replacing what was held), evicting as the budget requires. A
  // text larger than the whole budget is not held.
  void Insert(DocumentId id, uint64_t page, PageSearchText text);
  // Lets go of every page of document `id`.
  void Drop(DocumentId id);
  // Bytes counted against the budget.
  size_t bytes() const { return bytes_; }

 private:
  using Key = std::pair<DocumentId, uint64_t>;
  using Entry = std::pair<Key, PageSearchText>;
  using Iterator = std::list<Entry>::iterator;

  static size_t Cost(const PageSearchText& text);
  void Remove(Iterator it);

  const size_t byte_budget_;
  size_t bytes_ = 0;
  std::list<Entry> entries_;  // most recently used first
  // Ordered, so that one document's pages are one range.
  std::map<Key, Iterator> index_;
};

}  // namespace pellam

#endif  // PELLAM_PDFIUM_SEARCH_TEXT_CACHE_H_
