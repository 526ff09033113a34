/*
 * Answers find's questions about single characters from the sorted tables in
 * search_unicode_data.inc. Classes come from a binary search over non-overlapping code point
 * ranges, with the 128 ASCII results cached on first use. Decompositions and case folds come from
 * binary searches over mapping tables whose entries point into the shared kMappedChars array.
 */
#include "src/pdfium/search_folding.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace pellam {
namespace {

struct CharRange {
  char32_t first;
  char32_t last;
  CharClass cls;
};

// The lower_bound in Lookup needs each table sorted by `from`.
struct CharMapping {
  char32_t from;
  uint16_t at;  // in kMappedChars
  uint8_t size;
};

#include "src/pdfium/search_unicode_data.inc"

// A miss returns size 0, which callers read as no replacement.
template <size_t N>
folding_internal::Replacement Lookup(const CharMapping (&table)[N], char32_t c) {
  const CharMapping* found = std::lower_bound(
      std::begin(table), std::end(table), c,
      [](const CharMapping& mapping, char32_t value) { return mapping.from < value; });
  if (found == std::end(table) || found->from != c)
    return {nullptr, 0};
  return {kMappedChars + found->at, found->size};
}

// Finds the last range that starts at or before `c`, then checks that `c` is within it. With
// ranges {10,19} and {30,39}, c=25 lands on {30,39}, steps back to {10,19}, and 25 > 19 gives
// kOther.
CharClass ClassInRanges(char32_t c) {
  const CharRange* found =
      std::upper_bound(std::begin(kCharRanges), std::end(kCharRanges), c,
                       [](char32_t value, const CharRange& range) { return value < range.first; });
  if (found == std::begin(kCharRanges))
    return CharClass::kOther;
  --found;
  return c <= found->last ? found->cls : CharClass::kOther;
}

}  // namespace

CharClass ClassOf(char32_t c) {
  // A function-local static, so the table is built once, on the first call.
  static const std::array<CharClass, 0x80> kAscii = [] {
    std::array<CharClass, 0x80> classes{};
    for (char32_t ascii = 0; ascii < classes.size(); ++ascii)
      classes[ascii] = ClassInRanges(ascii);
    return classes;
  }();
  return c < kAscii.size() ? kAscii[c] : ClassInRanges(c);
}

bool FoldsCase(char32_t c) {
  return folding_internal::CaseFolding(c).size > 0;
}

namespace folding_internal {

Replacement Decomposition(char32_t c) {
  return Lookup(kDecompositions, c);
}

Replacement CaseFolding(char32_t c) {
  return Lookup(kCaseFolds, c);
}

}  // namespace folding_internal
}  // namespace pellam
