/*
 * Keeps the last reported set of wanted (document, page) pairs together with a counter that each
 * report raises, both behind one mutex. A render takes generation() when it is asked for, and
 * later calls Wants with that value, so the check sees the set and counter change together.
 */
#include "src/lib/wanted_pages.h"

#include <functional>
#include <mutex>
#include <unordered_set>

namespace pellam {
namespace {

struct PageHash {
  size_t operator()(const WantedPages::Page& page) const {
    // Combines the page number with the document id; equal pairs always hash equally.
    return std::hash<uint64_t>()(page.second) * 31 + std::hash<DocumentId>()(page.first);
  }
};

}  // namespace

struct WantedPages::Impl {
  mutable std::mutex mutex;
  uint64_t generation = 0;  // 0: nothing reported yet
  std::unordered_set<Page, PageHash> pages;
};

WantedPages::WantedPages() : impl_(std::make_unique<Impl>()) {}

WantedPages::~WantedPages() = default;

uint64_t WantedPages::generation() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->generation;
}

void WantedPages::Report(const std::vector<Page>& pages) {
  std::unordered_set<Page, PageHash> next(pages.begin(), pages.end());
  std::lock_guard lock(impl_->mutex);
  impl_->pages = std::move(next);
  // Raising the counter under the same lock as the swap means any render asked at the old
  // generation is now judged by membership in the new set.
  ++impl_->generation;
}

bool WantedPages::Wants(Page page, uint64_t asked) const {
  std::lock_guard lock(impl_->mutex);
  // An unchanged generation means no report has arrived since the render was asked, so the render
  // is wanted. While the counter is 0 (no report yet), every render is asked at 0 and is therefore
  // wanted.
  return impl_->generation == asked || impl_->pages.contains(page);
}

}  // namespace pellam
