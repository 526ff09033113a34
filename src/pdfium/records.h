#ifndef PELLAM_PDFIUM_RECORDS_H_
#define PELLAM_PDFIUM_RECORDS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace pellam {

// Handle of an open document, issued by the open_document command from a counter starting at 1.
using DocumentId = uint32_t;

// A page's size in PDF points, as the engine reports it.
struct PageSize {
  float width = 0;
  float height = 0;
};

struct DocumentInfo {
  DocumentId id = 0;
  std::string path;                  // exactly as requested
  std::optional<std::string> title;  // absent when missing, undecodable or blank
  std::vector<PageSize> pages;       // page_count is pages.size()
};

struct OutlineNode {
  std::string title;  // empty when the bookmark has none
  std::optional<int32_t> page;
  std::vector<OutlineNode> children;
};

// One rectangle of a search hit in fractions of the page box, origin top-left, y downwards.
struct HitRect {
  float x = 0;
  float y = 0;
  float w = 0;
  float h = 0;
};

// The page's text around a search hit, on one line: the matched text and a little on each side.
struct HitContext {
  std::string before;
  std::string match;
  std::string after;
};

struct SearchHit {
  uint64_t page = 0;
  std::vector<HitRect> rects;         // never empty
  std::optional<HitContext> context;  // when asked for
};

// How a run follows the one before it in the page's reading text.
enum class RunBreak {
  kLine,    // it begins another line (the page's first run too)
  kSpace,   // it goes on along the same line after a space or a gap
  kDirect,  // it goes on without a space: the rest of a word broken by a line-end hyphen
};

// A stretch of a page's text along one line in one direction, for the page's text layer. (x, y)
// is the corner where the run begins, at the top of its glyphs (the top-left corner for upright
// text); w and h are its length and height before it is turned by `angle`. All four are
// fractions of the displayed page's width and height, like HitRect.
struct TextRun {
  std::string text;  // words separated by single spaces; no leading or trailing space; right-
                     // to-left words in the order they are read
  float x = 0;
  float y = 0;
  float w = 0;
  float h = 0;
  int32_t angle = 0;  // the run's direction on the displayed page, degrees clockwise, 0 to 359
  RunBreak before = RunBreak::kLine;
  // The text ends in a hyphen that breaks a word at the end of the line; the word goes on in the
  // next run, and the reading text drops the hyphen.
  bool hyphen = false;
};

// A page's runs in the engine's reading order.
struct TextLayout {
  std::vector<TextRun> runs;
};

// Where an internal destination leads: a page of the document and, when the destination places
// the view, how far down the displayed page it does, as a fraction of the page's height (0 to 1).
struct PageTarget {
  uint64_t page = 0;
  std::optional<float> at;
};

// A link to an address outside the document, as the file gives it (not checked here).
struct UriTarget {
  std::string uri;
};

// A link that is shown but never carried out: a launch, another document, anything else.
struct OtherTarget {};

using LinkTarget = std::variant<PageTarget, UriTarget, OtherTarget>;

// One link area of a page, in fractions of the displayed page like HitRect.
struct PageLink {
  HitRect rect;
  LinkTarget target;
};

// Each page's label in page order (none for a page without one), or none at all for a document
// without page labels.
using PageLabels = std::optional<std::vector<std::optional<std::string>>>;

// The kinds of form field a widget belongs to.
enum class FieldKind { kText, kCheckbox, kRadio, kCombo, kList, kButton, kSignature };

// One widget of a form field: where it sits (fractions of the displayed page, like HitRect) and
// the state of its field.
struct FormField {
  std::string name;  // the field's full name, parent names joined with "."
  FieldKind kind = FieldKind::kText;
  uint64_t page = 0;
  HitRect rect;
  // The field's value as text: "Off" or the on-state's name for checkboxes and radio buttons, the
  // chosen option of a combo or list box (or the typed text of an editable combo box).
  std::string value;
  std::vector<std::string> options;  // the choices of a combo or list box, in order
  std::string export_value;          // this widget's on-state name (checkboxes, radio buttons)
  bool read_only = false;
  bool required = false;
  bool multiline = false;
  std::optional<uint32_t> max_length;  // characters a text field takes; none: no limit
};

}  // namespace pellam

#endif  // PELLAM_PDFIUM_RECORDS_H_
