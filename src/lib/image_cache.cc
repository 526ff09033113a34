#include "src/lib/image_cache.h"

#include <functional>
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
    return hash * 31 + std::hash<uint32_t>()(key.width);
  }
};

}  // namespace

struct ImageCache::Impl {
  using Entry = std::pair<TileKey, SharedPng>;

  explicit Impl(size_t capacity) : capacity(capacity) {}

  // Moves an entry to the front, the most recently used end.
  void Touch(std::list<Entry>::iterator it) { entries.splice(entries.begin(), entries, it); }

  const size_t capacity;
  mutable std::mutex mutex;
  std::list<Entry> entries;  // most recently used first
  std::unordered_map<TileKey, std::list<Entry>::iterator, TileKeyHash> index;
};

ImageCache::ImageCache(size_t capacity) : impl_(std::make_unique<Impl>(capacity)) {}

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
  if (auto found = impl_->index.find(key); found != impl_->index.end()) {
    found->second->second = std::move(png);
    impl_->Touch(found->second);
    return;
  }
  if (impl_->capacity == 0)
    return;
  if (impl_->entries.size() >= impl_->capacity) {
    impl_->index.erase(impl_->entries.back().first);
    impl_->entries.pop_back();
  }
  impl_->entries.emplace_front(key, std::move(png));
  impl_->index.emplace(key, impl_->entries.begin());
}

void ImageCache::Purge(DocumentId id) {
  std::lock_guard lock(impl_->mutex);
  for (auto it = impl_->entries.begin(); it != impl_->entries.end();) {
    if (it->first.id == id) {
      impl_->index.erase(it->first);
      it = impl_->entries.erase(it);
    } else {
      ++it;
    }
  }
}

void ImageCache::Clear() {
  std::lock_guard lock(impl_->mutex);
  impl_->index.clear();
  impl_->entries.clear();
}

size_t ImageCache::size() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->entries.size();
}

}  // namespace pellam
