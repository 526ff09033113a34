#ifndef PELLAM_PDFIUM_REQUESTS_H_
#define PELLAM_PDFIUM_REQUESTS_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "src/pdfium/annotations/annotation_records.h"
#include "src/pdfium/records.h"
#include "src/pdfium/rendered_page.h"
#include "src/pdfium/reply.h"
#include "src/pdfium/search_folding.h"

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

// The page's annotations that carry text for a reader.
struct PageAnnotationsRequest {
  Reply<std::vector<Annotation>> reply{};
  DocumentId id = 0;
  uint64_t page = 0;
};

// One stretch of the document's attached files (ListAttachments).
struct AttachmentsRequest {
  Reply<AttachmentBatch> reply{};
  DocumentId id = 0;
  uint64_t first_page = 0;
  size_t listed_before = 0;
};

// Writes attached file `index` of the listing to a new file at `path`.
struct SaveAttachmentRequest {
  Reply<std::monostate> reply{};
  DocumentId id = 0;
  uint64_t index = 0;
  std::string path;
};

struct PropertiesRequest {
  Reply<DocumentProperties> reply{};
  DocumentId id = 0;
};

struct SearchRequest {
  Reply<std::vector<SearchHit>> reply{};
  DocumentId id = 0;
  std::string query;
  uint64_t first = 0;
  uint64_t count = 0;
  MatchOptions options{};
  bool context = false;  // give every hit its context
};

// The answer to a render that nobody wants any more: it is not rendered.
inline constexpr char kSkippedText[] = "skipped";

// Asked by the worker when a render reaches the head of the queue: false answers it kSkippedText
// without rendering. Runs on the worker thread; must be quick and must not call into the engine.
// Empty: always wanted.
using StillWanted = std::function<bool()>;

struct RenderRequest {
  Reply<PngBytes> reply{};
  DocumentId id = 0;
  uint64_t page = 0;
  uint32_t width = 0;         // already clamped to 16..6000 by the sender
  bool night = false;         // night colours, pictures kept (PageStyle::kNight)
  uint8_t quarter_turns = 0;  // clockwise, 0 to 3; `width` is the turned image's width
  StillWanted still_wanted{};
};

// One square of a page drawn `page_width` pixels wide: the pixels from (x, y) × `size` to the
// next multiple of `size`, cut at the page's right and bottom edges.
struct PageRegion {
  uint32_t page_width = 0;
  uint32_t x = 0;  // column of the square, from the left
  uint32_t y = 0;  // row of the square, from the top
  uint32_t size = 0;
  friend bool operator==(const PageRegion&, const PageRegion&) = default;
};

// A part of a page at a width too large to draw whole.
struct RegionRenderRequest {
  Reply<PngBytes> reply{};
  DocumentId id = 0;
  uint64_t page = 0;
  PageRegion region;   // already checked by the sender
  bool night = false;  // as RenderRequest
  StillWanted still_wanted{};
};

// The widgets of the document's form (DocumentForm::Fields).
struct FormFieldsRequest {
  Reply<std::vector<FormField>> reply{};
  DocumentId id = 0;
};

// Sets one field's value (DocumentForm::SetValue); answers the field's widgets as they now are.
struct SetFormValueRequest {
  Reply<std::vector<FormField>> reply{};
  DocumentId id = 0;
  std::string name;
  std::string value;
};

// Writes the document with its current values to a new file (SaveDocumentCopy).
struct SaveCopyRequest {
  Reply<void> reply{};
  DocumentId id = 0;
  std::string path;
};

// What the open of a document answered (its path as it was asked for), again.
struct DocumentInfoRequest {
  Reply<DocumentInfo> reply{};
  DocumentId id = 0;
};

// A page drawn for a printer, `width` pixels wide (its height as the page's proportions give),
// upright as the page shows itself, never in night colours; the pixels are answered as they are,
// not encoded.
struct PrintPageRequest {
  Reply<RenderedPage> reply{};
  DocumentId id = 0;
  uint64_t page = 0;
  uint32_t width = 0;  // from 1; the sender keeps the bitmap within its memory bound
};

using EngineRequest = std::variant<OpenRequest,
                                   CloseRequest,
                                   OutlineRequest,
                                   PageTextRequest,
                                   TextLayoutRequest,
                                   PageLinksRequest,
                                   PageLabelsRequest,
                                   OutlineTargetRequest,
                                   PageAnnotationsRequest,
                                   AttachmentsRequest,
                                   SaveAttachmentRequest,
                                   PropertiesRequest,
                                   SearchRequest,
                                   RenderRequest,
                                   RegionRenderRequest,
                                   FormFieldsRequest,
                                   SetFormValueRequest,
                                   SaveCopyRequest,
                                   DocumentInfoRequest,
                                   PrintPageRequest>;

}  // namespace pellam

#endif  // PELLAM_PDFIUM_REQUESTS_H_
