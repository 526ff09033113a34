// The open_document answer for a document of 100,000 letter pages: every page's size, or runs of
// equal sizes.

#include <benchmark/benchmark.h>

#include "src/lib/json_records.h"

namespace pellam {
namespace {

// Every page is letter size, so all 100,000 sizes are equal.
constexpr size_t kPages = 100000;

// Built once as a function-local static, so the loop times only the JSON writing.
const DocumentInfo& LargeDocument() {
  static const DocumentInfo info{.id = 1,
                                 .path = "/tmp/large.pdf",
                                 .title = std::nullopt,
                                 .pages = std::vector<PageSize>(kPages, PageSize{612, 792})};
  return info;
}

// Reports json_bytes from the last iteration. DoNotOptimize on the data keeps the string from
// being optimised away.
template <typename Write>
void Run(benchmark::State& state, Write write) {
  size_t bytes = 0;
  for (auto _ : state) {
    std::string json = write(LargeDocument());
    bytes = json.size();
    benchmark::DoNotOptimize(json.data());
  }
  state.counters["json_bytes"] = static_cast<double>(bytes);
}

void BM_DocumentInfoPages(benchmark::State& state) {
  Run(state, [](const DocumentInfo& info) { return ToJson(info); });
}
BENCHMARK(BM_DocumentInfoPages)->Unit(benchmark::kMillisecond);

// With every page the same size, this is the case equal-size runs are meant for, so it is reported
// in microseconds.
void BM_DocumentInfoPageRuns(benchmark::State& state) {
  Run(state, [](const DocumentInfo& info) { return ToJsonWithPageRuns(info); });
}
BENCHMARK(BM_DocumentInfoPageRuns)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pellam
