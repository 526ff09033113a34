#ifndef PELLAM_TESTS_SUPPORT_PDF_BUILDER_H_
#define PELLAM_TESTS_SUPPORT_PDF_BUILDER_H_

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Writes small, uncompressed PDF 1.7 files for tests and benchmarks, so every fixture is described
// next to the test that uses it instead of being a binary checked into the tree.
//
// Text strings (titles) are written as literal strings when they are plain ASCII, as UTF-16BE with
// a byte-order mark when they are valid UTF-8 with other characters, and byte for byte otherwise.
// All functions throw std::invalid_argument for a description that cannot be written (see each
// field) and are safe to call from any thread.
namespace pellam::testing {

// Page text layout: Helvetica at kFontSizePt with kLeadingPt between baselines. Line k (0-based)
// of a page of height h has its baseline at y = h - kMarginPt - kFontSizePt - k * kLeadingPt and
// starts at x = kMarginPt, so the first line's em box touches the top margin.
inline constexpr float kMarginPt = 72;
inline constexpr float kFontSizePt = 12;
inline constexpr float kLeadingPt = 14;

struct FixtureRect {
  float left, bottom, right, top;  // PDF user space, origin at the page's bottom-left corner
};

// The text field of FixtureDoc::text_field: a widget on page 0 whose appearance is a rectangle
// filled with kTextFieldFill (0-255 RGB) and kTextFieldValue drawn on it in black.
inline constexpr FixtureRect kTextFieldRect{72, 72, 288, 108};
inline constexpr unsigned char kTextFieldFill[3] = {51, 102, 204};
inline constexpr std::string_view kTextFieldName = "name";
inline constexpr std::string_view kTextFieldValue = "Pellam field";

// A link annotation. `body` is written into its dictionary verbatim after /Rect, e.g.
// "/A << /S /URI /URI (https://example.org) >>"; each "{page N}" in it becomes a reference to
// page N's object (N 0-based, a page of the document).
struct FixtureLink {
  FixtureRect rect;
  std::string body;
};

// An RGB image, 8 bits a channel, written uncompressed.
struct FixtureImage {
  int width = 0, height = 0;
  std::string rgb;  // width × height × 3 bytes, rows from the top
};

// A form XObject. Its content may paint the page's images and the forms listed before it, by the
// names the page uses for them.
struct FixtureForm {
  std::string content;
  std::string matrix = "1 0 0 1 0 0";  // its /Matrix
  FixtureRect bbox{0, 0, 612, 792};    // its /BBox, in its own space
};

struct FixturePage {
  float width = 612, height = 792;
  // Lines laid out as described above, in Windows-1252 ("R\xE9sum\xE9"), except that the
  // bytes 0x81 and 0x8D show the ligatures U+FB01 "fi" and U+FB02 "fl" (read as two letters) and
  // 0x8F's text is a lone surrogate.
  std::vector<std::string> lines;
  // Content operators drawn before the text, such as paths; they may paint `images` as /Im0,
  // /Im1, ... and `forms` as /Fm0, /Fm1, ..., in the order listed.
  std::string drawing;
  std::vector<FixtureImage> images;
  std::vector<FixtureForm> forms;
  int rotate = 0;  // written as /Rotate when non-zero, even if not a multiple of 90
  std::optional<FixtureRect> crop_box;  // written as /CropBox when present, even if outside
  // A damaged page: the page tree lists it by a reference to an object the file does not have,
  // and the other fields are ignored.
  bool missing = false;
  std::vector<FixtureLink> links;  // written as its /Annots, after a text field's widget
  // Other annotations, written after the links: each the inside of a dictionary written verbatim,
  // e.g. "/Subtype /Text /Rect [10 10 30 30] /Contents (Hi)". Each "{page N}" in it becomes a
  // reference to page N's object, "{annot K}" to the K-th annotation of this list and
  // "{file K}" to FixtureDoc::files[K]'s file specification.
  std::vector<std::string> annotations;
};

// A file embedded in the document: an embedded file stream with its /Params, and a file
// specification that refers to it.
struct FixtureFile {
  std::string name;                        // its /F and /UF, as a text string
  std::string data;                        // written as is, unfiltered
  std::optional<std::string> description;  // /Desc, as a text string
  std::optional<std::string> mod_date;     // /Params /ModDate, as a literal string
  bool in_name_tree = true;  // listed in the catalog's embedded-files name tree, in order
};

// One item of a well-formed outline tree, written with /Parent, /Prev, /Next, /First, /Last and
// /Count (every item open).
struct FixtureBookmark {
  std::optional<std::string> title;  // absent: no /Title key
  // The /Title written verbatim (a complete PDF object such as "<FEFF0041>"), instead of `title`.
  std::optional<std::string> title_literal;
  // 0-based page; written as /Dest [page-object /Fit]. An index outside the document's pages is
  // written as a bare page number ([index /Fit]), a destination the document cannot resolve to
  // one of its page objects. Absent: no /Dest key.
  std::optional<int> page;
  std::vector<FixtureBookmark> children;
};

// An outline item of a damaged outline: every link is an index into FixtureDoc::raw_outline, -1
// for none, written exactly as given, so sibling chains may loop and a child link may lead back to
// an ancestor. /Parent is the outline root for the top-level chain (items[0] and its /Next chain)
// and otherwise the first item found, breadth first, whose /First chain reaches this one; an item
// reached by no link gets the root. `page` follows FixtureBookmark::page, with -1 meaning no
// /Dest. An index outside [-1, items.size()) throws std::invalid_argument.
struct RawBookmark {
  std::string title;  // always written, "" as ()
  int page = -1;
  int first = -1;  // /First, and /Last = the last distinct item of its /Next chain
  int next = -1;
};

// One widget of a form field.
struct FixtureWidget {
  int page = 0;  // 0-based, a page of the document
  FixtureRect rect;
  // For a checkbox or radio button: the name of its on-state. Its /AP /N then holds a black square
  // under that name and an empty /Off, and /AS is the on-state when `on`, else /Off.
  std::string on_state;
  bool on = false;
};

// A form field, listed in the AcroForm's /Fields. `entries` are written verbatim into the field's
// dictionary, e.g. "/FT /Tx /T (name) /V (text) /DA (/Helv 12 Tf 0 g)". A field with one widget is
// merged with it into one dictionary; a field with several has them as its /Kids.
struct FixtureField {
  std::string entries;
  std::vector<FixtureWidget> widgets;
};

struct FixtureDoc {
  std::vector<FixturePage> pages;
  // The /Title of the information dictionary written verbatim (a complete PDF object such as
  // "(   )", "<FEFF0041>" or "(  Hi  )"); absent: the trailer has no /Info.
  std::optional<std::string> title_literal;
  std::vector<FixtureBookmark> outline;  // top-level items; empty: no /Outlines
  std::vector<RawBookmark> raw_outline;  // replaces `outline` when non-empty; /First = items[0]
  // Adds an AcroForm with one text field (see kTextFieldRect), so the engine reports a form.
  // Requires at least one page, else std::invalid_argument.
  bool text_field = false;
  // Further form fields, after the text field; the AcroForm's /DR gives them the font /Helv.
  std::vector<FixtureField> fields;
  // Written verbatim as the catalog's /PageLabels, e.g. "<< /Nums [0 << /S /r >>] >>"; absent:
  // none.
  std::optional<std::string> page_labels;
  // Written as the /Count of the page tree's root instead of the true number of pages, as a
  // damaged or hostile file may claim.
  std::optional<int> claimed_page_count;
  std::vector<FixtureFile> files;
  // Entries written verbatim into the information dictionary after /Title, e.g.
  // "/Author (Ann) /CreationDate (D:20210314092653+01'00')"; the trailer gets an /Info when
  // these or `title_literal` are given.
  std::string info_entries;
  // Entries written verbatim into the catalog, e.g. "/MarkInfo << /Marked true >>".
  std::string catalog_entries;
  std::string header_version = "1.7";  // the "%PDF-" header's version
};

// The complete file. Page objects come in order; the /Pages tree is balanced with at most 64 kids
// per node.
std::string BuildPdf(const FixtureDoc& doc);

// BuildPdf written to `path` (created or truncated). Throws std::runtime_error when the file
// cannot be written.
void WritePdf(const std::filesystem::path& path, const FixtureDoc& doc);

// A large document, fast: `count` distinct page objects of the given size that share one content
// stream showing `lines` and one font. When `alt_every` > 0, every alt_every-th page (0-based
// index i with (i + 1) % alt_every == 0, i.e. pages 10, 20, ... counted from 1 for alt_every 10)
// shows `alt_lines` instead, from a second shared stream. No outline, title or form.
std::string BuildLargePdf(size_t count,
                          float width,
                          float height,
                          const std::vector<std::string>& lines,
                          const std::vector<std::string>& alt_lines = {},
                          size_t alt_every = 0);

}  // namespace pellam::testing

#endif  // PELLAM_TESTS_SUPPORT_PDF_BUILDER_H_
