#include <algorithm>
#include <limits>
#include <optional>
#include <string>

#include "src/pdfium/page_geometry.h"
#include "src/pdfium/page_requests.h"
#include "src/pdfium/search_match.h"
#include "src/pdfium/search_page_text.h"
#include "src/pdfium/utf16.h"

namespace pellam {
namespace {

// Rectangles of one occurrence, in the engine's order.
std::vector<HitRect> OccurrenceRects(FpdfTextPage text,
                                     int start,
                                     int count,
                                     const PageGeometry& geometry) {
  const PdfiumApi& pdfium = Pdfium();
  std::vector<HitRect> rects;
  for (int i = 0; i < pdfium.FPDFText_CountRects(text, start, count); ++i) {
    double left = 0, top = 0, right = 0, bottom = 0;
    if (!pdfium.FPDFText_GetRect(text, i, &left, &top, &right, &bottom))
      break;
    rects.push_back(geometry.ToFractions(left, top, right, bottom));
  }
  return rects;
}

// A page loaded to be searched: the page, how it is drawn, and its text page (none for a page
// without a positive size or whose text the engine cannot give: such a page has no hits).
// Declared so that the text page is released before the page.
struct SearchedPage {
  SharedPage page;
  PageGeometry geometry;
  ScopedTextPage text;
};

// Page `index` loaded for a search; none when the engine cannot load it.
std::optional<SearchedPage> LoadSearchedPage(OpenDocument& doc, uint64_t index) {
  auto page = doc.LoadPage(index, PageUse::kPassing);
  if (!page)
    return std::nullopt;
  const PageGeometry geometry = PageGeometry::Of(page->get());
  SearchedPage searched{.page = std::move(*page), .geometry = geometry};
  if (searched.geometry.width() > 0 && searched.geometry.height() > 0)
    searched.text.reset(Pdfium().FPDFText_LoadPage(searched.page.get()));
  return searched;
}

// Appends a hit for every match that the engine gives rectangles for.
void AppendHits(const SearchedPage& page,
                uint64_t index,
                const PageSearchText& text,
                const std::vector<TextSpan>& matches,
                bool context,
                std::vector<SearchHit>& hits) {
  for (const TextSpan& match : matches) {
    const int start = text.CharIndex(match.begin);
    const int last = text.CharIndex(match.end - 1);
    std::vector<HitRect> rects =
        OccurrenceRects(page.text.get(), start, last - start + 1, page.geometry);
    if (rects.empty())
      continue;
    hits.push_back({.page = index, .rects = std::move(rects)});
    if (context)
      hits.back().context = ContextOf(text.text(), match);
  }
}

}  // namespace

Result<std::string> ReadPageText(OpenDocument& doc, uint64_t index) {
  auto loaded = LoadPageText(doc, index);
  if (!loaded)
    return Fail(std::move(loaded.error()));
  const PdfiumApi& pdfium = Pdfium();
  const ScopedTextPage& text = loaded->text;
  // The text the page shows: its own box, wherever that lies and however the page is turned.
  const FpdfRectF box = PageGeometry::Of(loaded->page.get()).PageBox();
  double left = std::min(box.left, box.right), right = std::max(box.left, box.right);
  double bottom = std::min(box.bottom, box.top), top = std::max(box.bottom, box.top);
  int n = pdfium.FPDFText_GetBoundedText(text.get(), left, top, right, bottom, nullptr, 0);
  if (n <= 0)
    return std::string();
  std::vector<uint16_t> units(n);
  int written =
      pdfium.FPDFText_GetBoundedText(text.get(), left, top, right, bottom, units.data(), n);
  // Should the engine ever write fewer units than it announced, keep only those.
  units.resize(std::clamp(written, 0, n));
  return DecodeUtf16Units(units.data(), units.size(), UnpairedSurrogate::kReplaced)
      .value_or(std::string());
}

Result<std::vector<SearchHit>> SearchPages(OpenDocument& doc,
                                           PageTexts texts,
                                           const SearchQuery& query,
                                           uint64_t first,
                                           uint64_t count,
                                           const PageSource& load_from) {
  std::vector<SearchHit> hits;
  auto load = [&](uint64_t p) { return LoadSearchedPage(load_from ? load_from() : doc, p); };
  // A query with nothing to match (empty, or only control characters) finds nothing.
  const Needle needle = FoldQuery(query.text, query.options);
  if (needle.folded.empty())
    return hits;
  uint64_t end = first > std::numeric_limits<uint64_t>::max() - count
                     ? std::numeric_limits<uint64_t>::max()
                     : first + count;
  end = std::min<uint64_t>(end, doc.pages().size());
  for (uint64_t p = first; p < end; ++p) {
    // A page whose text is kept is loaded only when it has matches.
    std::optional<SearchedPage> page;
    PageSearchText read;
    const PageSearchText* text = texts.cache.Find(texts.id, p);
    if (!text) {
      // A page the engine cannot load has no hits; the search goes on past it.
      page = load(p);
      if (!page)
        continue;
      if (page->text)
        read = ReadPageSearchText(page->text.get());
      text = &read;
    }
    const std::vector<TextSpan> matches = FindMatches(text->text(), needle);
    if (!matches.empty() && !page)
      page = load(p);
    if (!matches.empty() && page && page->text)
      AppendHits(*page, p, *text, matches, query.context, hits);
    if (text == &read)
      texts.cache.Insert(texts.id, p, std::move(read));
  }
  return hits;
}

}  // namespace pellam
