/*
 * Lists a page's annotations as trees of replies. ReadPageAnnotations loads the page and passes
 * each annotation through ReadCandidate, recording in position_of_index where each page index
 * landed among the candidates. PlaceReplies then turns /IRT parent indices into candidate
 * positions, cuts loops, caps depth and fills `children`. Collect moves each listed root and its
 * descendants into the output depth first, counting replies against kMaxPageAnnotations too.
 */
#include "src/pdfium/annotations/page_annotations.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

#include "src/pdfium/annotations/annotation_text.h"
#include "src/pdfium/annotations/pdf_date.h"
#include "src/pdfium/annotations/rich_text.h"
#include "src/pdfium/page_geometry.h"
#include "src/pdfium/scoped.h"

namespace pellam {
namespace {

// Means "no parent" both as a page index and, after PlaceReplies, as a candidate position.
constexpr int kNoParent = -1;

// One annotation of the page that may be listed, before replies are placed.
struct Candidate {
  Annotation record;
  int parent = kNoParent;  // the page index of the annotation it answers
  bool hidden = false;
  size_t depth = 0;
  // Filled only by PlaceReplies, in increasing position, which is the page's order.
  std::vector<size_t> children;  // positions in the candidate list
};

bool IsOmittedKind(const std::string& kind) {
  return kind.empty() || kind == "link" || kind == "widget" || kind == "popup";
}

std::optional<std::string> Contents(FpdfAnnotation annot) {
  // Plain /Contents wins even when /RC is present; rich text is used only when Contents is absent,
  // and only if its plain text is not empty.
  if (std::optional<std::string> contents = AnnotationText(annot, "Contents"))
    return NormaliseLineBreaks(*contents);
  if (std::optional<std::string> rich = AnnotationText(annot, "RC")) {
    std::string plain = RichTextToPlain(*rich);
    if (!plain.empty())
      return plain;
  }
  return std::nullopt;
}

// The page index of the annotation that `annot` answers, kNoParent for none.
int ParentIndex(FpdfPage page, FpdfAnnotation annot) {
  const PdfiumApi& pdfium = Pdfium();
  ScopedAnnotation parent(pdfium.FPDFAnnot_GetLinkedAnnot(annot, "IRT"));
  if (!parent)
    return kNoParent;
  const int index = pdfium.FPDFPage_GetAnnotIndex(page, parent.get());
  // A linked annotation that the page itself does not list gives no parent.
  return index < 0 ? kNoParent : index;
}

std::optional<Candidate> ReadCandidate(FpdfPage page,
                                       FpdfAnnotation annot,
                                       const PageGeometry& geometry) {
  const PdfiumApi& pdfium = Pdfium();
  std::string kind = AnnotationText(annot, "Subtype").value_or("");
  // Subtypes compare case-insensitively: "Text" and "text" both become "text".
  std::ranges::transform(kind, kind.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (IsOmittedKind(kind))
    return std::nullopt;
  FpdfRectF box{};
  // An annotation whose rectangle cannot be read is no candidate at all, so its replies later lose
  // their parent.
  if (!pdfium.FPDFAnnot_GetRect(annot, &box))
    return std::nullopt;
  Candidate candidate;
  candidate.record = Annotation{
      .kind = std::move(kind),
      .rect = geometry.ToFractions(box.left, box.top, box.right, box.bottom),
      .author = AnnotationText(annot, "T"),
      .contents = Contents(annot),
      .subject = AnnotationText(annot, "Subj"),
      .modified = AnnotationDate(annot, "M"),
  };
  candidate.parent = ParentIndex(page, annot);
  // `hidden` only decides whether a root is listed; replies are collected whatever their flags.
  candidate.hidden =
      (pdfium.FPDFAnnot_GetFlags(annot) & (kFpdfAnnotFlagHidden | kFpdfAnnotFlagNoView)) != 0;
  return candidate;
}

// Turns page indices of parents into positions in `candidates`, cutting every answer that leads
// to no candidate or closes a loop, and placing replies deeper than kMaxReplyDepth beside their
// parent. Afterwards the parents form a forest.
void PlaceReplies(std::vector<Candidate>& candidates, const std::vector<int>& position_of_index) {
  for (Candidate& c : candidates) {
    // A parent index past the page's annotations, or one that names no candidate (omitted kind, no
    // rectangle, past the cap), becomes no parent.
    const bool known = c.parent >= 0 && static_cast<size_t>(c.parent) < position_of_index.size();
    c.parent = known ? position_of_index[c.parent] : kNoParent;
  }
  enum class State { kNew, kOnPath, kDone };
  std::vector<State> state(candidates.size(), State::kNew);
  std::vector<size_t> path;
  // Each walk climbs parents from `start`, marking kOnPath, until it reaches a root or a candidate
  // already visited; every candidate is walked from at most once.
  for (size_t start = 0; start < candidates.size(); ++start) {
    path.clear();
    int at = static_cast<int>(start);
    while (at != kNoParent && state[at] == State::kNew) {
      state[at] = State::kOnPath;
      path.push_back(static_cast<size_t>(at));
      at = candidates[at].parent;
    }
    // Meeting a kOnPath candidate means the walk came back round. For 0→1→2→0 from start 0: 0's
    // link is cut, 0 becomes a root, 2 gets depth 1 and 1 gets depth 2.
    if (at != kNoParent && state[at] == State::kOnPath)
      candidates[at].parent = kNoParent;  // the loop closes here
    // Depths from the top of the path down, each parent's already known.
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
      Candidate& c = candidates[*it];
      // A parent already at kMaxReplyDepth hands the reply to its own parent, making it a sibling:
      // a reply under a depth-32 parent gets depth 32, not 33.
      if (c.parent != kNoParent && candidates[c.parent].depth >= kMaxReplyDepth)
        c.parent = candidates[c.parent].parent;
      c.depth = c.parent == kNoParent ? 0 : candidates[c.parent].depth + 1;
      state[*it] = State::kDone;
    }
  }
  // Positions are visited in increasing order, so each parent's children keep the page's order.
  for (size_t i = 0; i < candidates.size(); ++i) {
    if (candidates[i].parent != kNoParent)
      candidates[candidates[i].parent].children.push_back(i);
  }
}

bool IsListedAlone(const Candidate& c) {
  // Only roots are tested here: a root is listed when it is not hidden and is a note, has contents
  // or has replies.
  return !c.hidden && (c.record.kind == "text" || c.record.contents || !c.children.empty());
}

// Moves candidate `at` and its replies into `out`, while fewer than kMaxPageAnnotations are
// listed.
void Collect(std::vector<Candidate>& candidates,
             size_t at,
             std::vector<Annotation>& out,
             size_t& listed) {
  // Once the cap is reached, this candidate and its whole subtree are dropped.
  if (listed >= kMaxPageAnnotations)
    return;
  ++listed;
  // The record is moved out; in a forest each candidate is reached from only one parent, so no
  // record is moved twice.
  Annotation record = std::move(candidates[at].record);
  for (size_t child : candidates[at].children)
    Collect(candidates, child, record.replies, listed);
  // The parent is appended only after its replies are filled into its own `replies` list.
  out.push_back(std::move(record));
}

}  // namespace

Result<std::vector<Annotation>> ReadPageAnnotations(OpenDocument& doc, uint64_t index) {
  auto page = doc.LoadPage(index);
  if (!page)
    return Fail(PageLoadFailure(index, page.error()));
  const PdfiumApi& pdfium = Pdfium();
  const PageGeometry geometry = PageGeometry::Of(page->get());
  std::vector<Annotation> annotations;
  // A page without a positive width and height (NaN included) lists nothing and does not fail.
  if (!(geometry.width() > 0) || !(geometry.height() > 0))
    return annotations;
  // A negative count from the engine is read as zero.
  const int count = std::max(0, pdfium.FPDFPage_GetAnnotCount(page->get()));
  std::vector<Candidate> candidates;
  std::vector<int> position_of_index(static_cast<size_t>(count), kNoParent);
  // Reading stops at kMaxPageAnnotations candidates; annotations past that cannot become parents
  // either.
  for (int i = 0; i < count && candidates.size() < kMaxPageAnnotations; ++i) {
    ScopedAnnotation annot(pdfium.FPDFPage_GetAnnot(page->get(), i));
    // An annotation the engine cannot open is skipped, and its index keeps no position.
    if (!annot)
      continue;
    if (std::optional<Candidate> candidate = ReadCandidate(page->get(), annot.get(), geometry)) {
      position_of_index[i] = static_cast<int>(candidates.size());
      candidates.push_back(std::move(*candidate));
    }
  }
  PlaceReplies(candidates, position_of_index);
  size_t listed = 0;
  for (size_t i = 0; i < candidates.size(); ++i) {
    // Only roots start a collection; replies come in through their parents.
    if (candidates[i].parent == kNoParent && IsListedAlone(candidates[i]))
      Collect(candidates, i, annotations, listed);
  }
  return annotations;
}

}  // namespace pellam
