#ifndef PELLAM_PDFIUM_SEARCH_FOLDING_H_
#define PELLAM_PDFIUM_SEARCH_FOLDING_H_

#include <cstdint>
#include <string>

namespace pellam {

// How find compares text. By default letters match whatever their case and accents: both the
// page's text and the query are decomposed (canonical decomposition, and ligatures such as U+FB01
// into their letters), case-folded and stripped of their nonspacing marks.
struct MatchOptions {
  bool match_case = false;
  bool whole_words = false;       // a match may not continue a letter or digit on either side
  bool match_diacritics = false;  // accents and other marks must match as well
};

// What a character is to find.
enum class CharClass : uint8_t {
  kOther,        // punctuation, symbols, and anything unassigned
  kWord,         // a letter or a digit
  kDroppedMark,  // a nonspacing or enclosing mark, left out unless diacritics must match
  kKeptMark,     // a spacing mark, part of its letter
  kSpace,        // white space: every run of it counts as one space
  kIgnored,      // a control or format character, never matched
};

CharClass ClassOf(char32_t c);

// True for the characters a whole word may not continue: letters, digits and marks.
inline bool ContinuesWord(char32_t c) {
  const CharClass cls = ClassOf(c);
  return cls == CharClass::kWord || cls == CharClass::kDroppedMark || cls == CharClass::kKeptMark;
}

// True when case folding changes `c`: an upper-case or title-case letter, among a few others.
bool FoldsCase(char32_t c);

// Appends what `c`, a character that is neither white space nor ignored, becomes under
// `options` (nothing at all for a mark that is dropped). Calls `emit(char32_t)` per character.
template <typename Emit>
void FoldChar(char32_t c, const MatchOptions& options, Emit&& emit);

// --- implementation ---

namespace folding_internal {

// A character's replacement: `size` characters of kMappedChars from `at`.
struct Replacement {
  const char32_t* chars;
  uint8_t size;
};
// The full decomposition of `c`, or none (size 0) when it stays as it is.
Replacement Decomposition(char32_t c);
// The case folding of `c` (decomposed), or none when it has none.
Replacement CaseFolding(char32_t c);

template <typename Emit>
void FoldDecomposed(char32_t c, const MatchOptions& options, Emit& emit) {
  if (!options.match_case) {
    if (const Replacement folded = CaseFolding(c); folded.size > 0) {
      for (uint8_t i = 0; i < folded.size; ++i) {
        const char32_t f = folded.chars[i];
        if (options.match_diacritics || ClassOf(f) != CharClass::kDroppedMark)
          emit(f);
      }
      return;
    }
  }
  if (options.match_diacritics || ClassOf(c) != CharClass::kDroppedMark)
    emit(c);
}

}  // namespace folding_internal

template <typename Emit>
void FoldChar(char32_t c, const MatchOptions& options, Emit&& emit) {
  // Most text is ASCII letters, digits and punctuation, none of which decomposes.
  if (c < 0x80) {
    emit(!options.match_case && c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    return;
  }
  const folding_internal::Replacement decomposed = folding_internal::Decomposition(c);
  if (decomposed.size == 0) {
    folding_internal::FoldDecomposed(c, options, emit);
    return;
  }
  for (uint8_t i = 0; i < decomposed.size; ++i)
    folding_internal::FoldDecomposed(decomposed.chars[i], options, emit);
}

}  // namespace pellam

#endif  // PELLAM_PDFIUM_SEARCH_FOLDING_H_
