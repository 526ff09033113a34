#include "src/pdfium/search_page_text.h"

#include <algorithm>
#include <optional>

#include "src/pdfium/line_end_hyphen.h"
#include "src/pdfium/search_folding.h"

namespace pellam {
namespace {

bool IsSurrogate(uint16_t unit) {
  return unit >= 0xD800 && unit <= 0xDFFF;
}

// The code point of every character of the page. One call for the whole page gives one UTF-16
// unit a character; a page with characters beyond the 16-bit range is read one character at a
// time.
std::vector<char32_t> PageChars(FpdfTextPage text) {
  const PdfiumApi& pdfium = Pdfium();
  const int count = pdfium.FPDFText_CountChars(text);
  if (count <= 0)
    return {};
  // One unit a character and the terminating NUL.
  std::vector<uint16_t> units(static_cast<size_t>(count) + 1);
  const int written = pdfium.FPDFText_GetText(text, /*start_index=*/0, count, units.data());
  std::vector<char32_t> chars(static_cast<size_t>(count));
  if (written == count + 1 && std::none_of(units.begin(), units.end() - 1, IsSurrogate)) {
    std::copy(units.begin(), units.end() - 1, chars.begin());
  } else {
    for (int i = 0; i < count; ++i)
      chars[static_cast<size_t>(i)] = pdfium.FPDFText_GetUnicode(text, i);
  }
  return chars;
}

}  // namespace

void PageSearchText::Append(char32_t c, int32_t char_index) {
  const auto at = static_cast<uint32_t>(text_.size());
  if (runs_.empty() ||
      runs_.back().index + static_cast<int32_t>(at - runs_.back().at) != char_index)
    runs_.push_back({at, char_index});
  text_ += c;
}

int32_t PageSearchText::CharIndex(size_t at) const {
  auto run = std::upper_bound(runs_.begin(), runs_.end(), at,
                              [](size_t value, const Run& r) { return value < r.at; });
  if (run == runs_.begin())
    return 0;
  --run;
  return run->index + static_cast<int32_t>(at - run->at);
}

size_t PageSearchText::Bytes() const {
  return text_.size() * sizeof(char32_t) + runs_.size() * sizeof(Run);
}

PageSearchText ReadPageSearchText(FpdfTextPage text) {
  const std::vector<char32_t> chars = PageChars(text);
  PageSearchText page;
  // A run of white space becomes one space before the next character that is kept; none is kept
  // at either end, nor where a word broken by a line-end hyphen goes on.
  std::optional<int32_t> space_from;
  bool joining = false;
  for (size_t i = 0; i < chars.size(); ++i) {
    const char32_t c = chars[i];
    const auto index = static_cast<int32_t>(i);
    if (IsLineEndHyphenAt(text, chars, i)) {
      joining = true;
      continue;
    }
    const CharClass cls = ClassOf(c);
    if (cls == CharClass::kSpace) {
      if (!joining && !space_from && !page.text().empty())
        space_from = index;
      continue;
    }
    // Besides controls, the engine's stand-ins for characters it could not read.
    if (cls == CharClass::kIgnored || c == 0xFFFE || c == 0xFFFF)
      continue;
    if (space_from)
      page.Append(U' ', *space_from);
    space_from.reset();
    joining = false;
    page.Append(c, index);
  }
  return page;
}

}  // namespace pellam
