/*
 * Builds PDF files for tests from a FixtureDoc: pages with text lines and drawings, a balanced
 * page tree, a font with a ToUnicode map, outlines (nested or raw linked items), form fields,
 * links, annotations, images, forms and embedded files. ObjectWriter collects numbered objects.
 * Every number is reserved before its object is written, so objects can refer to ones written
 * later, and Finish lays out an exact cross-reference table from the recorded offsets, throwing if
 * a reserved object was never written. BuildPdf reserves the catalog first, then writes the font,
 * files, page tree, fields, pages, outline and info, and the catalog last; BuildLargePdf shares
 * one or two content streams across many pages.
 */
#include "tests/support/pdf_builder.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <fstream>
#include <stdexcept>
#include <system_error>
#include <unordered_set>
#include <utility>

namespace pellam::testing {
namespace {

// For example, 100 pages give ceil(100/64) = 2 nodes of 50 kids each under one root.
constexpr size_t kMaxKidsPerNode = 64;
// Added to the page index, so each missing page gets a number of its own that no object has.
constexpr int kMissingObject = 1'000'000;

// Every object is written with generation 0 (see Begin), so every reference uses 0 as well.
std::string Ref(int num) {
  return std::to_string(num) + " 0 R";
}

// Fixed notation: PDF numbers have no exponent form.
std::string Num(float value) {
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed);
  // to_chars reports an error when the digits do not fit the buffer; that becomes an exception
  // rather than a truncated number.
  if (ec != std::errc()) {
    throw std::invalid_argument("number cannot be written: " + std::to_string(value));
  }
  return std::string(buffer, end);
}

// Escapes the delimiters and writes every byte outside printable ASCII in octal, so end-of-line
// bytes are not normalised by the reader.
std::string Literal(std::string_view bytes) {
  std::string out = "(";
  for (unsigned char c : bytes) {
    if (c == '(' || c == ')' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7F) {
      out += '\\';
      // Three octal digits, high to low: byte 0x0A gives 0, 1 and 2, written as \012.
      out += static_cast<char>('0' + (c >> 6));
      out += static_cast<char>('0' + ((c >> 3) & 7));
      out += static_cast<char>('0' + (c & 7));
    } else {
      out += static_cast<char>(c);
    }
  }
  out += ')';
  return out;
}

// Decodes strict UTF-8 (no overlong forms, surrogates or values above U+10FFFF); nullopt when
// the bytes are not valid UTF-8.
std::optional<std::u32string> DecodeUtf8(std::string_view bytes) {
  std::u32string out;
  size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    size_t length = 0;
    char32_t cp = 0;
    char32_t min = 0;
    // The lead byte fixes the sequence length, its payload bits and the smallest value that length
    // may encode; continuation bytes (10xxxxxx) or other bytes as a lead are rejected.
    if (lead < 0x80) {
      length = 1;
      cp = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2;
      cp = lead & 0x1F;
      min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      cp = lead & 0x0F;
      min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      cp = lead & 0x07;
      min = 0x10000;
    } else {
      return std::nullopt;
    }
    // A sequence cut off by the end of the input is invalid.
    if (i + length > bytes.size()) {
      return std::nullopt;
    }
    for (size_t k = 1; k < length; ++k) {
      const auto cont = static_cast<unsigned char>(bytes[i + k]);
      if ((cont & 0xC0) != 0x80) {
        return std::nullopt;
      }
      cp = (cp << 6) | (cont & 0x3F);
    }
    // The minimum rejects overlong forms: C0 80 decodes to 0, below 0x80, so it fails.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      return std::nullopt;
    }
    out += cp;
    i += length;
  }
  return out;
}

std::string TextString(std::string_view text) {
  // Pure ASCII, and bytes that are not valid UTF-8, are written as literal strings byte for byte;
  // only valid non-ASCII UTF-8 becomes UTF-16.
  const bool ascii = std::all_of(text.begin(), text.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) {
    return Literal(text);
  }
  const std::optional<std::u32string> decoded = DecodeUtf8(text);
  if (!decoded) {
    return Literal(text);
  }
  // A hex string starting with the byte order mark, each unit as four uppercase hex digits, high
  // digit first.
  std::string out = "<FEFF";
  const auto append_unit = [&](uint32_t u) {
    for (int shift = 12; shift >= 0; shift -= 4) {
      out += "0123456789ABCDEF"[(u >> shift) & 0xF];
    }
  };
  for (char32_t cp : *decoded) {
    if (cp >= 0x10000) {
      // Code points above U+FFFF become a surrogate pair: U+10000 gives v = 0, so D800 then DC00.
      const uint32_t v = cp - 0x10000;
      append_unit(0xD800 + (v >> 10));
      append_unit(0xDC00 + (v & 0x3FF));
    } else {
      append_unit(cp);
    }
  }
  out += '>';
  return out;
}

