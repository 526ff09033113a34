#ifndef PELLAM_PDFIUM_RECORDS_H_
#define PELLAM_PDFIUM_RECORDS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pellam {

// Handle of an open document, issued by the open_document command from a counter starting at 1.
using DocumentId = uint32_t;

// A page's size in PDF points, as the engine reports it.
struct PageSize {
  float width = 0;
  float height = 0;
};

struct DocumentInfo {
  DocumentId id = 0;
  std::string path;                  // exactly as requested
  std::optional<std::string> title;  // absent when missing, undecodable or blank
  std::vector<PageSize> pages;       // page_count is pages.size()
};

struct OutlineNode {
  std::string title;  // empty when the bookmark has none
  std::optional<int32_t> page;
  std::vector<OutlineNode> children;
};

// One rectangle of a search hit in fractions of the page box, origin top-left, y downwards.
struct HitRect {
  float x = 0;
  float y = 0;
  float w = 0;
  float h = 0;
};

struct SearchHit {
  uint64_t page = 0;
  std::vector<HitRect> rects;  // never empty
};

}  // namespace pellam

#endif  // PELLAM_PDFIUM_RECORDS_H_
