#ifndef PELLAM_PDFIUM_ANNOTATIONS_ENGINE_TEXT_H_
#define PELLAM_PDFIUM_ANNOTATIONS_ENGINE_TEXT_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "src/pdfium/utf16.h"

namespace pellam {

// A UTF-16LE text handed out by the engine's two-call pattern: `read(buffer, bytes)` answers the
// text's length in bytes with its closing NUL, and fills the buffer only when it is large enough.
// None when the engine gives nothing (0), the text cannot be decoded, or it is empty: the engine
// answers a missing entry exactly as an empty one. Worker thread only.
template <typename Read>
std::optional<std::string> ReadEngineText(Read read) {
  const unsigned long length = read(nullptr, 0);
  if (length <= 2)
    return std::nullopt;
  std::vector<uint16_t> units((length + 1) / 2);
  const unsigned long filled = read(units.data(), static_cast<unsigned long>(units.size() * 2));
  if (filled == 0 || filled > units.size() * 2)
    return std::nullopt;
  std::optional<std::string> text =
      DecodeUtf16LeBytes(reinterpret_cast<const uint8_t*>(units.data()), filled & ~1UL);
  if (!text || text->empty())
    return std::nullopt;
  return text;
}

}  // namespace pellam

#endif  // PELLAM_PDFIUM_ANNOTATIONS_ENGINE_TEXT_H_