std::string TextContent(const std::vector<std::string>& lines, float page_height) {
  // The first baseline sits one margin in from the left and a margin plus a font size below the
  // top; TL sets the leading that each T* moves down by. An empty list still writes the BT/ET
  // block with no text.
  std::string out = "BT\n/F1 " + Num(kFontSizePt) + " Tf\n" + Num(kLeadingPt) + " TL\n" +
                    Num(kMarginPt) + ' ' + Num(page_height - kMarginPt - kFontSizePt) + " Td\n";
  for (size_t k = 0; k < lines.size(); ++k) {
    if (k > 0) {
      out += "T* ";
    }
    // Lines go through Literal, so bytes outside printable ASCII reach the font as single codes,
    // not as UTF-8 text.
    out += Literal(lines[k]);
    out += " Tj\n";
  }
  out += "ET";
  return out;
}

// Collects numbered objects in any order and lays out the file with an exact cross-reference
// table. Numbers are handed out by Reserve() so objects can refer to ones written later.
class ObjectWriter {
 public:
  // The header's version defaults to 1.7; the constructor writes the header before any object.
  explicit ObjectWriter(std::string_view version = "1.7")
      : out_("%PDF-" + std::string(version) + "\n%\xE2\xE3\xCF\xD3\n") {}

  // Numbers start at 1 and follow reservation order; offsets_ holds object N at index N - 1.
  int Reserve() {
    offsets_.push_back(kUnwritten);
    return static_cast<int>(offsets_.size());
  }

  void Write(int num, std::string_view body) {
    Begin(num);
    out_ += body;
    out_ += "\nendobj\n";
  }

  // `entries` are extra dictionary entries besides /Length, each starting with a space.
  void WriteStream(int num, std::string_view entries, std::string_view data) {
    // /Length is the exact byte count of data, which is written raw between the stream keywords;
    // extra entries come after /Length.
    Begin(num);
    out_ += "<< /Length ";
    out_ += std::to_string(data.size());
    out_ += entries;
    out_ += " >>\nstream\n";
    out_ += data;
    out_ += "\nendstream\nendobj\n";
  }

  // Rvalue-qualified: it moves the buffer out, so the writer is used up (callers write
  // std::move(writer).Finish).
  std::string Finish(int root, std::optional<int> info) && {
    const size_t xref_offset = out_.size();
    // The table covers objects 0 through the last reserved; object 0 is the head of the free list.
    out_ += "xref\n0 " + std::to_string(offsets_.size() + 1) + "\n0000000000 65535 f\r\n";
    char entry[32];
    for (size_t i = 0; i < offsets_.size(); ++i) {
      if (offsets_[i] == kUnwritten) {
        throw std::logic_error("object " + std::to_string(i + 1) + " reserved but not written");
      }
      // Each entry is exactly 20 bytes: a 10-digit offset, a 5-digit generation, the type and a
      // two-byte line end.
      std::snprintf(entry, sizeof(entry), "%010zu 00000 n\r\n", offsets_[i]);
      out_ += entry;
    }
    // /Size counts object 0 as well, hence one more than the reserved objects.
    out_ += "trailer\n<< /Size " + std::to_string(offsets_.size() + 1) + " /Root " + Ref(root);
    if (info) {
      out_ += " /Info " + Ref(*info);
    }
    // startxref gives the offset of the "xref" keyword, taken before the table was appended.
    out_ += " >>\nstartxref\n" + std::to_string(xref_offset) + "\n%%EOF\n";
    return std::move(out_);
  }

 private:
  // No real offset into the buffer reaches this value, so it marks reserved but unwritten objects.
  static constexpr size_t kUnwritten = static_cast<size_t>(-1);

  void Begin(int num) {
    // Writing a number that was never reserved, or writing one twice, throws.
    if (num < 1 || static_cast<size_t>(num) > offsets_.size() || offsets_[num - 1] != kUnwritten) {
      throw std::logic_error("object " + std::to_string(num) + " not reserved or written twice");
    }
    // The cross-reference entry points at the "N 0 obj" line, so the offset is taken before it is
    // written.
    offsets_[num - 1] = out_.size();
    out_ += std::to_string(num);
    out_ += " 0 obj\n";
  }

  std::string out_;
  std::vector<size_t> offsets_;  // by object number - 1
};

// Result of WritePageTree: the top node's object number and each page's /Parent.
struct PageTree {
  int root = 0;
  std::vector<int> parents;  // the /Parent of each page, by page index
};

