/*
 * Converts text between UTF-8, UTF-16 code units and code points. NextUtf8 is the one UTF-8
 * reader, shared by the encoder, the decoder, the validator and the white-space test. AppendUtf8
 * is the one UTF-8 writer, used by the UTF-16 decoders. Both turn anything that cannot be encoded
 * into U+FFFD. DecodeUtf16LeBytes only assembles units and then hands them to DecodeUtf16Units.
 */
#include "src/pdfium/utf16.h"

namespace pellam {
namespace {

bool IsHighSurrogate(uint16_t u) {
  return u >= 0xD800 && u <= 0xDBFF;
}
bool IsLowSurrogate(uint16_t u) {
  return u >= 0xDC00 && u <= 0xDFFF;
}

// Reads one UTF-8 character at `i`, advancing it; malformed input yields U+FFFD.
char32_t NextUtf8(std::string_view s, size_t& i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char lead = byte(i++);
  if (lead < 0x80)
    return lead;
  // Counts the continuation bytes from the lead, e.g. 0xE2 gives 2. A lead from 0x80 to 0xBF is a
  // stray continuation byte (-1), and a lead above 0xF4 could only encode values past U+10FFFF.
  int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  if (extra < 0 || lead > 0xF4)
    return 0xFFFD;
  // Keeps the lead's payload bits: 0x1F for two-byte forms, 0x0F for three-byte forms, 0x07 for
  // four-byte forms.
  char32_t c = lead & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    // On a truncated or broken sequence, `i` stays on the offending byte, so it is read again as
    // the start of the next character.
    if (i >= s.size() || (byte(i) & 0xC0) != 0x80)
      return 0xFFFD;
    c = (c << 6) | (byte(i++) & 0x3F);
  }
  static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
  // Rejects overlong forms (C0 80 decodes to 0, below 0x80), surrogates and values past U+10FFFF.
  if (c < kMinimum[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
    return 0xFFFD;
  return c;
}

bool IsWhiteSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t c) {
  // Surrogates and values past the last code point cannot be written in UTF-8.
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
    c = 0xFFFD;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::optional<std::string> DecodeUtf16Units(const uint16_t* units,
                                            size_t count,
                                            UnpairedSurrogate unpaired) {
  // Only trailing NUL units are dropped; NULs inside the text are kept.
  while (count > 0 && units[count - 1] == 0)
    --count;
  std::string out;
  out.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    uint16_t u = units[i];
    // Joins a pair, e.g. D83D DE00: 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
    if (IsHighSurrogate(u) && i + 1 < count && IsLowSurrogate(units[i + 1])) {
      AppendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (units[++i] - 0xDC00));
    } else if (IsHighSurrogate(u) || IsLowSurrogate(u)) {
      if (unpaired == UnpairedSurrogate::kFails)
        return std::nullopt;
      AppendUtf8(out, U'\uFFFD');
    } else {
      AppendUtf8(out, u);
    }
  }
  return out;
}

std::optional<std::string> DecodeUtf16LeBytes(const uint8_t* bytes,
                                              size_t size,
                                              UnpairedSurrogate unpaired) {
  // An odd byte count fails whatever `unpaired` says.
  if (size % 2 != 0)
    return std::nullopt;
  std::vector<uint16_t> units(size / 2);
  for (size_t i = 0; i < units.size(); ++i)
    units[i] = static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  return DecodeUtf16Units(units.data(), units.size(), unpaired);
}

std::vector<uint16_t> EncodeUtf16WithNul(std::string_view text) {
  std::vector<uint16_t> units;
  units.reserve(text.size() + 1);
  for (size_t i = 0; i < text.size();) {
    char32_t c = NextUtf8(text, i);
    // Splits into a pair, e.g. U+1F600: 0xF600 gives high 0xD83D and low 0xDE00.
    if (c >= 0x10000) {
      c -= 0x10000;
      units.push_back(static_cast<uint16_t>(0xD800 + (c >> 10)));
      units.push_back(static_cast<uint16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      units.push_back(static_cast<uint16_t>(c));
    }
  }
  units.push_back(0);
  return units;
}

std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();)
    out += NextUtf8(text, i);
  return out;
}

bool IsValidUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    size_t start = i;
    // NextUtf8 returns U+FFFD both for malformed input and for a real encoded U+FFFD, so only
    // those exact three bytes count as valid.
    if (NextUtf8(text, i) == 0xFFFD && text.substr(start, i - start) != "\xEF\xBF\xBD")
      return false;
  }
  return true;
}

bool IsAllWhiteSpace(std::string_view utf8) {
  for (size_t i = 0; i < utf8.size();) {
    if (!IsWhiteSpace(NextUtf8(utf8, i)))
      return false;
  }
  return true;
}

}  // namespace pellam
