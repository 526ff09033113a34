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

// One sibling chain being walked: where its nodes go, the next bookmark to take, the handles it
// has passed, and the bookmark whose children it lists (null for the top level).
struct Chain {
  std::vector<OutlineNode>* nodes;
  FpdfBookmark next;
  std::unordered_set<FpdfBookmark> passed;
  FpdfBookmark owner;
};

}  // namespace

std::vector<OutlineNode> ReadOutline(const OpenDocument& doc) {
  const PdfiumApi& pdfium = Pdfium();
  FpdfDocument document = doc.document();
  std::vector<OutlineNode> outline;
  FpdfBookmark first = pdfium.FPDFBookmark_GetFirstChild(document, nullptr);
  if (!first)
    return outline;

  // Depth first without recursion, so a deep or looping outline cannot exhaust the stack. A
  // handle seen again in the same chain ends that chain; a link back to a bookmark on the
  // current path (an ancestor) ends the branch.
  std::vector<Chain> stack;
  std::unordered_set<FpdfBookmark> path;
  stack.push_back({&outline, first, {}, nullptr});
  while (!stack.empty()) {
    Chain& chain = stack.back();
    FpdfBookmark bookmark = chain.next;
    if (!bookmark || chain.passed.contains(bookmark) || path.contains(bookmark)) {
      path.erase(chain.owner);
      stack.pop_back();
      continue;
    }
    chain.passed.insert(bookmark);
    chain.next = pdfium.FPDFBookmark_GetNextSibling(document, bookmark);
    chain.nodes->push_back({BookmarkTitle(bookmark), BookmarkPage(document, bookmark), {}});
    if (FpdfBookmark child = pdfium.FPDFBookmark_GetFirstChild(document, bookmark)) {
      std::vector<OutlineNode>* children = &chain.nodes->back().children;
      path.insert(bookmark);
      stack.push_back({children, child, {}, bookmark});
    }
  }
  return outline;
}

}  // namespace pellam
