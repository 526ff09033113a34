/*
 * Tests the search prefilter. QueryWords splits a UTF-8 query into lower-case ASCII
 * letter-and-digit words, stops at the first NUL, and gives nullopt for invalid UTF-8.
 * FoldPageText folds a page's UTF-16 text, and MayMatch checks the query words against it. In
 * these cases MayMatch is true only when every query word appears in the folded text, so a false
 * answer lets a page be passed over.
 */
#include "src/pdfium/search_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pellam {
namespace {

std::string Fold(const std::u16string& text) {
  // The char16_t buffer is read as uint16_t code units, and its size is counted in units, not
  // characters.
  return FoldPageText(reinterpret_cast<const uint16_t*>(text.data()), text.size());
}

TEST(SearchWordsTest, QueryWordsAreLowerCaseAsciiRunsUpToTheFirstNul) {
  const struct {
    std::string query;
    std::vector<std::string> words;
  } kCases[] = {
      {"Quick  Brown", {"quick", "brown"}},
      {" e-mail, x86_64 ", {"e", "mail", "x86", "64"}},
      {"cr\u00e8me br\u00fbl\u00e9e", {"cr", "me", "br", "l", "e"}},
      {std::string("ab\0cd", 5), {"ab"}},
      {" ", {}},
      {"", {}},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(QueryWords(c.query), c.words) << c.query;
  // Invalid UTF-8 rules nothing out.
  EXPECT_EQ(QueryWords("fox\xff"), std::nullopt);
}

TEST(SearchWordsTest, PageTextMatchesWhatLowerCasesToTheQuery) {
  const struct {
    std::u16string page;
    std::string query;
    bool may_match;
  } kCases[] = {
      {u"The QUICK brown\r\nfox", "quick fox", true},
      {u"The QUICK brown\r\nfox", "quick cat", false},
      {u"The QUICK brown\r\nfox", "brownfox", false},
      // The capital I with dot above and the Kelvin sign lower-case to ASCII letters.
      {u"D\u0130VE 5 \u212aG", "dive 5 kg", true},
      {u"caf\u00e9", "caf\u00e9", true},
      {u"cafe", "caf\u00e9", true},  // the word "caf" only: the engine decides
      {u"", "x", false},
      {u"", " ", true},
  };
  // A true answer only means the page may hold a match; the engine's own search still decides, as
  // the "cafe" case shows.
  for (const auto& c : kCases) {
    auto words = QueryWords(c.query);
    ASSERT_TRUE(words);
    EXPECT_EQ(MayMatch(Fold(c.page), *words), c.may_match) << c.query;
  }
}

}  // namespace
}  // namespace pellam
