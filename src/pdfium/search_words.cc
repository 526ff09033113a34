#include "src/pdfium/search_words.h"

#include "src/pdfium/utf16.h"

namespace pellam {
namespace {

constexpr char kSeparator = ' ';

bool IsAsciiWordChar(uint32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

char AsciiLower(uint32_t c) {
  return static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
}

// A page character as MayMatch sees it. Besides ASCII, two characters lower-case to ASCII
// letters: the capital I with dot above (to "i") and the Kelvin sign (to "k").
char FoldUnit(uint16_t unit) {
  if (IsAsciiWordChar(unit))
    return AsciiLower(unit);
  if (unit == 0x0130)
    return 'i';
  if (unit == 0x212a)
    return 'k';
  return kSeparator;
}

}  // namespace

std::string FoldPageText(const uint16_t* units, size_t count) {
  std::string folded(count, kSeparator);
  for (size_t i = 0; i < count; ++i)
    folded[i] = FoldUnit(units[i]);
  return folded;
}

std::optional<std::vector<std::string>> QueryWords(std::string_view query) {
  if (!IsValidUtf8(query))
    return std::nullopt;
  std::vector<std::string> words(1);
  // Bytes from 0x80 up belong to characters beyond ASCII, which end a word like any separator.
  for (char byte : query) {
    const auto c = static_cast<unsigned char>(byte);
    if (c == 0)
      break;
    if (IsAsciiWordChar(c))
      words.back() += AsciiLower(c);
    else if (!words.back().empty())
      words.emplace_back();
  }
  if (words.back().empty())
    words.pop_back();
  return words;
}

bool MayMatch(std::string_view folded_text, const std::vector<std::string>& words) {
  for (const std::string& word : words) {
    if (folded_text.find(word) == std::string_view::npos)
      return false;
  }
  return true;
}

}  // namespace pellam
