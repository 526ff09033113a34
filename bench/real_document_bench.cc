// Engine timings on a real document, named by the environment (each benchmark is skipped
// without it):
//   PELLAM_BENCH_PDF    the document
//   PELLAM_BENCH_PAGE   0-based page for the tile benchmarks (default 0)
//   PELLAM_BENCH_QUERY  the search benchmark's query (default "function")
// Run with --benchmark_filter=Real.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <future>
#include <limits>
#include <optional>
#include <string>

#include "src/lib/engine_state.h"
#include "src/lib/json_records.h"
#include "src/lib/tile_request.h"
#include "src/pdfium/document.h"
#include "src/pdfium/page_requests.h"
#include "tests/support/real_engine.h"

namespace pellam {
namespace {

using testing::RealEngine;
using testing::RunOnEngineWorker;

std::optional<std::string> Env(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value)
    return std::nullopt;
  return std::string(value);
}

uint64_t BenchPage() {
  return std::strtoull(Env("PELLAM_BENCH_PAGE").value_or("0").c_str(), nullptr, 10);
}

// Wall and processor time of one step. On a shared machine the processor time (of the whole
// process, so the worker's included) is the steadier figure.
class Stopwatch {
 public:
  Stopwatch() : wall_(std::chrono::steady_clock::now()), cpu_(std::clock()) {}
  double WallMs() const {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall_)
        .count();
  }
  double CpuMs() const {
    return 1000.0 * static_cast<double>(std::clock() - cpu_) / CLOCKS_PER_SEC;
  }

 private:
  std::chrono::steady_clock::time_point wall_;
  std::clock_t cpu_;
};

// Resident memory of the process in MiB.
double ResidentMib() {
  long pages = 0, resident = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
      resident = 0;
    std::fclose(statm);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

// Renders the page again and again on the worker, without encoding: what a repeated tile costs
// the worker, and the memory a kept page holds.
void BM_RealRepeatedRender(benchmark::State& state) {
  auto path = Env("PELLAM_BENCH_PDF");
  if (!path)
    return state.SkipWithError("PELLAM_BENCH_PDF is not set");
  RunOnEngineWorker([&] {
    auto doc = OpenDocument::Open(*path);
    if (!doc)
      return state.SkipWithError("could not open the document");
    const double resident = ResidentMib();
    Stopwatch watch;
    auto first = RenderPage(**doc, BenchPage(), 1024);
    state.counters["first_ms"] = watch.WallMs();
    state.counters["first_cpu_ms"] = watch.CpuMs();
    // What the page kept loaded holds on to (its content and decoded images).
    state.counters["kept_mib"] = ResidentMib() - resident;
    if (!first)
      return state.SkipWithError(first.error().c_str());
    for (auto _ : state) {
      auto rendered = RenderPage(**doc, BenchPage(), 1024);
      benchmark::DoNotOptimize(rendered);
    }
  });
}
BENCHMARK(BM_RealRepeatedRender)->Unit(benchmark::kMillisecond)->UseRealTime();

// Encodes one 1024-px render of the page; the counter gives the image's size.
void BM_RealTileEncode(benchmark::State& state) {
  auto path = Env("PELLAM_BENCH_PDF");
  if (!path)
    return state.SkipWithError("PELLAM_BENCH_PDF is not set");
  std::optional<RenderedPage> rendered;
  RunOnEngineWorker([&] {
    if (auto doc = OpenDocument::Open(*path)) {
      if (auto page = RenderPage(**doc, BenchPage(), 1024))
        rendered = std::move(*page);
    }
  });
  if (!rendered)
    return state.SkipWithError("could not render the page");
  size_t bytes = 0;
  for (auto _ : state) {
    auto png = EncodeRenderedPage(*rendered, BenchPage());
    bytes = png ? png->size() : 0;
    benchmark::DoNotOptimize(png);
  }
  state.counters["png_kib"] = static_cast<double>(bytes) / 1024;
}
BENCHMARK(BM_RealTileEncode)->Unit(benchmark::kMillisecond);

// Opens the document and searches every page twice in a row; the two answers must be the same.
void BM_RealSearchTwice(benchmark::State& state) {
  auto path = Env("PELLAM_BENCH_PDF");
  if (!path)
    return state.SkipWithError("PELLAM_BENCH_PDF is not set");
  const std::string query = Env("PELLAM_BENCH_QUERY").value_or("function");
  double first_ms = 0, second_ms = 0, first_cpu_ms = 0, second_cpu_ms = 0;
  size_t hits = 0;
  for (auto _ : state) {
    DocumentId id = testing::NextTestDocumentId();
    if (!RoundTrip(RealEngine(), OpenRequest{.path = *path, .id = id}))
      return state.SkipWithError("could not open the document");
    auto search = [&] {
      return RoundTrip(
          RealEngine(),
          SearchRequest{
              .id = id, .query = query, .first = 0, .count = std::numeric_limits<uint64_t>::max()});
    };
    Stopwatch first;
    auto found = search();
    first_ms += first.WallMs();
    first_cpu_ms += first.CpuMs();
    Stopwatch second;
    auto again = search();
    second_ms += second.WallMs();
    second_cpu_ms += second.CpuMs();
    if (!found || !again || ToJson(*found) != ToJson(*again))
      return state.SkipWithError("the searches disagree");
    hits = found->size();
    PostClose(RealEngine(), id);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["first_ms"] = first_ms / n;
  state.counters["second_ms"] = second_ms / n;
  state.counters["first_cpu_ms"] = first_cpu_ms / n;
  state.counters["second_cpu_ms"] = second_cpu_ms / n;
  state.counters["hits"] = static_cast<double>(hits);
}
BENCHMARK(BM_RealSearchTwice)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// Scrolls through the whole document as the viewer does: every page's tile at 1024 px and its
// thumbnail at 200 px through the tile requests and their caches. The counters give what the
// caches hold afterwards.
void BM_RealScrollCaches(benchmark::State& state) {
  auto path = Env("PELLAM_BENCH_PDF");
  if (!path)
    return state.SkipWithError("PELLAM_BENCH_PDF is not set");
  for (auto _ : state) {
    EngineState engine(RealEngine());
    DocumentId id = testing::NextTestDocumentId();
    auto info = RoundTrip(RealEngine(), OpenRequest{.path = *path, .id = id});
    if (!info)
      return state.SkipWithError("could not open the document");
    for (size_t page = 0; page < info->pages.size(); ++page) {
      for (int width : {1024, 200}) {
        std::promise<void> done;
        HandleTileRequest(engine,
                          "pdftile://localhost/" + std::to_string(id) + "/" + std::to_string(page) +
                              "?w=" + std::to_string(width),
                          [&done](TileResponse) { done.set_value(); });
        done.get_future().wait();
      }
    }
    state.counters["large_entries"] = static_cast<double>(engine.large_cache->size());
    state.counters["large_mib"] = static_cast<double>(engine.large_cache->bytes()) / (1 << 20);
    state.counters["small_entries"] = static_cast<double>(engine.small_cache->size());
    state.counters["small_mib"] = static_cast<double>(engine.small_cache->bytes()) / (1 << 20);
    state.counters["resident_mib"] = ResidentMib();
    PostClose(RealEngine(), id);
  }
}
BENCHMARK(BM_RealScrollCaches)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace
}  // namespace pellam
