/*
 * Collects a page's links as rectangles in fractions of the displayed page. ReadPageLinks loads
 * the page and its geometry, ReadAnnotationLinks adds every link annotation whose target TargetOf
 * resolves, then ReadWebLinks adds each line of a web address found in the page's text unless an
 * annotation's rectangle already holds its centre. Both readers append to one vector and stop once
 * it holds kMaxPageLinks entries.
 */
#include "src/pdfium/page_links.h"

#include <optional>
#include <string>

#include "src/pdfium/destination.h"
#include "src/pdfium/page_geometry.h"
#include "src/pdfium/scoped.h"
#include "src/pdfium/utf16.h"

namespace pellam {
namespace {

// The address of a URI action: ASCII by the file format's rule, passed on byte for byte.
std::string UriOf(FpdfDocument document, FpdfAction action) {
  const PdfiumApi& pdfium = Pdfium();
  // Asked first without a buffer for the length in bytes; zero gives an empty address.
  unsigned long length = pdfium.FPDFAction_GetURIPath(document, action, nullptr, 0);
  if (length == 0)
    return {};
  std::string uri(length, '\0');
  length = pdfium.FPDFAction_GetURIPath(document, action, uri.data(), length);
  // A second answer of zero or beyond the buffer gives an empty address rather than a read past
  // it.
  if (length == 0 || length > uri.size())
    return {};
  uri.resize(length);
  // Trailing zero bytes, such as a terminator, are dropped so the address ends at its last
  // character.
  while (!uri.empty() && uri.back() == '\0')
    uri.pop_back();
  return uri;
}

// What following the link annotation does; none for one that leads nowhere it can show.
std::optional<LinkTarget> TargetOf(OpenDocument& doc, FpdfLink link) {
  const PdfiumApi& pdfium = Pdfium();
  FpdfDocument document = doc.document();
  FpdfAction action = pdfium.FPDFLink_GetAction(link);
  FpdfDest dest = nullptr;
  if (action) {
    switch (pdfium.FPDFAction_GetType(action)) {
      case kFpdfActionUri:
        return UriTarget{UriOf(document, action)};
      case kFpdfActionGoTo:
        dest = pdfium.FPDFAction_GetDest(document, action);
        break;
      default:
        // Another document, a program, a script: the engine would read another document's
        // destination as one of this document's pages, so it is never asked for one.
        return OtherTarget{};
    }
  }
  // A /Dest of the annotation comes before its action.
  if (FpdfDest own = pdfium.FPDFLink_GetDest(document, link))
    dest = own;
  // Neither a /Dest nor a go-to action's destination: nothing to show.
  if (!dest)
    return std::nullopt;
  // None when the destination names no page of the document, so the link is left out.
  std::optional<PageTarget> target = ReadDestination(doc, dest);
  if (!target)
    return std::nullopt;
  return *target;
}

void ReadAnnotationLinks(OpenDocument& doc,
                         FpdfPage page,
                         const PageGeometry& geometry,
                         std::vector<PageLink>& links) {
  const PdfiumApi& pdfium = Pdfium();
  int position = 0;
  FpdfLink link = nullptr;
  // `position` is the engine's enumeration cursor, advanced by each call; the loop ends when the
  // engine reports no more links or the cap is reached.
  while (links.size() < kMaxPageLinks && pdfium.FPDFLink_Enumerate(page, &position, &link)) {
    FpdfRectF box{};
    // A link whose rectangle cannot be read could never be hit, so it is skipped.
    if (!link || !pdfium.FPDFLink_GetAnnotRect(link, &box))
      continue;
    if (std::optional<LinkTarget> target = TargetOf(doc, link))
      links.push_back({geometry.ToFractions(box.left, box.top, box.right, box.bottom), *target});
  }
}

// True when the centre of `rect` lies inside `area`, edges included: area {0.1, 0.1, 0.2, 0.1} and
// rect {0.15, 0.12, 0.02, 0.02} have centre (0.16, 0.13), inside.
bool Covers(const HitRect& area, const HitRect& rect) {
  const float cx = rect.x + rect.w / 2, cy = rect.y + rect.h / 2;
  return cx >= area.x && cx <= area.x + area.w && cy >= area.y && cy <= area.y + area.h;
}

// Only the first `count` entries, the annotations, are tested, so web links never hide one
// another.
bool CoveredByAny(const std::vector<PageLink>& links, size_t count, const HitRect& rect) {
  for (size_t i = 0; i < count; ++i) {
    if (Covers(links[i].rect, rect))
      return true;
  }
  return false;
}

std::optional<std::string> WebLinkUrl(FpdfPageLink web, int index) {
  const PdfiumApi& pdfium = Pdfium();
  // The length is in UTF-16 units; zero or less means no address.
  int length = pdfium.FPDFLink_GetURL(web, index, nullptr, 0);
  if (length <= 0)
    return std::nullopt;
  std::vector<uint16_t> units(static_cast<size_t>(length));
  length = pdfium.FPDFLink_GetURL(web, index, units.data(), length);
  if (length <= 0 || static_cast<size_t>(length) > units.size())
    return std::nullopt;
  return DecodeUtf16Units(units.data(), static_cast<size_t>(length));
}

void ReadWebLinks(FpdfTextPage text, const PageGeometry& geometry, std::vector<PageLink>& links) {
  const PdfiumApi& pdfium = Pdfium();
  ScopedWebLinks web(pdfium.FPDFLink_LoadWebLinks(text));
  if (!web)
    return;
  // Entries before this index came from annotations; later ones are web links just added.
  const size_t annotations = links.size();
  const int count = pdfium.FPDFLink_CountWebLinks(web.get());
  for (int i = 0; i < count && links.size() < kMaxPageLinks; ++i) {
    std::optional<std::string> url = WebLinkUrl(web.get(), i);
    if (!url || url->empty())
      continue;
    const int rects = pdfium.FPDFLink_CountRects(web.get(), i);
    // One rectangle for each line the address spans, each its own entry with the same address.
    for (int r = 0; r < rects && links.size() < kMaxPageLinks; ++r) {
      double left = 0, top = 0, right = 0, bottom = 0;
      if (!pdfium.FPDFLink_GetRect(web.get(), i, r, &left, &top, &right, &bottom))
        continue;
      HitRect rect = geometry.ToFractions(left, top, right, bottom);
      if (!CoveredByAny(links, annotations, rect))
        links.push_back({rect, UriTarget{*url}});
    }
  }
}

}  // namespace

Result<std::vector<PageLink>> ReadPageLinks(OpenDocument& doc, uint64_t index) {
  auto page = doc.LoadPage(index);
  if (!page)
    return Fail(PageLoadFailure(index, page.error()));
  const PageGeometry geometry = PageGeometry::Of(page->get());
  std::vector<PageLink> links;
  // A page without a positive width and height (or a NaN one) cannot take fractions of its size,
  // so it has no links.
  if (!(geometry.width() > 0) || !(geometry.height() > 0))
    return links;
  ReadAnnotationLinks(doc, page->get(), geometry, links);
  // Web links need the text page; when it cannot be loaded the annotations alone are returned.
  ScopedTextPage text(Pdfium().FPDFText_LoadPage(page->get()));
  if (text)
    ReadWebLinks(text.get(), geometry, links);
  return links;
}

}  // namespace pellam
