#ifndef PELLAM_PDFIUM_UTF16_H_
#define PELLAM_PDFIUM_UTF16_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pellam {

// Appends code point `c` as UTF-8; a surrogate or a value beyond U+10FFFF becomes U+FFFD.
void AppendUtf8(std::string& out, char32_t c);

// What becomes of an unpaired surrogate: it fails the whole text, or it is shown as U+FFFD (for
// texts a document gives to be shown or named, where one damaged character must not take the
// rest, or make two different names read alike).
enum class UnpairedSurrogate { kFails, kReplaced };

// Decodes UTF-16LE bytes to UTF-8 and strips trailing NUL characters. Nullopt for an odd byte
// count, and for an unpaired surrogate when it fails.
std::optional<std::string> DecodeUtf16LeBytes(
    const uint8_t* bytes,
    size_t size,
    UnpairedSurrogate unpaired = UnpairedSurrogate::kFails);

// The same for 16-bit code units.
std::optional<std::string> DecodeUtf16Units(const uint16_t* units,
                                            size_t count,
                                            UnpairedSurrogate unpaired = UnpairedSurrogate::kFails);

// UTF-8 text to UTF-16 code units followed by one NUL unit. Invalid UTF-8 sequences become
// U+FFFD.
std::vector<uint16_t> EncodeUtf16WithNul(std::string_view text);

// UTF-8 text to code points. Invalid UTF-8 sequences become U+FFFD.
std::u32string DecodeUtf8(std::string_view text);

// True when `text` is well-formed UTF-8.
bool IsValidUtf8(std::string_view text);

// True when every character is Unicode White_Space (also for the empty string).
bool IsAllWhiteSpace(std::string_view utf8);

}  // namespace pellam

#endif  // PELLAM_PDFIUM_UTF16_H_
