// Engine timings on generated documents: opening (with every page measured), one tile's render
// and encode separately, and search throughput.

#include <benchmark/benchmark.h>

#include <future>
#include <limits>
#include <map>

#include "bench/bench_documents.h"
#include "src/pdfium/channel.h"
#include "src/pdfium/document.h"
#include "src/pdfium/page_requests.h"
#include "tests/support/real_engine.h"

namespace pellam {
namespace {

using testing::RealEngine;

// One temporary directory for the whole process, made on first use, so the generated documents
// stay available to every benchmark.
const testing::TempDir& Dir() {
  static const testing::TempDir dir;
  return dir;
}

// Builds each document once per page count and caches its path. An empty path marks a count not
// yet written. References into a std::map stay valid when other counts are added later.
const std::string& LargeDocument(size_t pages) {
  static std::map<size_t, std::string> paths;
  auto& path = paths[pages];
  if (path.empty()) {
    path = Dir().WriteBytes(
        "large-" + std::to_string(pages) + ".pdf",
        testing::BuildLargePdf(pages, 612, 792, bench::TextPageLines(), bench::NeedleLines(), 10));
  }
  return path;
}

void BM_Open10000Pages(benchmark::State& state) {
  const std::string& path = LargeDocument(10000);
  for (auto _ : state) {
    DocumentId id = testing::NextTestDocumentId();
    // The timed part is one open round trip, which must report all 10000 page sizes.
    auto info = RoundTrip(RealEngine(), OpenRequest{.path = path, .id = id});
    if (!info || info->pages.size() != 10000)
      state.SkipWithError("open failed");
    // Closing and the following round trip are left out of the timing.
    state.PauseTiming();
    PostClose(RealEngine(), id);
    RoundTrip(RealEngine(), OutlineRequest{.id = 0});
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Open10000Pages)->Unit(benchmark::kMillisecond);

// Rendering and encoding of one 1024-px tile of a text page, timed apart on the worker.
void BM_TileRenderAndEncode(benchmark::State& state) {
  const std::string& path = LargeDocument(1);
  double render_seconds = 0, encode_seconds = 0;
  // The whole loop runs on the engine worker, so each step is timed with steady_clock there and
  // the real time is reported.
  testing::RunOnEngineWorker([&] {
    auto doc = OpenDocument::Open(path);
    for (auto _ : state) {
      auto t0 = std::chrono::steady_clock::now();
      auto rendered = RenderPage(**doc, 0, 1024);
      auto t1 = std::chrono::steady_clock::now();
      auto png = EncodeRenderedPage(*rendered, 0);
      auto t2 = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(png);
      render_seconds += std::chrono::duration<double>(t1 - t0).count();
      encode_seconds += std::chrono::duration<double>(t2 - t1).count();
    }
  });
  // The totals are averaged per iteration. For example, 2 s of rendering and 1 s of encoding over
  // 100 iterations give render_ms 20, encode_ms 10 and encode_share 0.33.
  double n = static_cast<double>(state.iterations());
  state.counters["render_ms"] = render_seconds / n * 1e3;
  state.counters["encode_ms"] = encode_seconds / n * 1e3;
  state.counters["encode_share"] = encode_seconds / (render_seconds + encode_seconds);
}
BENCHMARK(BM_TileRenderAndEncode)->Unit(benchmark::kMillisecond)->UseRealTime();

// A whole tile through the worker: render on the worker, encode beside it.
void BM_TileRoundTrip(benchmark::State& state) {
  const std::string& path = LargeDocument(1);
  DocumentId id = testing::NextTestDocumentId();
  // Opened once outside the loop, so each iteration times only a full render request through the
  // worker.
  RoundTrip(RealEngine(), OpenRequest{.path = path, .id = id});
  for (auto _ : state) {
    auto png = RoundTrip(RealEngine(), RenderRequest{.id = id, .page = 0, .width = 1024});
    benchmark::DoNotOptimize(png);
  }
  PostClose(RealEngine(), id);
}
BENCHMARK(BM_TileRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Search1000Pages(benchmark::State& state) {
  const std::string& path = LargeDocument(1000);
  DocumentId id = testing::NextTestDocumentId();
  RoundTrip(RealEngine(), OpenRequest{.path = path, .id = id});
  size_t hits = 0;
  for (auto _ : state) {
    // Starting at result 0 with the largest count asks for every hit in the document.
    auto found =
        RoundTrip(RealEngine(), SearchRequest{.id = id,
                                              .query = "needle",
                                              .first = 0,
                                              .count = std::numeric_limits<uint64_t>::max()});
    // Keeps the count from the last iteration.
    hits = found ? found->size() : 0;
  }
  PostClose(RealEngine(), id);
  state.counters["hits"] = static_cast<double>(hits);
  // kIsRate divides by elapsed seconds. For example, 5 iterations of 1000 pages in 2 s give 2500
  // pages per second.
  state.counters["pages_per_s"] =
      benchmark::Counter(1000.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Search1000Pages)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace pellam
