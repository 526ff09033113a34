/*
 * Turns a UTF-8 query into a folded needle and finds it in a page's text. FoldQuery folds the
 * query with the same FoldChar that FindMatches applies to the page, so both sides compare the
 * same forms. FindMatches records, for each folded character, the page character it came from, so
 * that a match in folded text maps back to a span of the original. ContextOf then cuts UTF-8
 * context around such a span.
 */
#include "src/pdfium/search_match.h"

#include <algorithm>
#include <cstdint>

#include "src/pdfium/utf16.h"

namespace pellam {
namespace {

bool IsMark(char32_t c) {
  const CharClass cls = ClassOf(c);
  return cls == CharClass::kDroppedMark || cls == CharClass::kKeptMark;
}

std::string Utf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text)
    AppendUtf8(out, c);
  return out;
}

}  // namespace

Needle FoldQuery(std::string_view query, const MatchOptions& options) {
  Needle needle{.options = options};
  // Holds back a run of white space until a kept character follows, so the run becomes one space,
  // and ignored characters inside the run do not split it.
  bool space = false;
  for (char32_t c : DecodeUtf8(query)) {
    const CharClass cls = ClassOf(c);
    if (cls == CharClass::kSpace) {
      space = true;
      continue;
    }
    if (cls == CharClass::kIgnored)
      continue;
    if (space)
      needle.folded += U' ';
    space = false;
    FoldChar(c, options, [&](char32_t folded) { needle.folded += folded; });
  }
  // A query that ends in white space keeps one trailing space, so the match must be followed by
  // one.
  if (space)
    needle.folded += U' ';
  if (!needle.folded.empty()) {
    needle.starts_word = ContinuesWord(needle.folded.front());
    needle.ends_word = ContinuesWord(needle.folded.back());
  }
  return needle;
}

std::vector<TextSpan> FindMatches(std::u32string_view text, const Needle& needle) {
  std::vector<TextSpan> matches;
  const std::u32string& wanted = needle.folded;
  if (wanted.empty() || text.empty())
    return matches;
  // The text folded, and which character of `text` each folded one comes from.
  std::u32string folded;
  std::vector<uint32_t> origin;
  // The extra room is for characters that fold into more than one character.
  folded.reserve(text.size() + 16);
  origin.reserve(text.size() + 16);
  for (size_t i = 0; i < text.size(); ++i) {
    // A dropped mark emits nothing and so gets no origin entry. A character that expands gives
    // several entries with the same index.
    FoldChar(text[i], needle.options, [&](char32_t f) {
      folded += f;
      origin.push_back(static_cast<uint32_t>(i));
    });
  }
  const bool whole_words = needle.options.whole_words;
  size_t from = 0;
  while (from < folded.size()) {
    const size_t at = folded.find(wanted, from);
    if (at == std::u32string::npos)
      break;
    const size_t end = at + wanted.size();
    // A match must not cut a mark off its letter. For example, with match_diacritics set, "e"
    // against "e" plus a combining acute has the mark at folded[end], so that hit is skipped.
    const bool splits_letter = end < folded.size() && IsMark(folded[end]);
    const bool inside_word =
        whole_words && ((needle.starts_word && at > 0 && ContinuesWord(folded[at - 1])) ||
                        (needle.ends_word && end < folded.size() && ContinuesWord(folded[end])));
    if (splits_letter || inside_word) {
      // The next search starts one character on, not at `end`, because an overlapping later
      // occurrence may still qualify.
      from = at + 1;
      continue;
    }
    // origin[end - 1] + 1 makes the span's end exclusive in the original text.
    matches.push_back({origin[at], origin[end - 1] + size_t{1}});
    // The needle is not empty, so the next search starts past this match.
    from = end;
  }
  return matches;
}

HitContext ContextOf(std::u32string_view text, TextSpan span) {
  // Keeps the subtraction from going below zero: begin 10 gives before 0, and begin 100 gives 60.
  const size_t before = span.begin - std::min(span.begin, kContextChars);
  const size_t after = std::min(text.size(), span.end + kContextChars);
  return {.before = Utf8(text.substr(before, span.begin - before)),
          .match = Utf8(text.substr(span.begin, span.end - span.begin)),
          .after = Utf8(text.substr(span.end, after - span.end))};
}

}  // namespace pellam
