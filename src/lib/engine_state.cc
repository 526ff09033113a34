/*
 * Builds the shared engine state: two image caches bounded by both entry count and bytes, a
 * document id counter starting at 1, and an empty wanted-pages report.
 */
#include "src/lib/engine_state.h"

#include <utility>

namespace pellam {

EngineState::EngineState(EngineSender sender)
    : sender(std::move(sender)),
      large_cache(std::make_shared<ImageCache>(kLargeCacheCapacity, kLargeCacheBytes)),
      small_cache(std::make_shared<ImageCache>(kSmallCacheCapacity, kSmallCacheBytes)),
      next_document_id(std::make_shared<std::atomic<uint32_t>>(1)),
      wanted_pages(std::make_shared<WantedPages>()) {}

}  // namespace pellam
