// The text layout of one page of a real document, as the page_text_layout command answers it:
// the request through the worker and the JSON. Named by the environment (skipped without it):
//   PELLAM_BENCH_PDF    the document
//   PELLAM_BENCH_PAGE   0-based page (default 0); a dense page is the interesting one
// Run with --benchmark_filter=TextLayout.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>

#include "src/lib/json_records.h"
#include "src/pdfium/channel.h"
#include "tests/support/real_engine.h"

namespace pellam {
namespace {

using testing::RealEngine;

// The first request loads the page; later ones find it kept loaded, as a layout asked for right
// after the page's image does.
void BM_RealTextLayout(benchmark::State& state) {
  const char* path = std::getenv("PELLAM_BENCH_PDF");
  if (!path || !*path)
    return state.SkipWithError("PELLAM_BENCH_PDF is not set");
  const char* page_text = std::getenv("PELLAM_BENCH_PAGE");
  const uint64_t page = page_text ? std::strtoull(page_text, nullptr, 10) : 0;
  const DocumentId id = testing::NextTestDocumentId();
  if (!RoundTrip(RealEngine(), OpenRequest{.path = path, .id = id}))
    return state.SkipWithError("could not open the document");

  auto start = std::chrono::steady_clock::now();
  auto first = RoundTrip(RealEngine(), TextLayoutRequest{.id = id, .page = page});
  state.counters["first_ms"] =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  if (!first) {
    PostClose(RealEngine(), id);
    return state.SkipWithError(first.error().c_str());
  }
  const std::string json = ToJson(*first);
  state.counters["runs"] = static_cast<double>(first->runs.size());
  state.counters["json_kb"] = static_cast<double>(json.size()) / 1024;

  // The processor time of the whole process (the worker's included) is the steadier figure on a
  // busy machine.
  const std::clock_t cpu = std::clock();
  for (auto _ : state) {
    auto layout = RoundTrip(RealEngine(), TextLayoutRequest{.id = id, .page = page});
    benchmark::DoNotOptimize(ToJson(*layout));
  }
  state.counters["cpu_ms"] = 1000.0 * static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC /
                             static_cast<double>(state.iterations());
  PostClose(RealEngine(), id);
}
BENCHMARK(BM_RealTextLayout)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace pellam
