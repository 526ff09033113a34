/*
 * Parses a page list such as "1-3, 7" against a document of page_count pages. It splits the text
 * at commas, skips blank pieces, and reads each remaining piece as one page or as first-last,
 * 1-based and inclusive. It returns 0-based spans in the order given, keeping overlaps and
 * repeats. Malformed text and pages outside the document fail with different messages.
 */
#include "src/lib/page_ranges.h"

#include <charconv>
#include <optional>
#include <string>

namespace pellam {
namespace {

std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos)
    return {};
  // Text made only of spaces and tabs trims to empty, as does empty text.
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A whole page number, digits only.
std::optional<uint64_t> PageNumber(std::string_view text) {
  text = Trim(text);
  uint64_t number = 0;
  // from_chars into an unsigned type accepts neither a sign nor a value past uint64 range, so
  // "+2", "-2" and a 30-digit number all fail.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (text.empty() || error != std::errc() || end != text.data() + text.size())
    return std::nullopt;
  return number;
}

std::string PageCount(uint64_t count) {
  return std::to_string(count) + (count == 1 ? " page" : " pages");
}

}  // namespace

Result<std::vector<PageSpan>> ParsePageRanges(std::string_view text, uint64_t page_count) {
  const std::string malformed = "\"" + std::string(text) + "\" is not a page range such as 1-3,7";
  std::vector<PageSpan> spans;
  // `<=` also visits the piece after the last comma: "1,3" gives "1" then "3", and a trailing
  // comma only adds a blank piece, which is skipped.
  for (size_t start = 0; start <= text.size();) {
    size_t comma = text.find(',', start);
    if (comma == std::string_view::npos)
      comma = text.size();
    std::string_view piece = text.substr(start, comma - start);
    start = comma + 1;
    if (Trim(piece).empty())
      continue;
    const size_t dash = piece.find('-');
    // Without a dash, substr(0, npos) is the whole piece.
    std::optional<uint64_t> first = PageNumber(piece.substr(0, dash));
    std::optional<uint64_t> last =
        dash == std::string_view::npos ? first : PageNumber(piece.substr(dash + 1));
    // "3-1" fails, as do "-3" (no first page) and "1-2-3" (the last part "2-3" does not parse
    // completely).
    if (!first || !last || *last < *first)
      return Fail(malformed);
    // Page 0 is refused here. With 10 pages, "9-12" gives "pages 9-12 are outside the document (10
    // pages)".
    if (*first < 1 || *last > page_count) {
      const std::string pages = *first == *last ? "page " + std::to_string(*first) + " is"
                                                : "pages " + std::to_string(*first) + "-" +
                                                      std::to_string(*last) + " are";
      return Fail(pages + " outside the document (" + PageCount(page_count) + ")");
    }
    spans.push_back({.first = *first - 1, .last = *last - 1});
  }
  // Text that is empty or only commas and blanks yields no spans and counts as malformed.
  if (spans.empty())
    return Fail(malformed);
  return spans;
}

}  // namespace pellam
