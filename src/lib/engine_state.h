#ifndef PELLAM_LIB_ENGINE_STATE_H_
#define PELLAM_LIB_ENGINE_STATE_H_

#include <atomic>
#include <memory>

#include "src/lib/image_cache.h"
#include "src/lib/wanted_pages.h"
#include "src/pdfium/channel.h"

namespace pellam {

inline constexpr size_t kLargeCacheCapacity = 256;
inline constexpr size_t kSmallCacheCapacity = 1024;
// Images of photographs can be megabytes each, so the caches are bounded by bytes as well. A page
// of text drawn a column wide is 0.1 to 0.6 MB (a manual's page 1,000 px wide about 0.45 MB): the
// large cache keeps the last fifty or more pages seen, enough to scroll back without a render,
// and the small one some 250 thumbnails; a page further back costs one render, while a long read
// keeps the host's memory flat and small (the web view keeps the pages in view decoded itself).
inline constexpr size_t kLargeCacheBytes = size_t{24} << 20;
inline constexpr size_t kSmallCacheBytes = size_t{8} << 20;

// The back end's shared engine state. Copies share the caches and the id counter and hold a
// further sending end of the same worker queue.
struct EngineState {
  explicit EngineState(EngineSender sender);

  EngineSender sender;
  std::shared_ptr<ImageCache> large_cache;                  // widths of 513 and more
  std::shared_ptr<ImageCache> small_cache;                  // widths up to 512
  std::shared_ptr<std::atomic<uint32_t>> next_document_id;  // starts at 1
  std::shared_ptr<WantedPages> wanted_pages;                // the page's latest report
};

}  // namespace pellam

#endif  // PELLAM_LIB_ENGINE_STATE_H_
