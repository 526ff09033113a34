// A tile answered from the cache should take no more than 1 ms.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "src/lib/engine_state.h"
#include "src/lib/tile_request.h"

namespace pellam {
namespace {

constexpr size_t kPngSize = 300 * 1024;

// A full large cache whose entry for document 1, page 0 at 1024 px holds a ~300 KB image.
SharedPng FillCache(EngineState& state) {
  std::vector<uint8_t> bytes(kPngSize);
  std::mt19937 random(7);
  for (uint8_t& byte : bytes)
    byte = static_cast<uint8_t>(random());
  auto png = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
  for (uint64_t page = 0; page < kLargeCacheCapacity; ++page)
    state.large_cache->Insert({.page = page, .id = 1, .width = 1024}, png);
  return png;
}

// The response as the back end hands it over, sharing the cached bytes.
void BM_TileCacheHit(benchmark::State& bench) {
  EngineState state(MakeRequestChannel().first);
  FillCache(state);
  for (auto _ : bench) {
    HandleTileRequest(state, "pdftile://localhost/1/0?w=1024", [&bench](TileResponse response) {
      if (response.status != 200)
        bench.SkipWithError("not answered from the cache");
      benchmark::DoNotOptimize(response.png.get());
    });
  }
}
BENCHMARK(BM_TileCacheHit);

// The same with one copy of the image into a response body of its own.
void BM_TileCacheHitWithBodyCopy(benchmark::State& bench) {
  EngineState state(MakeRequestChannel().first);
  FillCache(state);
  for (auto _ : bench) {
    HandleTileRequest(state, "pdftile://localhost/1/0?w=1024", [&bench](TileResponse response) {
      if (response.status != 200)
        bench.SkipWithError("not answered from the cache");
      std::vector<uint8_t> body(response.png->begin(), response.png->end());
      benchmark::DoNotOptimize(body.data());
    });
  }
  bench.SetBytesProcessed(static_cast<int64_t>(bench.iterations() * kPngSize));
}
BENCHMARK(BM_TileCacheHitWithBodyCopy);

}  // namespace
}  // namespace pellam
