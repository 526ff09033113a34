#include "src/pdfium/reading_order.h"

#include <algorithm>
#include <cmath>

#include "src/pdfium/utf16.h"

namespace pellam {
namespace {

// Gaps wider than this share of the line's height read as a space between words.
constexpr double kWordGap = 0.12;

// Marks drawn over or under the letter before them (accents, vowel points, harakat).
bool IsCombiningMark(char32_t c) {
  return (c >= 0x0300 && c <= 0x036F) || (c >= 0x0591 && c <= 0x05C7) ||
         (c >= 0x0610 && c <= 0x061A) || (c >= 0x064B && c <= 0x065F) || c == 0x0670 ||
         (c >= 0x06D6 && c <= 0x06ED) || (c >= 0xFE20 && c <= 0xFE2F);
}

// Read left to right even within right-to-left text: digits, and letters of other scripts.
bool ReadsLeftToRight(char32_t c) {
  if ((c >= '0' && c <= '9') || (c >= 0x0660 && c <= 0x0669) || (c >= 0x06F0 && c <= 0x06F9))
    return true;
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
    return true;
  return c >= 0xC0 && !IsRightToLeft(c) && c != 0xD7 && c != 0xF7 &&
         !(c >= 0x2000 && c <= 0x2BFF) && !(c >= 0x3000 && c <= 0x303F) &&
         !(c >= 0xFE00 && c <= 0xFE6F) && !IsCombiningMark(c);
}

// A base character with the marks, or the other parts of its ligature, that go with it; or a
// space between words.
struct Cluster {
  std::u32string text;
  double u0 = 0, u1 = 0;
  bool left_to_right = false;
  bool space = false;
};

std::string Utf8(const std::u32string& text) {
  std::string out;
  for (char32_t c : text)
    AppendUtf8(out, c);
  return out;
}

}  // namespace

bool IsRightToLeft(char32_t c) {
  return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) ||
         (c >= 0xFE70 && c <= 0xFEFF) || (c >= 0x10800 && c <= 0x10FFF) ||
         (c >= 0x1E800 && c <= 0x1EFFF);
}

std::string ReadingText(const std::vector<PlacedChar>& chars, double em) {
  std::u32string text;
  if (std::ranges::none_of(chars, [](const PlacedChar& c) { return IsRightToLeft(c.code); })) {
    for (const PlacedChar& c : chars) {
      if (c.space_before && !text.empty())
        text += U' ';
      text += c.code;
    }
    return Utf8(text);
  }

  // Clusters in the engine's order: a mark, or a character standing where the one before stands
  // (a ligature drawn as one glyph), joins the cluster before it.
  std::vector<Cluster> clusters;
  for (const PlacedChar& c : chars) {
    if (!clusters.empty()) {
      Cluster& last = clusters.back();
      const double slack = 0.1 * em;
      bool same_place = std::abs(c.u0 - last.u0) <= slack && std::abs(c.u1 - last.u1) <= slack;
      if (IsCombiningMark(c.code) || same_place) {
        last.text += c.code;
        continue;
      }
    }
    clusters.push_back({.text = std::u32string(1, c.code),
                        .u0 = c.u0,
                        .u1 = c.u1,
                        .left_to_right = ReadsLeftToRight(c.code)});
  }
  // As drawn, from the right; then a space in every wide gap.
  std::ranges::stable_sort(
      clusters, [](const Cluster& a, const Cluster& b) { return a.u0 + a.u1 > b.u0 + b.u1; });
  std::vector<Cluster> spaced;
  for (Cluster& cluster : clusters) {
    if (!spaced.empty() && spaced.back().u0 - cluster.u1 > kWordGap * em)
      spaced.push_back({.text = U" ", .space = true});
    spaced.push_back(std::move(cluster));
  }
  // A stretch read left to right (with the spaces and other characters inside it) comes out
  // reversed: turn it back.
  for (size_t i = 0; i < spaced.size();) {
    if (!spaced[i].left_to_right) {
      ++i;
      continue;
    }
    size_t end = i + 1;
    for (size_t j = i + 1; j < spaced.size(); ++j) {
      if (IsRightToLeft(spaced[j].text.front()))
        break;
      if (spaced[j].left_to_right)
        end = j + 1;
    }
    std::reverse(spaced.begin() + static_cast<std::ptrdiff_t>(i),
                 spaced.begin() + static_cast<std::ptrdiff_t>(end));
    i = end;
  }
  for (const Cluster& cluster : spaced)
    text += cluster.text;
  return Utf8(text);
}

}  // namespace pellam
