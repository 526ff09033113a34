#ifndef PELLAM_LIB_TILE_REQUEST_H_
#define PELLAM_LIB_TILE_REQUEST_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "src/lib/engine_state.h"

namespace pellam {

// One square of the page: "x" (column), "y" (row) and "ts" (its size in pixels, 512 unless
// given) of a tile URI.
struct TileRegion {
  uint32_t x = 0;
  uint32_t y = 0;
  uint32_t size = 512;
  friend bool operator==(const TileRegion&, const TileRegion&) = default;
};

struct TileRequest {
  DocumentId id = 0;
  uint64_t page = 0;
  uint32_t width = 1000;  // before clamping; the whole page's width for a region
  bool uncached = false;
  bool night = false;                // night colours with the pictures kept
  uint8_t quarter_turns = 0;         // the view's turn, clockwise: "r=" 0, 90, 180 or 270 degrees
  std::optional<TileRegion> region;  // none: the whole page
  uint32_t revision = 0;             // "v=": the page's form revision, a part of the cache key
  friend bool operator==(const TileRequest&, const TileRequest&) = default;
};

// Parses a pdftile URI (scheme and authority included, no percent-decoding); nullopt when
// malformed. A turn other than 0, 90, 180 or 270 (the first "r=" pair counts) is malformed: an
// image turned some other way cannot be drawn as the page asks. A region needs both "x" and "y"
// as decimals and a "ts" from 64 to 1024 when given; any of the three present without the rest is
// malformed, and so is a region with a turn (regions are drawn upright only). A revision ("v=",
// the first pair counts) must be a decimal when given.
std::optional<TileRequest> ParseTileUri(std::string_view uri);

struct TileResponse {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;  // in order
  SharedPng png;                                             // body of a 200
  std::string text;                                          // body of a 400 or 404
};

using TileDone = std::function<void(TileResponse)>;

// Answers one tile URI: from a cache, or by a render on the engine worker. A render of an image
// of the page column (one for the large cache, or a region) that the page no longer wants when
// it reaches the head of the queue (see WantedPages) is answered 404 "skipped", and not cached.
// `done` is called exactly once, either before this returns (a cache hit, a malformed URI) or later
// on the worker side; it never blocks.
void HandleTileRequest(const EngineState& state, std::string_view uri, TileDone done);

}  // namespace pellam

#endif  // PELLAM_LIB_TILE_REQUEST_H_
