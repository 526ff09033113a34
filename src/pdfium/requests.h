#ifndef PELLAM_PDFIUM_REQUESTS_H_
#define PELLAM_PDFIUM_REQUESTS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "src/pdfium/records.h"
#include "src/pdfium/reply.h"

namespace pellam {

using PngBytes = std::vector<uint8_t>;

struct OpenRequest {
  Reply<DocumentInfo> reply{};
  std::string path;
  DocumentId id = 0;  // allocated by the sender
  // For this open only: the worker keeps it nowhere and no answer contains it.
  std::optional<std::string> password;
};

// Has no reply: closing is fire-and-forget.
struct CloseRequest {
  DocumentId id = 0;
};

struct OutlineRequest {
  Reply<std::vector<OutlineNode>> reply{};
  DocumentId id = 0;
};

struct PageTextRequest {
  Reply<std::string> reply{};
  DocumentId id = 0;
  uint64_t page = 0;
};

// The page's text as runs placed on the displayed page (TextLayout).
struct TextLayoutRequest {
  Reply<TextLayout> reply{};
  DocumentId id = 0;
  uint64_t page = 0;
};

// The page's links placed on the displayed page.
struct PageLinksRequest {
  Reply<std::vector<PageLink>> reply{};
  DocumentId id = 0;
  uint64_t page = 0;
};

struct PageLabelsRequest {
  Reply<PageLabels> reply{};
  DocumentId id = 0;
};

// Where one outline node leads; `path` is its index among its siblings at each level.
struct OutlineTargetRequest {
  Reply<std::optional<PageTarget>> reply{};
  DocumentId id = 0;
  std::vector<uint64_t> path;
};

struct SearchRequest {
  Reply<std::vector<SearchHit>> reply{};
  DocumentId id = 0;
  std::string query;
  uint64_t first = 0;
  uint64_t count = 0;
};

struct RenderRequest {
  Reply<PngBytes> reply{};
  DocumentId id = 0;
  uint64_t page = 0;
  uint32_t width = 0;         // already clamped to 16..6000 by the sender
  bool night = false;         // night colours, pictures kept (PageStyle::kNight)
  uint8_t quarter_turns = 0;  // clockwise, 0 to 3; `width` is the turned image's width
};

using EngineRequest = std::variant<OpenRequest,
                                   CloseRequest,
                                   OutlineRequest,
                                   PageTextRequest,
                                   TextLayoutRequest,
                                   PageLinksRequest,
                                   PageLabelsRequest,
                                   OutlineTargetRequest,
                                   SearchRequest,
                                   RenderRequest>;

}  // namespace pellam

#endif  // PELLAM_PDFIUM_REQUESTS_H_
