#ifndef PELLAM_LIB_IMAGE_CACHE_H_
#define PELLAM_LIB_IMAGE_CACHE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "src/pdfium/records.h"

namespace pellam {

using SharedPng = std::shared_ptr<const std::vector<uint8_t>>;

struct TileKey {
  uint64_t page = 0;
  DocumentId id = 0;
  uint32_t width = 0;         // the clamped width actually rendered
  bool night = false;         // drawn in night colours
  uint8_t quarter_turns = 0;  // the view's turn, clockwise, 0 to 3
  // A region of the page drawn `width` wide: its column, row and size; size 0 for the whole page.
  uint32_t x = 0;
  uint32_t y = 0;
  uint32_t region_size = 0;
  uint32_t revision = 0;  // the page's form revision ("v=" of the URL)
  friend bool operator==(const TileKey&, const TileKey&) = default;
};

// Mutex-guarded least-recently-used map from TileKey to encoded PNG bytes, bounded both by a
// number of entries and by the bytes of the images it holds. Thread-safe; the lock is held only
// for one operation.
class ImageCache {
 public:
  ImageCache(size_t capacity, size_t byte_budget);
  ~ImageCache();
  ImageCache(const ImageCache&) = delete;
  ImageCache& operator=(const ImageCache&) = delete;

  // Marks a found entry most recently used.
  SharedPng Lookup(const TileKey& key);
  // Stores `png` under `key` as the most recently used entry (replacing the value of an existing
  // one), evicting least recently used entries until both bounds hold. An image larger than the
  // whole byte budget is not kept, and an entry it would replace is removed.
  void Insert(const TileKey& key, SharedPng png);
  // Removes every entry of document `id`.
  void Purge(DocumentId id);
  // Removes every entry of page `page` of document `id`: all widths, turns, styles and regions.
  void PurgePage(DocumentId id, uint64_t page);
  // Removes every entry.
  void Clear();
  size_t size() const;
  // Bytes of the images held.
  size_t bytes() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace pellam

#endif  // PELLAM_LIB_IMAGE_CACHE_H_
