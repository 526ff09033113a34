// What a night tile costs against a day tile of the same page at 1024 px: the render, the night
// colours and the encoding. Two pages:
//   BM_NightTileReal    the page PELLAM_BENCH_PAGE (default 0) of PELLAM_BENCH_PDF (skipped
//                       without it), e.g. a page of a manual
//   BM_NightTilePhoto   a made page with a photograph over half of it, text and a coloured line
// Run with --benchmark_filter=NightTile. The counters: median milliseconds of processor time of
// a day and of a night tile, and night_ratio, the median of night / day over pairs timed one
// right after the other (steadier on a shared machine than two separate runs).

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "bench/bench_documents.h"
#include "src/pdfium/document.h"
#include "src/pdfium/page_requests.h"
#include "tests/support/real_engine.h"

namespace pellam {
namespace {

using testing::RunOnEngineWorker;

constexpr uint32_t kTileWidth = 1024;

double ThreadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double Median(std::vector<double> values) {
  if (values.empty())
    return 0;
  std::ranges::sort(values);
  const size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// One tile as the engine service makes it; its processor time in ms, or nullopt on failure.
std::optional<double> TimeTile(OpenDocument& doc, uint64_t page, PageStyle style) {
  const double start = ThreadCpuMs();
  auto rendered = RenderPage(doc, page, kTileWidth, /*quarter_turns=*/0, style);
  if (!rendered)
    return std::nullopt;
  FinishPageStyle(*rendered);
  auto png = EncodeRenderedPage(*rendered, page);
  if (!png)
    return std::nullopt;
  benchmark::DoNotOptimize(png->data());
  return ThreadCpuMs() - start;
}

void CompareNightWithDay(benchmark::State& state, const std::string& path, uint64_t page) {
  std::vector<double> day_ms, night_ms, ratios;
  RunOnEngineWorker([&] {
    auto doc = OpenDocument::Open(path);
    if (!doc)
      return state.SkipWithError("could not open the document");
    // The first render parses the page, which stays loaded for the rest, as in the viewer.
    if (!TimeTile(**doc, page, PageStyle::kDay))
      return state.SkipWithError("could not render the page");
    for (auto _ : state) {
      auto day = TimeTile(**doc, page, PageStyle::kDay);
      auto night = TimeTile(**doc, page, PageStyle::kNight);
      if (!day || !night)
        return state.SkipWithError("could not render the page");
      day_ms.push_back(*day);
      night_ms.push_back(*night);
      ratios.push_back(*night / *day);
    }
  });
  state.counters["day_ms"] = Median(day_ms);
  state.counters["night_ms"] = Median(night_ms);
  state.counters["night_ratio"] = Median(ratios);
}

void BM_NightTileReal(benchmark::State& state) {
  const char* path = std::getenv("PELLAM_BENCH_PDF");
  if (!path || !*path)
    return state.SkipWithError("PELLAM_BENCH_PDF is not set");
  const char* page = std::getenv("PELLAM_BENCH_PAGE");
  CompareNightWithDay(state, path, page ? std::strtoull(page, nullptr, 10) : 0);
}
BENCHMARK(BM_NightTileReal)->Unit(benchmark::kMillisecond)->Iterations(30);

// A photograph-like picture: smooth colour ramps with fine grain, which compresses like a photo.
testing::FixtureImage Photo(int width, int height) {
  testing::FixtureImage image{.width = width, .height = height};
  image.rgb.reserve(static_cast<size_t>(width) * height * 3);
  uint32_t noise = 12345;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      noise = noise * 1103515245 + 12345;
      const int grain = static_cast<int>((noise >> 16) % 17) - 8;
      const int base[3] = {60 + 150 * x / width, 40 + 120 * y / height,
                           200 - 120 * (x + y) / (width + height)};
      for (int level : base)
        image.rgb += static_cast<char>(std::clamp(level + grain, 0, 255));
    }
  }
  return image;
}

void BM_NightTilePhoto(benchmark::State& state) {
  testing::TempDir dir;
  std::vector<std::string> lines = bench::TextPageLines();
  lines.resize(12);
  const std::string path = dir.Write(
      "photo.pdf",
      {.pages = {testing::FixturePage{
           .lines = lines,
           .drawing =
               "q 468 0 0 351 72 300 cm /Im0 Do Q\nq 0 0.4 0.8 RG 2 w 72 280 m 540 280 l S Q",
           .images = {Photo(1200, 900)}}}});
  CompareNightWithDay(state, path, 0);
}
BENCHMARK(BM_NightTilePhoto)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace
}  // namespace pellam
