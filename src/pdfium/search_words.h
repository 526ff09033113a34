#ifndef PELLAM_PDFIUM_SEARCH_WORDS_H_
#define PELLAM_PDFIUM_SEARCH_WORDS_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pellam {

// A quick test of whether the engine's find could match a query on a page, from the page's text
// kept between searches. It must never rule out a page the engine would match; it may keep pages
// the engine then does not match.
//
// The engine lower-cases page text and query alike and matches each space-separated word of the
// query as a contiguous run of the page's text. Every run of ASCII letters and digits in the
// query lies inside one such word, so it must occur in the page's text folded the same way, where
// every character that can lower-case to an ASCII letter or digit is folded to it and every other
// character becomes a separator.

// The page's text (the engine's text of the whole page, in UTF-16 units) folded for MayMatch.
std::string FoldPageText(const uint16_t* units, size_t count);

// The query's runs of ASCII letters and digits, lower-cased, up to the first NUL (where the
// engine's query ends). Nullopt when the query is not valid UTF-8, whose conversion could swallow
// ASCII bytes: such a query rules out nothing.
std::optional<std::vector<std::string>> QueryWords(std::string_view query);

// False only when some query word does not occur in the folded page text.
bool MayMatch(std::string_view folded_text, const std::vector<std::string>& words);

}  // namespace pellam

#endif  // PELLAM_PDFIUM_SEARCH_WORDS_H_
