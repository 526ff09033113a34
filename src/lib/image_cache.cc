/*
 * A least-recently-used cache of encoded images, built from a list ordered most recent first and a
 * hash map from each key to its list node. Every public method takes the mutex for its whole run.
 * Insert drops any old value, evicts from the tail until the new image fits, then pushes to the
 * front. `bytes` is kept equal to the sum of the held images' sizes by each add and remove.
 */
#include "src/lib/image_cache.h"

#include <functional>
#include <iterator>
#include <list>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace pellam {
namespace {

struct TileKeyHash {
  size_t operator()(const TileKey& key) const {
    size_t hash = std::hash<uint64_t>()(key.page);
    hash = hash * 31 + std::hash<uint32_t>()(key.id);
    hash = hash * 31 + std::hash<uint32_t>()(key.width);
    hash = hash * 31 + std::hash<uint32_t>()(key.x);
    hash = hash * 31 + std::hash<uint32_t>()(key.y);
    hash = hash * 31 + std::hash<uint32_t>()(key.region_size);
    hash = hash * 31 + std::hash<uint32_t>()(key.revision);
    // Shifting the hash left by three bits leaves room for quarter_turns*2 (0 to 6) plus the night
    // bit, so turns 3 at night adds 7.
    return hash * 8 + key.quarter_turns * 2u + (key.night ? 1 : 0);
  }
};

}  // namespace

struct ImageCache::Impl {
  using Entry = std::pair<TileKey, SharedPng>;

  using Iterator = std::list<Entry>::iterator;

  Impl(size_t capacity, size_t byte_budget) : capacity(capacity), byte_budget(byte_budget) {}

  // Moves an entry to the front, the most recently used end.
  void Touch(Iterator it) { entries.splice(entries.begin(), entries, it); }

  // Returns the following node so the purge loops can keep walking while erasing. It keeps the
  // byte sum, the index and the list in step.
  Iterator Remove(Iterator it) {
    bytes -= it->second->size();
    index.erase(it->first);
    return entries.erase(it);
  }

  // Evicts from the least recently used end until `incoming` more bytes and one more entry fit.
  void MakeRoom(size_t incoming) {
    // `>= capacity` leaves room for the one entry about to be added: with capacity 2 and two
    // entries held, one is evicted. An empty list ends the loop, and Insert has already rejected
    // images over the budget, so the new one then fits.
    while (!entries.empty() && (entries.size() >= capacity || bytes + incoming > byte_budget)) {
      Remove(std::prev(entries.end()));
    }
  }

  const size_t capacity;
  const size_t byte_budget;
  mutable std::mutex mutex;
  std::list<Entry> entries;  // most recently used first
  // List iterators stay valid across splice and the erasure of other nodes, which is why the map
  // can hold them.
  std::unordered_map<TileKey, Iterator, TileKeyHash> index;
  size_t bytes = 0;  // sum of the held images' sizes
};

ImageCache::ImageCache(size_t capacity, size_t byte_budget)
    : impl_(std::make_unique<Impl>(capacity, byte_budget)) {}

ImageCache::~ImageCache() = default;

SharedPng ImageCache::Lookup(const TileKey& key) {
  std::lock_guard lock(impl_->mutex);
  auto found = impl_->index.find(key);
  if (found == impl_->index.end())
    return nullptr;
  impl_->Touch(found->second);
  return found->second->second;
}

void ImageCache::Insert(const TileKey& key, SharedPng png) {
  std::lock_guard lock(impl_->mutex);
  // A replaced value leaves first, so that its bytes do not count against the new one.
  if (auto found = impl_->index.find(key); found != impl_->index.end())
    impl_->Remove(found->second);
  const size_t size = png->size();
  // An oversized image or a zero capacity returns here, after any old entry under `key` has
  // already been removed.
  if (impl_->capacity == 0 || size > impl_->byte_budget)
    return;
  impl_->MakeRoom(size);
  impl_->entries.emplace_front(key, std::move(png));
  impl_->index.emplace(key, impl_->entries.begin());
  impl_->bytes += size;
}

void ImageCache::Purge(DocumentId id) {
  std::lock_guard lock(impl_->mutex);
  // A purge scans every entry, whatever the document or page.
  for (auto it = impl_->entries.begin(); it != impl_->entries.end();)
    it = it->first.id == id ? impl_->Remove(it) : std::next(it);
}

void ImageCache::PurgePage(DocumentId id, uint64_t page) {
  std::lock_guard lock(impl_->mutex);
  for (auto it = impl_->entries.begin(); it != impl_->entries.end();)
    it = it->first.id == id && it->first.page == page ? impl_->Remove(it) : std::next(it);
}

void ImageCache::Clear() {
  std::lock_guard lock(impl_->mutex);
  impl_->index.clear();
  impl_->entries.clear();
  impl_->bytes = 0;
}

size_t ImageCache::size() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->entries.size();
}

size_t ImageCache::bytes() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->bytes;
}

}  // namespace pellam