// Writes the /Pages nodes over the (reserved, not yet written) page objects: each level splits its
// nodes into the fewest groups of at most kMaxKidsPerNode, with sizes differing by at most one.
PageTree WritePageTree(ObjectWriter& writer,
                       const std::vector<int>& page_nums,
                       std::optional<int> claimed_count = std::nullopt) {
  // count is the number of pages beneath the node; parent stays 0 for the root, which has no
  // /Parent.
  struct Node {
    int num = 0;
    int parent = 0;
    size_t count = 0;
    std::vector<int> kids;
  };
  PageTree tree;
  tree.parents.resize(page_nums.size());
  std::vector<Node> nodes;

  // The current level: object numbers, leaf counts, and where each one's /Parent goes (a page
  // index on the first level, a node index above it).
  std::vector<int> level_nums = page_nums;
  // Each page counts as one leaf.
  std::vector<size_t> level_counts(page_nums.size(), 1);
  std::vector<size_t> level_slots(page_nums.size());
  for (size_t i = 0; i < level_slots.size(); ++i) {
    level_slots[i] = i;
  }
  // Tells whether slots hold page indexes (first level) or node indexes (above it).
  bool leaves = true;
  // A do-while, so even one page or no pages at all get one /Pages node as the root; with no pages
  // that root has no kids and /Count 0.
  do {
    const size_t size = level_nums.size();
    // The fewest groups of at most 64: 130 entries give ceil(130/64) = 3.
    const size_t groups = std::max<size_t>(1, (size + kMaxKidsPerNode - 1) / kMaxKidsPerNode);
    std::vector<int> next_nums;
    std::vector<size_t> next_counts;
    std::vector<size_t> next_slots;
    size_t begin = 0;
    for (size_t g = 0; g < groups; ++g) {
      // The first size % groups groups take one extra: 130 entries in 3 groups give 44, 43 and 43.
      const size_t end = begin + size / groups + (g < size % groups ? 1 : 0);
      Node node;
      node.num = writer.Reserve();
      for (size_t k = begin; k < end; ++k) {
        node.kids.push_back(level_nums[k]);
        node.count += level_counts[k];
        if (leaves) {
          tree.parents[level_slots[k]] = node.num;
        } else {
          nodes[level_slots[k]].parent = node.num;
        }
      }
      next_nums.push_back(node.num);
      next_counts.push_back(node.count);
      // The new node's index in nodes, so the next level can set its /Parent.
      next_slots.push_back(nodes.size());
      nodes.push_back(std::move(node));
      begin = end;
    }
    level_nums = std::move(next_nums);
    level_counts = std::move(next_counts);
    level_slots = std::move(next_slots);
    leaves = false;
  } while (level_nums.size() > 1);
  tree.root = level_nums.front();

  // Every /Parent is already set when the nodes are written, since each level's parents are
  // created by the level above before this loop runs.
  for (const Node& node : nodes) {
    std::string body = "<< /Type /Pages";
    if (node.parent != 0) {
      body += " /Parent " + Ref(node.parent);
    }
    body += " /Kids [";
    for (size_t k = 0; k < node.kids.size(); ++k) {
      if (k > 0) {
        body += ' ';
      }
      body += Ref(node.kids[k]);
    }
    const bool root = node.num == tree.root;
    // Only the root's /Count may be replaced by claimed_count, so a document can state a page
    // count that differs from its tree; inner nodes always give their true count.
    body += "] /Count " +
            (root && claimed_count ? std::to_string(*claimed_count) : std::to_string(node.count)) +
            " >>";
    writer.Write(node.num, body);
  }
  return tree;
}

// `xobjects`: entries of an /XObject resource dictionary, each starting with a space.
std::string Resources(int font, const std::string& xobjects) {
  // The font is always named /F1, the name TextContent selects.
  std::string body = "<< /Font << /F1 " + Ref(font) + " >>";
  if (!xobjects.empty())
    body += " /XObject <<" + xobjects + " >>";
  return body + " >>";
}

std::string PageObject(int parent,
                       float width,
                       float height,
                       int font,
                       int contents,
                       int rotate,
                       const std::vector<int>& annots,
                       std::optional<FixtureRect> crop_box = std::nullopt,
                       const std::string& xobjects = "") {
  // The media box always starts at 0 0; /Rotate is left out when it is 0.
  std::string body = "<< /Type /Page /Parent " + Ref(parent) + " /MediaBox [0 0 " + Num(width) +
                     ' ' + Num(height) + "] /Resources " + Resources(font, xobjects) +
                     " /Contents " + Ref(contents);
  if (rotate != 0) {
    body += " /Rotate " + std::to_string(rotate);
  }
  if (crop_box) {
    // Written in PDF rectangle order: left, bottom, right, top.
    body += " /CropBox [" + Num(crop_box->left) + ' ' + Num(crop_box->bottom) + ' ' +
            Num(crop_box->right) + ' ' + Num(crop_box->top) + ']';
  }
  if (!annots.empty()) {
    body += " /Annots [";
    for (size_t i = 0; i < annots.size(); ++i) {
      body += (i > 0 ? " " : "") + Ref(annots[i]);
    }
    body += ']';
  }
  body += " >>";
  return body;
}

