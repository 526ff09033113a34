#include <gtest/gtest.h>

#include <cerrno>

#include "src/pdfium/engine_error.h"
#include "src/pdfium/utf16.h"

namespace pellam {
namespace {

TEST(EngineErrorTest, Texts) {
  EXPECT_EQ(EngineErrorText(PageIndexOutOfBounds{}), "PageIndexOutOfBounds");
  EXPECT_EQ(EngineErrorText(PdfiumLibraryInternalError{PdfiumFailureFromCode(3)}),
            "PdfiumLibraryInternalError(\n    FormatError,\n)");
  const std::pair<unsigned long, const char*> kCodes[] = {
      {0, "Unknown"},       {1, "Unknown"},       {2, "FileError"}, {3, "FormatError"},
      {4, "PasswordError"}, {5, "SecurityError"}, {6, "PageError"}, {7, "Unknown"},
  };
  for (const auto& [code, name] : kCodes) {
    EXPECT_EQ(EngineErrorText(PdfiumLibraryInternalError{PdfiumFailureFromCode(code)}),
              std::string("PdfiumLibraryInternalError(\n    ") + name + ",\n)");
  }
  EXPECT_EQ(EngineErrorText(IoError{EACCES}),
            "IoError(\n    Os {\n        code: 13,\n        kind: PermissionDenied,\n"
            "        message: \"Permission denied\",\n    },\n)");
}

TEST(Utf16Test, Decoding) {
  const struct {
    std::vector<uint16_t> units;
    std::optional<std::string> text;
  } kCases[] = {
      {{'H', 'i', 0, 0}, "Hi"},
      {{}, ""},
      {{0xE9, 0x2615}, "\xC3\xA9\xE2\x98\x95"},
      {{0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},
      {{0xD83D}, std::nullopt},
      {{0xDE00, 'a'}, std::nullopt},
      {{'a', 0, 'b'}, std::string("a\0b", 3)},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(DecodeUtf16Units(c.units.data(), c.units.size()), c.text);
  const uint8_t odd[] = {'a', 0, 'b'};
  EXPECT_EQ(DecodeUtf16LeBytes(odd, 3), std::nullopt);
}

TEST(Utf16Test, EncodingAddsTheTerminator) {
  EXPECT_EQ(EncodeUtf16WithNul("a\xF0\x9F\x98\x80"),
            (std::vector<uint16_t>{'a', 0xD83D, 0xDE00, 0}));
  EXPECT_EQ(EncodeUtf16WithNul("\xFF"), (std::vector<uint16_t>{0xFFFD, 0}));
}

TEST(Utf16Test, WhiteSpaceAndValidity) {
  EXPECT_TRUE(IsAllWhiteSpace(" \t\r\n\xC2\xA0\xE3\x80\x80"));
  EXPECT_FALSE(IsAllWhiteSpace(" x "));
  EXPECT_FALSE(IsAllWhiteSpace("\xE2\x80\x8B"));  // zero-width space is not white space
  EXPECT_TRUE(IsValidUtf8("caf\xC3\xA9 \xEF\xBF\xBD"));
  EXPECT_FALSE(IsValidUtf8("\xC3"));
  EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));  // an encoded surrogate
}

}  // namespace
}  // namespace pellam
