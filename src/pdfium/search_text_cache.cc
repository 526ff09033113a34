/*
 * Keeps page texts in a list ordered by use, together with a map from (document, page) to their
 * list nodes. Find moves a node to the front. Insert evicts from the back until the new cost fits.
 * bytes_ is the sum of Cost over the entries held.
 */
#include "src/pdfium/search_text_cache.h"

#include <iterator>

namespace pellam {

size_t SearchTextCache::Cost(const PageSearchText& text) {
  // The text, and roughly what holding it costs in the list and the index.
  return text.Bytes() + 128;
}

void SearchTextCache::Remove(Iterator it) {
  bytes_ -= Cost(it->second);
  index_.erase(it->first);
  entries_.erase(it);
}

const PageSearchText* SearchTextCache::Find(DocumentId id, uint64_t page) {
  auto found = index_.find({id, page});
  if (found == index_.end())
    return nullptr;
  // splice moves the node without invalidating iterators, so the map's stored iterators stay
  // valid.
  entries_.splice(entries_.begin(), entries_, found->second);
  return &found->second->second;
}

void SearchTextCache::Insert(DocumentId id, uint64_t page, PageSearchText text) {
  const Key key{id, page};
  if (auto found = index_.find(key); found != index_.end())
    Remove(found->second);
  const size_t cost = Cost(text);
  // This check comes before any eviction, so a text too large to hold leaves the cache as it was.
  if (cost > byte_budget_)
    return;
  while (!entries_.empty() && bytes_ + cost > byte_budget_)
    Remove(std::prev(entries_.end()));
  entries_.emplace_front(key, std::move(text));
  index_.emplace(key, entries_.begin());
  bytes_ += cost;
}

void SearchTextCache::Drop(DocumentId id) {
  // One document's keys sort together from {id, 0}. The iterator is advanced before Remove erases
  // that entry.
  auto it = index_.lower_bound({id, 0});
  while (it != index_.end() && it->first.first == id) {
    Iterator entry = it->second;
    ++it;
    Remove(entry);
  }
}

}  // namespace pellam