// `body` with each "{WORD N}" placeholder replaced by a reference to object nums[N].
std::string Substitute(std::string body, std::string_view word, const std::vector<int>& nums) {
  // The mark includes the trailing space: "{page " matches "{page 2}", which with nums {5, 6, 9}
  // becomes "9 0 R".
  const std::string mark = "{" + std::string(word) + " ";
  // Searching resumes at the replaced position, which is safe because a reference never contains
  // the mark.
  for (size_t at = body.find(mark); at != std::string::npos; at = body.find(mark, at)) {
    const size_t end = body.find('}', at);
    if (end == std::string::npos) {
      throw std::invalid_argument("unfinished placeholder " + mark);
    }
    // A non-numeric index makes std::stoi throw.
    const int index = std::stoi(body.substr(at + mark.size(), end - at - mark.size()));
    if (index < 0 || static_cast<size_t>(index) >= nums.size()) {
      throw std::invalid_argument("placeholder " + mark + "names nothing of the document");
    }
    body.replace(at, end + 1 - at, Ref(nums[index]));
  }
  return body;
}

// The link's dictionary, its "{page N}" placeholders replaced by references to the pages.
std::string LinkAnnotation(const FixtureLink& link, const std::vector<int>& page_nums) {
  // Link bodies name pages only through "{page N}" placeholders; /Border [0 0 0] draws no border.
  const std::string body = Substitute(link.body, "page", page_nums);
  const FixtureRect& r = link.rect;
  return "<< /Type /Annot /Subtype /Link /Rect [" + Num(r.left) + ' ' + Num(r.bottom) + ' ' +
         Num(r.right) + ' ' + Num(r.top) + "] /Border [0 0 0] " + body + " >>";
}

std::string RectArray(const FixtureRect& r) {
  return "[" + Num(r.left) + ' ' + Num(r.bottom) + ' ' + Num(r.right) + ' ' + Num(r.top) + "]";
}

// Writes the page's images and forms; the entries of the page's /XObject dictionary.
std::string WritePageXObjects(ObjectWriter& writer, const FixturePage& page, int font) {
  std::string entries;
  for (size_t i = 0; i < page.images.size(); ++i) {
    const FixtureImage& image = page.images[i];
    // The samples hold three bytes per pixel, so a 2 by 3 image needs exactly 18 bytes.
    if (image.width <= 0 || image.height <= 0 ||
        image.rgb.size() != static_cast<size_t>(image.width) * image.height * 3) {
      throw std::invalid_argument("image samples do not match its size");
    }
    const int num = writer.Reserve();
    writer.WriteStream(num,
                       " /Type /XObject /Subtype /Image /Width " + std::to_string(image.width) +
                           " /Height " + std::to_string(image.height) +
                           " /ColorSpace /DeviceRGB /BitsPerComponent 8",
                       image.rgb);
    // Images are named /Im0, /Im1 and so on by their index in the page's list.
    entries += " /Im" + std::to_string(i) + ' ' + Ref(num);
  }
  for (size_t i = 0; i < page.forms.size(); ++i) {
    const FixtureForm& form = page.forms[i];
    const int num = writer.Reserve();
    // Each form's resources take the entries built so far, so a form can draw the page's images
    // and the forms before it, but not itself or later forms.
    writer.WriteStream(num,
                       " /Type /XObject /Subtype /Form /BBox " + RectArray(form.bbox) +
                           " /Matrix [" + form.matrix + "] /Resources " + Resources(font, entries),
                       form.content);
    entries += " /Fm" + std::to_string(i) + ' ' + Ref(num);
  }
  return entries;
}

// Helvetica in Windows-1252, with the ligatures "fi" and "fl" at the codes 0x81 and 0x8D, which
// Windows-1252 leaves free. Their text is U+FB01 and U+FB02, as typesetters' fonts often map
// them (the engine reads them as their two letters). The free code 0x8F maps to a lone high
// surrogate, as a damaged ToUnicode map may.
int WriteFont(ObjectWriter& writer) {
  // Both numbers are reserved first, so the font dictionary can refer to its ToUnicode stream
  // before that stream is written.
  const int font = writer.Reserve();
  const int to_unicode = writer.Reserve();
  writer.Write(font,
               "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding << /BaseEncoding "
               "/WinAnsiEncoding /Differences [129 /fi 141 /fl] >> /ToUnicode " +
                   Ref(to_unicode) + " >>");
  writer.WriteStream(to_unicode, "",
                     "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                     "/CMapName /Ligatures def 1 begincodespacerange <00> <FF> endcodespacerange\n"
                     "3 beginbfchar <81> <FB01> <8D> <FB02> <8F> <D800> endbfchar\n"
                     "endcmap CMapName currentdict /CMap defineresource pop end end\n");
  return font;
}

std::string Dest(int page, const std::vector<int>& page_nums) {
  const bool in_range = page >= 0 && static_cast<size_t>(page) < page_nums.size();
  // A page outside the document is written as a bare number rather than a reference: page 7 of
  // three pages gives "/Dest [7 /Fit]".
  return " /Dest [" + (in_range ? Ref(page_nums[page]) : std::to_string(page)) + " /Fit]";
}

