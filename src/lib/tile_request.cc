#include "src/lib/tile_request.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <memory>

#include "src/pdfium/channel.h"
#include "src/pdfium/region_render.h"

namespace pellam {
namespace {

constexpr uint32_t kMinTileWidth = 16;
constexpr uint32_t kMaxTileWidth = 6000;
constexpr uint32_t kDefaultTileWidth = 1000;
// Requests up to this width (thumbnails) use the small cache, so page views never evict them.
constexpr uint32_t kMaxSmallCacheWidth = 512;

constexpr char kMalformedText[] = "malformed tile request";

// An optional single "+", then one or more ASCII digits and nothing else, within T's range.
template <typename T>
std::optional<T> ParseDecimal(std::string_view text) {
  if (text.starts_with('+'))
    text.remove_prefix(1);
  if (text.empty() ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  T value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size())
    return std::nullopt;
  return value;
}

// Splits off the text after the last `separator`; nullopt when there is none.
std::optional<std::string_view> PopLast(std::string_view& text, char separator) {
  size_t at = text.rfind(separator);
  if (at == std::string_view::npos)
    return std::nullopt;
  std::string_view last = text.substr(at + 1);
  text = text.substr(0, at);
  return last;
}

// Calls `visit` with each "&"-separated pair of the query, in order, until it returns true.
template <typename Visit>
void ForEachPair(std::string_view query, Visit visit) {
  while (true) {
    size_t at = query.find('&');
    if (visit(query.substr(0, at)) || at == std::string_view::npos)
      return;
    query.remove_prefix(at + 1);
  }
}

using QuarterTurns = uint8_t;

// "0", "90", "180" or "270" degrees as quarter turns.
std::optional<QuarterTurns> ParseQuarterTurns(std::string_view text) {
  std::optional<uint32_t> degrees = ParseDecimal<uint32_t>(text);
  if (!degrees || *degrees % 90 != 0 || *degrees >= 360)
    return std::nullopt;
  return static_cast<QuarterTurns>(*degrees / 90);
}

SharedPng Share(PngBytes bytes) {
  return std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
}

TileResponse ImageResponse(SharedPng png) {
  TileResponse response;
  response.status = 200;
  response.headers = {{"Content-Type", "image/png"},
                      {"Cache-Control", "public, max-age=31536000, immutable"},
                      {"Access-Control-Allow-Origin", "*"}};
  response.png = std::move(png);
  return response;
}

TileResponse TextResponse(int status, std::string text) {
  TileResponse response;
  response.status = status;
  response.text = std::move(text);
  return response;
}

// The value of the first "`name`=" pair of the query, if any.
std::optional<std::string_view> FirstValue(std::string_view query, std::string_view name) {
  std::optional<std::string_view> value;
  ForEachPair(query, [&](std::string_view pair) {
    if (pair.size() <= name.size() || !pair.starts_with(name) || pair[name.size()] != '=')
      return false;
    value = pair.substr(name.size() + 1);
    return true;
  });
  return value;
}

// Reads the region pairs into `region`; false when they are malformed.
bool ParseRegion(std::string_view query, std::optional<TileRegion>& region) {
  std::optional<std::string_view> x_text = FirstValue(query, "x");
  std::optional<std::string_view> y_text = FirstValue(query, "y");
  std::optional<std::string_view> size_text = FirstValue(query, "ts");
  if (!x_text && !y_text && !size_text)
    return true;
  if (!x_text || !y_text)
    return false;
  std::optional<uint32_t> x = ParseDecimal<uint32_t>(*x_text);
  std::optional<uint32_t> y = ParseDecimal<uint32_t>(*y_text);
  std::optional<uint32_t> size =
      size_text ? ParseDecimal<uint32_t>(*size_text) : std::optional<uint32_t>(TileRegion{}.size);
  if (!x || !y || !size || *size < kMinRegionSize || *size > kMaxRegionSize)
    return false;
  region = TileRegion{.x = *x, .y = *y, .size = *size};
  return true;
}

// Whether the render of `tile` may be skipped when the page no longer wants it: the images of
// its page column. Thumbnails and images for printing are always rendered.
bool Skippable(const TileRequest& tile) {
  return !tile.uncached && (tile.region || tile.width > kMaxSmallCacheWidth);
}

// The check the worker makes before rendering `tile`, as asked for now.
StillWanted StillWantedCheck(const EngineState& state, const TileRequest& tile) {
  if (!Skippable(tile))
    return nullptr;
  return [wanted = state.wanted_pages, page = WantedPages::Page(tile.id, tile.page),
          asked = state.wanted_pages->generation()] { return wanted->Wants(page, asked); };
}

// Sends the engine request for `tile`, clamped, and answers `done` with its outcome, keeping the
// image in `cache` under `key` when there is one.
template <typename Req>
void Render(const EngineState& state,
            Req render,
            std::shared_ptr<ImageCache> cache,
            TileKey key,
            TileDone done) {
  SendRequest(state.sender, std::move(render),
              [done = std::move(done), cache = std::move(cache), key](Result<PngBytes> bytes) {
                if (!bytes)
                  return done(TextResponse(404, std::move(bytes.error())));
                SharedPng png = Share(std::move(*bytes));
                if (cache)
                  cache->Insert(key, png);
                done(ImageResponse(std::move(png)));
              });
}

}  // namespace

std::optional<TileRequest> ParseTileUri(std::string_view uri) {
  size_t question = uri.find('?');
  std::string_view path = uri.substr(0, question);
  std::optional<std::string_view> query;
  if (question != std::string_view::npos)
    query = uri.substr(question + 1);

  // Only the last two segments count, so any scheme, authority or extra path reaches the same page.
  std::optional<std::string_view> page_text = PopLast(path, '/');
  if (!page_text)
    return std::nullopt;
  size_t id_start = path.rfind('/');
  std::string_view id_text = id_start == std::string_view::npos ? path : path.substr(id_start + 1);
  std::optional<uint64_t> page = ParseDecimal<uint64_t>(*page_text);
  std::optional<DocumentId> id = ParseDecimal<DocumentId>(id_text);
  if (!page || !id)
    return std::nullopt;

  TileRequest request{.id = *id, .page = *page, .width = kDefaultTileWidth};
  if (!query)
    return request;
  ForEachPair(*query, [&](std::string_view pair) {
    if (!pair.starts_with("w="))
      return false;
    // A bad width is not an error; only the first "w=" pair is considered.
    request.width = ParseDecimal<uint32_t>(pair.substr(2)).value_or(kDefaultTileWidth);
    return true;
  });
  // Flags are pairs written exactly so; any other value leaves them off.
  ForEachPair(*query, [&](std::string_view pair) {
    request.uncached |= pair == "cache=0";
    request.night |= pair == "night=1";
    return false;
  });
  bool turn_sound = true;
  ForEachPair(*query, [&](std::string_view pair) {
    if (!pair.starts_with("r="))
      return false;
    std::optional<QuarterTurns> turns = ParseQuarterTurns(pair.substr(2));
    turn_sound = turns.has_value();
    request.quarter_turns = turns.value_or(0);
    return true;
  });
  if (std::optional<std::string_view> revision = FirstValue(*query, "v")) {
    std::optional<uint32_t> number = ParseDecimal<uint32_t>(*revision);
    if (!number)
      return std::nullopt;
    request.revision = *number;
  }
  // Regions are drawn upright only: a turned region cannot be drawn as the page asks.
  if (!turn_sound || !ParseRegion(*query, request.region) ||
      (request.region && request.quarter_turns != 0))
    return std::nullopt;
  return request;
}

void HandleTileRequest(const EngineState& state, std::string_view uri, TileDone done) {
  std::optional<TileRequest> tile = ParseTileUri(uri);
  if (!tile)
    return done(TextResponse(400, kMalformedText));

  std::shared_ptr<ImageCache> cache;
  TileKey key;
  if (tile->region) {
    // A region's own size bounds its cost, so the page may be far wider than a whole image.
    uint32_t width = std::clamp(tile->width, kMinTileWidth, kMaxRegionPageWidth);
    PageRegion region{.page_width = width,
                      .x = tile->region->x,
                      .y = tile->region->y,
                      .size = tile->region->size};
    RegionRenderRequest render{.id = tile->id,
                               .page = tile->page,
                               .region = region,
                               .night = tile->night,
                               .still_wanted = StillWantedCheck(state, *tile)};
    if (!tile->uncached) {
      cache = state.large_cache;
      key = {.page = tile->page,
             .id = tile->id,
             .width = width,
             .night = tile->night,
             .x = region.x,
             .y = region.y,
             .region_size = region.size,
             .revision = tile->revision};
      if (SharedPng png = cache->Lookup(key))
        return done(ImageResponse(std::move(png)));
    }
    return Render(state, std::move(render), std::move(cache), key, std::move(done));
  }

  uint32_t width = std::clamp(tile->width, kMinTileWidth, kMaxTileWidth);
  RenderRequest render{.id = tile->id,
                       .page = tile->page,
                       .width = width,
                       .night = tile->night,
                       .quarter_turns = tile->quarter_turns,
                       .still_wanted = StillWantedCheck(state, *tile)};
  if (!tile->uncached) {
    // The cache is chosen by the width as asked, the key holds the width actually rendered.
    cache = tile->width <= kMaxSmallCacheWidth ? state.small_cache : state.large_cache;
    key = {.page = tile->page,
           .id = tile->id,
           .width = width,
           .night = tile->night,
           .quarter_turns = tile->quarter_turns,
           .revision = tile->revision};
    if (SharedPng png = cache->Lookup(key))
      return done(ImageResponse(std::move(png)));
  }
  Render(state, std::move(render), std::move(cache), key, std::move(done));
}

}  // namespace pellam
