#include <algorithm>
#include <limits>
#include <string>

#include "src/pdfium/page_geometry.h"
#include "src/pdfium/page_requests.h"
#include "src/pdfium/search_words.h"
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

// The text the engine's find searches (the whole page's), folded for the next search's MayMatch.
std::string FoldedTextOf(FpdfTextPage text) {
  const PdfiumApi& pdfium = Pdfium();
  const int count = pdfium.FPDFText_CountChars(text);
  if (count <= 0)
    return std::string();
  // One unit a character and the terminating NUL.
  std::vector<uint16_t> units(static_cast<size_t>(count) + 1);
  const int written = pdfium.FPDFText_GetText(text, /*start_index=*/0, count, units.data());
  return FoldPageText(units.data(), static_cast<size_t>(std::clamp(written - 1, 0, count)));
}

// Appends the page's hits and, when `fold_text`, returns its folded text. A page without a size
// or a text page has no hits and no text.
std::string SearchPage(FpdfPage page,
                       uint64_t index,
                       const std::vector<uint16_t>& query,
                       bool fold_text,
                       std::vector<SearchHit>& hits) {
  const PdfiumApi& pdfium = Pdfium();
  const PageGeometry geometry = PageGeometry::Of(page);
  if (!(geometry.width() > 0) || !(geometry.height() > 0))
    return std::string();
  ScopedTextPage text(pdfium.FPDFText_LoadPage(page));
  if (!text)
    return std::string();
  std::string folded = fold_text ? FoldedTextOf(text.get()) : std::string();
  ScopedSearch search(pdfium.FPDFText_FindStart(text.get(), query.data(), /*flags=*/0,
                                                /*start_index=*/0));
  if (!search)
    return folded;
  while (pdfium.FPDFText_FindNext(search.get())) {
    int start = pdfium.FPDFText_GetSchResultIndex(search.get());
    int count = pdfium.FPDFText_GetSchCount(search.get());
    std::vector<HitRect> rects = OccurrenceRects(text.get(), start, count, geometry);
    if (!rects.empty())
      hits.push_back({index, std::move(rects)});
  }
  return folded;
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
  return DecodeUtf16Units(units.data(), units.size()).value_or(std::string());
}

Result<std::vector<SearchHit>> SearchPages(OpenDocument& doc,
                                           PageTexts texts,
                                           const std::string& query,
                                           uint64_t first,
                                           uint64_t count) {
  std::vector<SearchHit> hits;
  if (query.empty())
    return hits;
  uint64_t end = first > std::numeric_limits<uint64_t>::max() - count
                     ? std::numeric_limits<uint64_t>::max()
                     : first + count;
  end = std::min<uint64_t>(end, doc.pages().size());
  if (first >= end)
    return hits;
  const std::vector<uint16_t> needle = EncodeUtf16WithNul(query);
  const std::optional<std::vector<std::string>> words = QueryWords(query);
  for (uint64_t p = first; p < end; ++p) {
    // A page whose text was kept and cannot match is not loaded at all.
    const std::string* kept = texts.cache.Find(texts.id, p);
    if (kept && words && !MayMatch(*kept, *words))
      continue;
    // A page the engine cannot load has no hits; the search goes on past it.
    auto page = doc.LoadPage(p, PageUse::kPassing);
    if (!page)
      continue;
    std::string folded = SearchPage(page->get(), p, needle, /*fold_text=*/kept == nullptr, hits);
    if (!kept)
      texts.cache.Insert(texts.id, p, std::move(folded));
  }
  return hits;
}

}  // namespace pellam
