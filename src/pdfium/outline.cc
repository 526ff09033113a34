#include <unordered_set>

#include "src/pdfium/page_requests.h"
#include "src/pdfium/utf16.h"

namespace pellam {
namespace {

std::string BookmarkTitle(FpdfBookmark bookmark) {
  const PdfiumApi& pdfium = Pdfium();
  unsigned long length = pdfium.FPDFBookmark_GetTitle(bookmark, nullptr, 0);
  if (length == 0)
    return {};
  std::vector<uint8_t> buffer(length);
  length = pdfium.FPDFBookmark_GetTitle(bookmark, buffer.data(), length);
  if (length > buffer.size())
    return {};
  return DecodeUtf16LeBytes(buffer.data(), length).value_or(std::string());
}

std::optional<int32_t> BookmarkPage(FpdfDocument document, FpdfBookmark bookmark) {
  FpdfDest dest = Pdfium().FPDFBookmark_GetDest(document, bookmark);
  if (!dest)
    return std::nullopt;
  int index = Pdfium().FPDFDest_GetDestPageIndex(document, dest);
  if (index == -1)
    return std::nullopt;
  return index;
}

// One sibling chain being walked: where its nodes go and the next bookmark to take.
struct Chain {
  std::vector<OutlineNode>* nodes;
  FpdfBookmark next;
};

}  // namespace

std::vector<OutlineNode> ReadOutline(const OpenDocument& doc) {
  const PdfiumApi& pdfium = Pdfium();
  FpdfDocument document = doc.document();
  std::vector<OutlineNode> outline;
  FpdfBookmark first = pdfium.FPDFBookmark_GetFirstChild(document, nullptr);
  if (!first)
    return outline;

  // Depth first without recursion, so a deep outline cannot exhaust the stack. Each bookmark
  // becomes at most one node in the whole tree: a handle met again ends the chain it was met in,
  // since the siblings after it were walked from there already. That ends a sibling list looping
  // back on itself and a child link back to an ancestor, and keeps items that several parents
  // list as children from being expanded once per parent, which grows exponentially with the
  // levels of such sharing.
  std::unordered_set<FpdfBookmark> visited;
  std::vector<Chain> stack;
  stack.push_back({&outline, first});
  while (!stack.empty() && visited.size() < kMaxOutlineNodes) {
    Chain& chain = stack.back();
    FpdfBookmark bookmark = chain.next;
    if (!bookmark || !visited.insert(bookmark).second) {
      stack.pop_back();
      continue;
    }
    chain.next = pdfium.FPDFBookmark_GetNextSibling(document, bookmark);
    chain.nodes->push_back({BookmarkTitle(bookmark), BookmarkPage(document, bookmark), {}});
    if (stack.size() >= kMaxOutlineDepth)
      continue;
    if (FpdfBookmark child = pdfium.FPDFBookmark_GetFirstChild(document, bookmark)) {
      // Stays valid: this chain's node list grows again only after the children are done.
      std::vector<OutlineNode>* children = &chain.nodes->back().children;
      stack.push_back({children, child});
    }
  }
  return outline;
}

}  // namespace pellam
