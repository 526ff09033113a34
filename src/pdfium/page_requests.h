#ifndef PELLAM_PDFIUM_PAGE_REQUESTS_H_
#define PELLAM_PDFIUM_PAGE_REQUESTS_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "src/pdfium/document.h"
#include "src/pdfium/night_colours.h"
#include "src/pdfium/records.h"
#include "src/pdfium/rendered_page.h"
#include "src/pdfium/requests.h"
#include "src/pdfium/result.h"
#include "src/pdfium/search_text_cache.h"

namespace pellam {

// What the worker answers for one open document. Worker thread only; each returns a value or
// the error text to send back.

// Every outline item reached becomes one node, at most once in the whole tree. A damaged or
// hostile outline is cut, never followed without end: the walk stops after kMaxOutlineNodes
// nodes in all, and items deeper than kMaxOutlineDepth levels are left out (real outlines are a
// few levels deep; every layer that handles the tree, down to the page, then stays shallow).
inline constexpr size_t kMaxOutlineNodes = 100'000;
inline constexpr size_t kMaxOutlineDepth = 256;
std::vector<OutlineNode> ReadOutline(const OpenDocument& doc);

// Where the outline node at `path` leads (its index among its siblings at each level, from the
// top, in the tree ReadOutline gives), as an internal link's destination does: its page and its
// position on the page when the destination has one. None when there is no such node or it
// leads to no page of the document. Read on demand, when the entry is followed, since the
// position needs the target page's geometry.
std::optional<PageTarget> ReadOutlineTarget(OpenDocument& doc, const std::vector<uint64_t>& path);

Result<std::string> ReadPageText(OpenDocument& doc, uint64_t page);

// The kept search texts of one document.
struct PageTexts {
  SearchTextCache& cache;
  DocumentId id;
};

// What a search looks for, and how.
struct SearchQuery {
  std::string_view text;  // UTF-8, as typed
  MatchOptions options;
  bool context = false;  // give every hit its context
};

// Where a walk through many pages loads them: another handle on the same file (see
// EngineService::Walker), asked for only when a page has to be loaded.
using PageSource = std::function<OpenDocument&()>;

// Searches pages [first, first + count) of the document (limited to its pages), matching as
// FindMatches does. The text of every page searched is kept, so a later search loads only the
// pages that have matches; the hits are the same either way. A page the engine cannot load or
// read has no hits. Pages are loaded from `load_from` when given, else from `doc`.
Result<std::vector<SearchHit>> SearchPages(OpenDocument& doc,
                                           PageTexts texts,
                                           const SearchQuery& query,
                                           uint64_t first,
                                           uint64_t count,
                                           const PageSource& load_from = {});

// How a page image is drawn: as the document has it, in night colours with its pictures kept, or
// for a printer: annotations as they print (those marked not to print left out), pixels B, G, R,
// A as cairo lays them out.
enum class PageStyle { kDay, kNight, kPrint };

// A page whose pictures cover at least this share of it (a scanned page) is turned into night
// colours whole, pictures and all, so that its text reads light on dark like the rest.
inline constexpr double kMostlyPicturesShare = 0.7;

// Renders `page` exactly `width` pixels wide on white, turned clockwise by `quarter_turns`
// (0 to 3) beyond its own rotation; the error text on failure. For the night style the pixels
// are still drawn as by day, with the areas to keep noted (see FinishPageStyle).
Result<RenderedPage> RenderPage(OpenDocument& doc,
                                uint64_t page,
                                uint32_t width,
                                uint8_t quarter_turns = 0,
                                PageStyle style = PageStyle::kDay);

// Draws a page rendered in the night style in night colours (DrawNightColours), outside its
// picture areas; leaves a day page alone. Touches no engine object, so it may run on any thread.
void FinishPageStyle(RenderedPage& rendered);

// Encodes rendered pixels as PNG: 8-bit grey when every pixel is an opaque grey, else R, G, B,
// A. Touches no engine object, so it may run on any thread.
Result<PngBytes> EncodeRenderedPage(const RenderedPage& rendered, uint64_t page);

}  // namespace pellam

#endif  // PELLAM_PDFIUM_PAGE_REQUESTS_H_
