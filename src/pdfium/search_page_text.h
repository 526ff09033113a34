#ifndef PELLAM_PDFIUM_SEARCH_PAGE_TEXT_H_
#define PELLAM_PDFIUM_SEARCH_PAGE_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "src/pdfium/pdfium_api.h"

namespace pellam {

// One page's text as find reads it: the engine's characters in its reading order, each run of
// white space (with the line breaks the engine puts between lines) as one space, without control
// and format characters, and without the hyphens that break words at line ends and their line
// breaks, so that such a word reads whole. Kept between searches (SearchTextCache).
class PageSearchText {
 public:
  // Appends `c`, which comes from the engine's character `char_index`.
  void Append(char32_t c, int32_t char_index);

  const std::u32string& text() const { return text_; }
  // The engine's character index that text()[at] comes from.
  int32_t CharIndex(size_t at) const;
  // Bytes held, roughly.
  size_t Bytes() const;

 private:
  // From text position `at` on, characters come from consecutive engine indexes from `index`.
  struct Run {
    uint32_t at;
    int32_t index;
  };
  std::u32string text_;
  std::vector<Run> runs_;
};

// Reads the text of a text page. Worker thread only.
PageSearchText ReadPageSearchText(FpdfTextPage text);

}  // namespace pellam

#endif  // PELLAM_PDFIUM_SEARCH_PAGE_TEXT_H_
