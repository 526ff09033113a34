#include <unordered_set>

#include "src/pdfium/destination.h"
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
  return DecodeUtf16LeBytes(buffer.data(), length, UnpairedSurrogate::kReplaced)
      .value_or(std::string());
}

std::optional<int32_t> BookmarkPage(FpdfDocument document, FpdfBookmark bookmark) {
  return DestinationPageIndex(document, Pdfium().FPDFBookmark_GetDest(document, bookmark));
}

// One sibling chain being walked: where its nodes go and the next bookmark to take.
struct Chain {
  std::vector<OutlineNode>* nodes;
  FpdfBookmark next;
};

// The outline as a tree of nodes; with `bookmarks`, also every node's bookmark in the order the
// nodes were made (depth first, a node before its children).
std::vector<OutlineNode> WalkOutline(const OpenDocument& doc,
                                     std::vector<FpdfBookmark>* bookmarks) {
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
    if (bookmarks)
      bookmarks->push_back(bookmark);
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

size_t NodesIn(const std::vector<OutlineNode>& nodes) {
  size_t count = nodes.size();
  for (const OutlineNode& node : nodes)
    count += NodesIn(node.children);
  return count;
}

// Where the node at `path` comes in the order the walk made the nodes.
std::optional<size_t> NodeOrder(const std::vector<OutlineNode>& outline,
                                const std::vector<uint64_t>& path) {
  const std::vector<OutlineNode>* level = &outline;
  size_t order = 0;
  for (size_t depth = 0; depth < path.size(); ++depth) {
    if (path[depth] >= level->size())
      return std::nullopt;
    for (uint64_t i = 0; i < path[depth]; ++i)
      order += 1 + NodesIn((*level)[i].children);
    if (depth + 1 == path.size())
      return order;
    order += 1;  // the node itself, before its children
    level = &(*level)[path[depth]].children;
  }
  return std::nullopt;
}

}  // namespace

std::vector<OutlineNode> ReadOutline(const OpenDocument& doc) {
  return WalkOutline(doc, nullptr);
}

std::optional<PageTarget> ReadOutlineTarget(OpenDocument& doc, const std::vector<uint64_t>& path) {
  std::vector<FpdfBookmark> bookmarks;
  std::vector<OutlineNode> outline = WalkOutline(doc, &bookmarks);
  std::optional<size_t> order = NodeOrder(outline, path);
  if (!order || *order >= bookmarks.size())
    return std::nullopt;
  FpdfDocument document = doc.document();
  return ReadDestination(doc, Pdfium().FPDFBookmark_GetDest(document, bookmarks[*order]));
}

}  // namespace pellam
