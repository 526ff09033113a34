// The tile URI parser on arbitrary text: it never faults, and a request it accepts reads back
// the same when written out the way the page writes tile URLs.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "src/lib/tile_request.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using pellam::ParseTileUri;
  const std::string_view uri(reinterpret_cast<const char*>(data), size);
  const std::optional<pellam::TileRequest> parsed = ParseTileUri(uri);
  if (!parsed)
    return 0;
  std::string written = "pdftile://localhost/" + std::to_string(parsed->id) + "/" +
                        std::to_string(parsed->page) + "?w=" + std::to_string(parsed->width);
  if (parsed->uncached)
    written += "&cache=0";
  if (parsed->night)
    written += "&night=1";
  if (parsed->quarter_turns != 0)
    written += "&r=" + std::to_string(parsed->quarter_turns * 90);
  if (parsed->revision != 0)
    written += "&v=" + std::to_string(parsed->revision);
  if (parsed->region) {
    written += "&x=" + std::to_string(parsed->region->x) +
               "&y=" + std::to_string(parsed->region->y) +
               "&ts=" + std::to_string(parsed->region->size);
  }
  if (ParseTileUri(written) != parsed)
    __builtin_trap();
  return 0;
}