// first and last are the object numbers of a level's first and last items.
struct Siblings {
  int first = 0;
  int last = 0;
  size_t total = 0;  // the items and all their descendants
};

Siblings WriteOutlineLevel(ObjectWriter& writer,
                           const std::vector<FixtureBookmark>& items,
                           int parent,
                           const std::vector<int>& page_nums) {
  // The whole level is reserved first, so each item's /Prev and /Next can name its siblings; the
  // shown callers pass only non-empty lists.
  std::vector<int> nums(items.size());
  for (int& num : nums) {
    num = writer.Reserve();
  }
  // total starts at the item count and gains each child level's total.
  Siblings level{nums.front(), nums.back(), items.size()};
  for (size_t i = 0; i < items.size(); ++i) {
    const FixtureBookmark& item = items[i];
    std::string body = "<<";
    // A raw title is written as given and wins over title; an item with neither has no /Title.
    if (item.title_literal) {
      body += " /Title " + *item.title_literal;
    } else if (item.title) {
      body += " /Title " + TextString(*item.title);
    }
    body += " /Parent " + Ref(parent);
    if (i > 0) {
      body += " /Prev " + Ref(nums[i - 1]);
    }
    if (i + 1 < items.size()) {
      body += " /Next " + Ref(nums[i + 1]);
    }
    if (!item.children.empty()) {
      // Children are reserved after their whole parent level, and written before their parent.
      const Siblings children = WriteOutlineLevel(writer, item.children, nums[i], page_nums);
      body += " /First " + Ref(children.first) + " /Last " + Ref(children.last) + " /Count " +
              std::to_string(children.total);
      level.total += children.total;
    }
    if (item.page) {
      body += Dest(*item.page, page_nums);
    }
    body += " >>";
    writer.Write(nums[i], body);
  }
  return level;
}

int WriteOutline(ObjectWriter& writer,
                 const std::vector<FixtureBookmark>& items,
                 const std::vector<int>& page_nums) {
  // The root is reserved first, so the top items can name it as /Parent.
  const int root = writer.Reserve();
  const Siblings top = WriteOutlineLevel(writer, items, root, page_nums);
  writer.Write(root, "<< /Type /Outlines /First " + Ref(top.first) + " /Last " + Ref(top.last) +
                         " /Count " + std::to_string(top.total) + " >>");
  return root;
}

// The last distinct item of the /Next chain from `start`, stopping where the chain loops.
int LastOfChain(const std::vector<RawBookmark>& items, int start) {
  std::unordered_set<int> seen;  // as large as the chain, so long outlines stay linear
  int last = start;
  // Stops at -1 or at an item already seen: with next links 0 to 1 to 2 to 1, the result is 2.
  for (int at = start; at >= 0 && seen.insert(at).second; at = items[at].next) {
    last = at;
  }
  return last;
}

int WriteRawOutline(ObjectWriter& writer,
                    const std::vector<RawBookmark>& items,
                    const std::vector<int>& page_nums) {
  // -1 stands for no link; anything else must index the item list.
  const auto valid = [&](int index) {
    return index >= -1 && index < static_cast<int>(items.size());
  };
  for (const RawBookmark& item : items) {
    if (!valid(item.first) || !valid(item.next)) {
      throw std::invalid_argument("raw outline link outside the item list");
    }
  }

  // Numbers for the root and for every item are reserved before any body is written, since /First
  // and /Next may point anywhere in the list.
  const int root = writer.Reserve();
  std::vector<int> nums(items.size());
  for (int& num : nums) {
    num = writer.Reserve();
  }

  // Parents, breadth first from the top-level chain; the first chain to reach an item owns it.
  std::vector<int> parents(items.size(), 0);
  std::deque<int> queue;
  const auto claim_chain = [&](int start, int parent) {
    // parents[at] == 0 means unclaimed (object numbers start at 1), so a chain stops at an item
    // already claimed and looping or shared links cannot repeat work.
    for (int at = start; at >= 0 && parents[at] == 0; at = items[at].next) {
      parents[at] = parent;
      queue.push_back(at);
    }
  };
  claim_chain(0, root);
  while (!queue.empty()) {
    const int at = queue.front();
    queue.pop_front();
    claim_chain(items[at].first, nums[at]);
  }

  for (size_t i = 0; i < items.size(); ++i) {
    const RawBookmark& item = items[i];
    std::string body = "<< /Title " + TextString(item.title) + " /Parent " +
                       Ref(parents[i] != 0 ? parents[i] : root);
    if (item.first >= 0) {
      body += " /First " + Ref(nums[item.first]) + " /Last " +
              Ref(nums[LastOfChain(items, item.first)]);
    }
    if (item.next >= 0) {
      body += " /Next " + Ref(nums[item.next]);
    }
    // -1 means no destination; any other value goes through Dest, out of range or not.
    if (item.page != -1) {
      body += Dest(item.page, page_nums);
    }
    body += " >>";
    writer.Write(nums[i], body);
  }
  // Item 0 heads the top chain; the root gets no /Count.
  writer.Write(root, "<< /Type /Outlines /First " + Ref(nums[0]) + " /Last " +
                         Ref(nums[LastOfChain(items, 0)]) + " >>");
  return root;
}

