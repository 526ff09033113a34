/*
 * Checks the wording of engine errors and the text helpers: UTF-16 decoding where an unpaired
 * surrogate either fails the whole text or becomes U+FFFD, UTF-16 encoding with a terminating 0
 * unit, white-space detection and strict UTF-8 validity. Each check feeds a table of inputs
 * through one helper and compares against the expected text.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "src/pdfium/engine_error.h"
#include "src/pdfium/utf16.h"

namespace pellam {
namespace {

TEST(EngineErrorTest, TextsAreOneLineOfWords) {
  // Codes 0, 1 and 7 all give the unknown-error text, so in this table only 2 through 6 have
  // wording of their own.
  const std::pair<unsigned long, const char*> kCodes[] = {
      {0, "the engine failed (unknown error)"},
      {1, "the engine failed (unknown error)"},
      {2, "the file could not be read (file error)"},
      {3, "the file is not a PDF or is damaged (format error)"},
      {4, "a password is needed (password error)"},
      {5, "the file's protection is not supported (security error)"},
      {6, "the page is missing or damaged (page error)"},
      {7, "the engine failed (unknown error)"},
  };
  for (const auto& [code, text] : kCodes)
    EXPECT_EQ(EngineErrorText(PdfiumLibraryInternalError{PdfiumFailureFromCode(code)}), text);
  // ENOSPC has no wording of its own here, so its text carries the errno number; this expectation
  // holds where ENOSPC is 28.
  const std::pair<EngineError, const char*> kOthers[] = {
      {PageIndexOutOfBounds{}, "no such page"},
      {NotARegularFile{}, "not a regular file"},
      {NotAPdf{}, "the file is not a PDF (no PDF header)"},
      {IoError{ENOENT}, "file not found"},
      {IoError{EACCES}, "permission denied"},
      {IoError{EISDIR}, "is a folder"},
      {IoError{ENOSPC}, "no space left on device (error 28)"},
  };
  for (const auto& [error, text] : kOthers)
    EXPECT_EQ(EngineErrorText(error), text);
}

TEST(Utf16Test, Decoding) {
  // The text when an unpaired surrogate fails it, and when it is replaced.
  const struct {
    std::vector<uint16_t> units;
    std::optional<std::string> text;
    std::string replaced;
  } kCases[] = {
      {{'H', 'i', 0, 0}, "Hi", "Hi"},
      {{}, "", ""},
      {{0xE9, 0x2615}, "\xC3\xA9\xE2\x98\x95", "\xC3\xA9\xE2\x98\x95"},
      {{0xD83D, 0xDE00}, "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {{0xD83D}, std::nullopt, "\uFFFD"},
      {{0xDE00, 'a'}, std::nullopt, "\uFFFDa"},
      {{0xDE00, 0xD83D, 'a'}, std::nullopt, "\uFFFD\uFFFDa"},
      {{0xD83D, 0xD83D, 0xDE00}, std::nullopt, "\uFFFD\xF0\x9F\x98\x80"},
      {{'a', 0, 'b'}, std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  // Trailing 0 units are dropped ({'H','i',0,0} gives "Hi") while an inner 0 is kept ({'a',0,'b'}
  // gives three bytes). A lone high or low surrogate gives nullopt in the strict mode and one
  // U+FFFD per unpaired unit when replaced, with a valid pair after it still decoded.
  for (const auto& c : kCases) {
    EXPECT_EQ(DecodeUtf16Units(c.units.data(), c.units.size()), c.text);
    EXPECT_EQ(DecodeUtf16Units(c.units.data(), c.units.size(), UnpairedSurrogate::kReplaced),
              c.replaced);
  }
  // Three bytes are not a whole number of 16-bit units, so decoding fails rather than dropping the
  // last byte.
  const uint8_t odd[] = {'a', 0, 'b'};
  EXPECT_EQ(DecodeUtf16LeBytes(odd, 3), std::nullopt);
}

TEST(Utf16Test, EncodingAddsTheTerminator) {
  // The four-byte sequence becomes a surrogate pair, and a single 0 unit ends the result.
  EXPECT_EQ(EncodeUtf16WithNul("a\xF0\x9F\x98\x80"),
            (std::vector<uint16_t>{'a', 0xD83D, 0xDE00, 0}));
  // A byte that cannot start any UTF-8 sequence is encoded as U+FFFD instead of failing.
  EXPECT_EQ(EncodeUtf16WithNul("\xFF"), (std::vector<uint16_t>{0xFFFD, 0}));
}

TEST(Utf16Test, WhiteSpaceAndValidity) {
  // Besides ASCII space, tab, CR and LF, the two multibyte sequences here also count as white
  // space.
  EXPECT_TRUE(IsAllWhiteSpace(" \t\r\n\xC2\xA0\xE3\x80\x80"));
  EXPECT_FALSE(IsAllWhiteSpace(" x "));
  EXPECT_FALSE(IsAllWhiteSpace("\xE2\x80\x8B"));  // zero-width space is not white space
  EXPECT_TRUE(IsValidUtf8("caf\xC3\xA9 \xEF\xBF\xBD"));
  // A two-byte lead with no continuation byte is invalid.
  EXPECT_FALSE(IsValidUtf8("\xC3"));
  EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));  // an encoded surrogate
}

}  // namespace
}  // namespace pellam
