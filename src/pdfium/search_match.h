#ifndef PELLAM_PDFIUM_SEARCH_MATCH_H_
#define PELLAM_PDFIUM_SEARCH_MATCH_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "src/pdfium/records.h"
#include "src/pdfium/search_folding.h"

namespace pellam {

// Where find matches a query in a page's text (PageSearchText::text()). Both are folded alike
// (FoldChar); a query's run of white space matches the page's one space between words or lines.

// A query, folded, ready to be looked for.
struct Needle {
  std::u32string folded;  // empty when the query holds nothing that can be matched
  MatchOptions options;
  // Whether its first and last characters continue words, for whole_words.
  bool starts_word = false;
  bool ends_word = false;
};

// The query (UTF-8; invalid sequences read as U+FFFD) as find looks for it: control and format
// characters (NUL among them) left out, every run of white space as one space, folded.
Needle FoldQuery(std::string_view query, const MatchOptions& options);

// A stretch of a page's text, [begin, end).
struct TextSpan {
  size_t begin = 0;
  size_t end = 0;
};

// The needle's occurrences in `text`, in text order and not overlapping. A match never ends
// between a letter and its mark, and with whole_words it continues no letter or digit on either
// side. Nothing for an empty needle.
std::vector<TextSpan> FindMatches(std::u32string_view text, const Needle& needle);

// Most characters of context on either side of a match.
inline constexpr size_t kContextChars = 40;

// The match and up to kContextChars characters of `text` on each side of it, as UTF-8.
HitContext ContextOf(std::u32string_view text, TextSpan span);

}  // namespace pellam

#endif  // PELLAM_PDFIUM_SEARCH_MATCH_H_