// The field and its widget annotation merged into one dictionary, as single-widget fields usually
// are.
std::string TextFieldWidget(int page, int appearance) {
  // Field and widget share one object, placed on the given page with print flag 4 and a normal
  // appearance.
  const FixtureRect& r = kTextFieldRect;
  return "<< /Type /Annot /Subtype /Widget /FT /Tx /T " + Literal(kTextFieldName) + " /V " +
         Literal(kTextFieldValue) + " /DA (/Helv 12 Tf 0 g) /F 4 /P " + Ref(page) + " /Rect [" +
         Num(r.left) + ' ' + Num(r.bottom) + ' ' + Num(r.right) + ' ' + Num(r.top) +
         "] /AP << /N " + Ref(appearance) + " >> >>";
}

int WriteTextFieldAppearance(ObjectWriter& writer, int font) {
  const FixtureRect& r = kTextFieldRect;
  const float w = r.right - r.left;
  const float h = r.top - r.bottom;
  std::string fill;
  for (unsigned char c : kTextFieldFill) {
    // Each fill byte becomes a 0 to 1 colour component: 255 gives 1, 0 gives 0.
    fill += Num(static_cast<float>(c) / 255.0f) + ' ';
  }
  // Fills the whole box, then draws the value inside the /Tx marked content, 4 units in from the
  // left with its baseline (h - font size) / 2 + 2 above the bottom.
  const std::string data =
      "q " + fill + "rg 0 0 " + Num(w) + ' ' + Num(h) + " re f Q\n/Tx BMC\nBT /Helv 12 Tf 0 g 4 " +
      Num((h - kFontSizePt) / 2 + 2) + " Td " + Literal(kTextFieldValue) + " Tj ET\nEMC";
  const int appearance = writer.Reserve();
  writer.WriteStream(appearance,
                     " /Type /XObject /Subtype /Form /BBox [0 0 " + Num(w) + ' ' + Num(h) +
                         "] /Resources << /Font << /Helv " + Ref(font) + " >> >>",
                     data);
  return appearance;
}

// The widget's dictionary entries: annotation, place and (for a button) its appearances.
std::string WidgetEntries(ObjectWriter& writer,
                          const FixtureWidget& widget,
                          const std::vector<int>& page_nums) {
  const FixtureRect& r = widget.rect;
  // page_nums.at throws for a widget page outside the document.
  std::string body = " /Type /Annot /Subtype /Widget /F 4 /P " + Ref(page_nums.at(widget.page)) +
                     " /Rect [" + Num(r.left) + ' ' + Num(r.bottom) + ' ' + Num(r.right) + ' ' +
                     Num(r.top) + ']';
  // Without an on-state, the widget gets no appearances.
  if (widget.on_state.empty())
    return body;
  const float w = r.right - r.left;
  const float h = r.top - r.bottom;
  const std::string bbox =
      " /Type /XObject /Subtype /Form /BBox [0 0 " + Num(w) + ' ' + Num(h) + ']';
  const int on = writer.Reserve();
  // The on appearance is a filled square inset by 2 on each side; the off appearance draws
  // nothing.
  writer.WriteStream(on, bbox, "0 g 2 2 " + Num(w - 4) + ' ' + Num(h - 4) + " re f");
  const int off = writer.Reserve();
  writer.WriteStream(off, bbox, "");
  // /AS selects the on-state by name when widget.on is set, otherwise Off.
  return body + " /MK << /CA (4) >> /AP << /N << /" + widget.on_state + ' ' + Ref(on) + " /Off " +
         Ref(off) + " >> >> /AS /" + (widget.on ? widget.on_state : "Off");
}

// Writes the fields and their widgets; returns the fields' objects, and adds each widget to its
// page's annotations.
std::vector<int> WriteFields(ObjectWriter& writer,
                             const std::vector<FixtureField>& fields,
                             const std::vector<int>& page_nums,
                             std::vector<std::vector<int>>& annots) {
  std::vector<int> nums;
  for (const FixtureField& field : fields) {
    if (field.widgets.empty())
      throw std::invalid_argument("a field needs a widget");
    const int num = writer.Reserve();
    nums.push_back(num);
    // A single widget is merged into the field, so the field's own object goes in the page's
    // annotations.
    if (field.widgets.size() == 1) {
      annots.at(field.widgets[0].page).push_back(num);
      writer.Write(
          num, "<< " + field.entries + WidgetEntries(writer, field.widgets[0], page_nums) + " >>");
      continue;
    }
    std::string kids;
    for (const FixtureWidget& widget : field.widgets) {
      // With several widgets, each one is its own kid object pointing back to the field, and each
      // kid goes in its own page's annotations.
      const int kid = writer.Reserve();
      annots.at(widget.page).push_back(kid);
      kids += ' ' + Ref(kid);
      writer.Write(kid,
                   "<< /Parent " + Ref(num) + WidgetEntries(writer, widget, page_nums) + " >>");
    }
    writer.Write(num, "<< " + field.entries + " /Kids [" + kids + " ] >>");
  }
  return nums;
}

// Writes each file's stream and file specification; the specifications' object numbers.
std::vector<int> WriteFiles(ObjectWriter& writer, const std::vector<FixtureFile>& files) {
  std::vector<int> specs;
  for (const FixtureFile& file : files) {
    // The stream is reserved and written before its specification is reserved, so specs holds only
    // the specification numbers, in file order.
    const int stream = writer.Reserve();
    std::string params =
        " /Type /EmbeddedFile /Params << /Size " + std::to_string(file.data.size());
    if (file.mod_date) {
      params += " /ModDate " + Literal(*file.mod_date);
    }
    writer.WriteStream(stream, params + " >>", file.data);
    // The name goes in both /F and /UF.
    std::string spec = "<< /Type /Filespec /F " + TextString(file.name) + " /UF " +
                       TextString(file.name) + " /EF << /F " + Ref(stream) + " >>";
    if (file.description) {
      spec += " /Desc " + TextString(*file.description);
    }
    specs.push_back(writer.Reserve());
    writer.Write(specs.back(), spec + " >>");
  }
  return specs;
}

// The catalog's /Names entry for the files listed in the name tree; empty when there are none.
std::string NamesEntry(const std::vector<FixtureFile>& files, const std::vector<int>& specs) {
  std::string names;
  for (size_t i = 0; i < files.size(); ++i) {
    if (files[i].in_name_tree) {
      // Files with in_name_tree unset still get their stream and specification, but only
      // annotations can reach them.
      names += (names.empty() ? "" : " ") + TextString(files[i].name) + ' ' + Ref(specs[i]);
    }
  }
  // The trailing space matters, because BuildPdf inserts this text just before the catalog's
  // closing ">>".
  return names.empty() ? "" : "/Names << /EmbeddedFiles << /Names [" + names + "] >> >> ";
}

std::string Catalog(int pages, std::optional<int> outlines, std::optional<int> acroform) {
  std::string body = "<< /Type /Catalog /Pages " + Ref(pages);
  if (outlines) {
    body += " /Outlines " + Ref(*outlines);
  }
  if (acroform) {
    body += " /AcroForm " + Ref(*acroform);
  }
  body += " >>";
  return body;
}

}  // namespace

std::string BuildPdf(const FixtureDoc& doc) {
  // The text field always sits on page 0.
  if (doc.text_field && doc.pages.empty()) {
    throw std::invalid_argument("a text field needs a page to sit on");
  }
  ObjectWriter writer(doc.header_version);
  // Reserved first, so the catalog is object 1, even though it is written last.
  const int catalog = writer.Reserve();
  const int font = WriteFont(writer);
  const std::vector<int> file_specs = WriteFiles(writer, doc.files);

  // Page numbers are settled before the page tree, which lists them as kids; missing pages are
  // skipped when the pages are written, so the tree refers to objects that do not exist.
  std::vector<int> page_nums(doc.pages.size());
  for (size_t i = 0; i < page_nums.size(); ++i) {
    // Far beyond the cross-reference table: a reference to nothing.
    page_nums[i] = doc.pages[i].missing ? kMissingObject + static_cast<int>(i) : writer.Reserve();
  }
  const PageTree tree = WritePageTree(writer, page_nums, doc.claimed_page_count);

  std::optional<int> widget;
  std::optional<int> acroform;
  std::vector<std::vector<int>> field_annots(doc.pages.size());
  std::vector<int> field_nums;
  // The text field comes first among the fields and first among page 0's annotations.
  if (doc.text_field) {
    widget = writer.Reserve();
    writer.Write(*widget, TextFieldWidget(page_nums[0], WriteTextFieldAppearance(writer, font)));
    field_nums.push_back(*widget);
    field_annots[0].push_back(*widget);
  }
  for (int num : WriteFields(writer, doc.fields, page_nums, field_annots))
    field_nums.push_back(num);
  // The /AcroForm dictionary is written only when there is at least one field.
  if (!field_nums.empty()) {
    std::string list;
    for (int num : field_nums)
      list += ' ' + Ref(num);
    acroform = writer.Reserve();
    writer.Write(*acroform, "<< /Fields [" + list +
                                " ] /DA (/Helv 12 Tf 0 g) /DR << /Font "
                                "<< /Helv " +
                                Ref(font) + " >> >> >>");
  }

  for (size_t i = 0; i < doc.pages.size(); ++i) {
    const FixturePage& page = doc.pages[i];
    if (page.missing) {
      continue;
    }
    // XObjects are written before the contents so the page's resources can name them.
    const std::string xobjects = WritePageXObjects(writer, page, font);
    const int contents = writer.Reserve();
    // Any raw drawing goes before the text lines, on its own line.
    writer.WriteStream(
        contents, "",
        (page.drawing.empty() ? "" : page.drawing + "\n") + TextContent(page.lines, page.height));
    // Annotations are ordered as field widgets, then links, then the page's own annotations.
    std::vector<int> annots = field_annots[i];
    for (const FixtureLink& link : page.links) {
      annots.push_back(writer.Reserve());
      writer.Write(annots.back(), LinkAnnotation(link, page_nums));
    }
    // Every own annotation is reserved before any is written, so "{annot N}" can refer to another
    // annotation of the same page, later ones included.
    std::vector<int> own(page.annotations.size());
    for (int& num : own) {
      num = writer.Reserve();
      annots.push_back(num);
    }
    for (size_t k = 0; k < own.size(); ++k) {
      // Placeholders are replaced for pages, then for this page's annotations, then for file
      // specifications.
      const std::string body =
          Substitute(Substitute(Substitute(page.annotations[k], "page", page_nums), "annot", own),
                     "file", file_specs);
      writer.Write(own[k], "<< /Type /Annot " + body + " >>");
    }
    // The page object is written last, with its parent taken from the tree and every annotation
    // number now known.
    writer.Write(page_nums[i], PageObject(tree.parents[i], page.width, page.height, font, contents,
                                          page.rotate, annots, page.crop_box, xobjects));
  }

  std::optional<int> outlines;
  // A raw outline takes precedence; the nested outline is used only when there is no raw one.
  if (!doc.raw_outline.empty()) {
    outlines = WriteRawOutline(writer, doc.raw_outline, page_nums);
  } else if (!doc.outline.empty()) {
    outlines = WriteOutline(writer, doc.outline, page_nums);
  }

  std::optional<int> info;
  if (doc.title_literal || !doc.info_entries.empty()) {
    info = writer.Reserve();
    // The info dictionary is written only when there is a raw title or extra entries.
    writer.Write(*info, "<<" + (doc.title_literal ? " /Title " + *doc.title_literal : "") + ' ' +
                            doc.info_entries + " >>");
  }

  std::string catalog_body = Catalog(tree.root, outlines, acroform);
  if (doc.page_labels) {
    // Inserting at size() - 2 lands just before the closing ">>": in "<< /Type /Catalog /Pages 3 0
    // R >>" the text goes after the last space, so each insertion ends with its own space.
    catalog_body.insert(catalog_body.size() - 2, "/PageLabels " + *doc.page_labels + ' ');
  }
  catalog_body.insert(catalog_body.size() - 2, NamesEntry(doc.files, file_specs));
  if (!doc.catalog_entries.empty()) {
    catalog_body.insert(catalog_body.size() - 2, doc.catalog_entries + ' ');
  }
  writer.Write(catalog, catalog_body);
  // The catalog number becomes the trailer's /Root.
  return std::move(writer).Finish(catalog, info);
}

void WritePdf(const std::filesystem::path& path, const FixtureDoc& doc) {
  // The whole file is built before the stream is opened, so a failure while building happens
  // before the file is created or truncated.
  const std::string bytes = BuildPdf(doc);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  file.close();
  // Checked after close, so a failed write or a failed flush both throw.
  if (!file) {
    throw std::runtime_error("could not write " + path.string());
  }
}

std::string BuildLargePdf(size_t count,
                          float width,
                          float height,
                          const std::vector<std::string>& lines,
                          const std::vector<std::string>& alt_lines,
                          size_t alt_every) {
  ObjectWriter writer;
  const int catalog = writer.Reserve();
  const int font = WriteFont(writer);
  const int contents = writer.Reserve();
  // One content stream is shared by every ordinary page.
  writer.WriteStream(contents, "", TextContent(lines, height));
  std::optional<int> alt_contents;
  // alt_every 0 means no alternate pages.
  if (alt_every > 0) {
    alt_contents = writer.Reserve();
    writer.WriteStream(*alt_contents, "", TextContent(alt_lines, height));
  }

  std::vector<int> page_nums(count);
  for (int& num : page_nums) {
    num = writer.Reserve();
  }
  const PageTree tree = WritePageTree(writer, page_nums);
  for (size_t i = 0; i < count; ++i) {
    // Every alt_every-th page counting from 1 uses the alternate stream: with 3, the pages at
    // indexes 2, 5 and 8.
    const bool alt = alt_contents && (i + 1) % alt_every == 0;
    writer.Write(page_nums[i], PageObject(tree.parents[i], width, height, font,
                                          alt ? *alt_contents : contents, /*rotate=*/0,
                                          /*annots=*/{}));
  }

  // No outline, form or info, so the catalog holds only the page tree.
  writer.Write(catalog, Catalog(tree.root, /*outlines=*/std::nullopt, /*acroform=*/std::nullopt));
  return std::move(writer).Finish(catalog, /*info=*/std::nullopt);
}

}  // namespace pellam::testing
