// Arbitrary queries and options searched by the real engine in a document with accents, case,
// ligatures and hyphenated line ends: every search ends, every hit has rectangles on a page of
// the document, and the answer is valid JSON.
//
// Input: one byte of options (bit 0 match case, bit 1 whole words, bit 2 match diacritics, bit 3
// context), then the query's bytes, NUL and control characters included.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "fuzz/fuzz_engine.h"
#include "src/lib/json_records.h"
#include "src/pdfium/channel.h"
#include "src/pdfium/engine.h"
#include "tests/support/pdf_builder.h"

namespace {

using pellam::testing::FixtureDoc;
using pellam::testing::FixturePage;

constexpr pellam::DocumentId kId = 1;
constexpr uint64_t kPages = 3;

const pellam::EngineSender& Engine() {
  static const pellam::EngineSender sender = [] {
    pellam::EngineSender engine = pellam::fuzzing::StartFuzzEngine();
    const FixtureDoc doc{.pages = {
                             FixturePage{.lines = {"R\xE9sum\xE9 resume RESUME", "an extra-",
                                                   "ordinary \x81ne \x8Dow", "Z\xFCrich"}},
                             FixturePage{.lines = {"cat concatenate", "\x01\x7F tab\there"}},
                             FixturePage{},
                         }};
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("pellam-search-fuzz-" + std::to_string(getpid()));
    pellam::testing::WritePdf(path, doc);
    auto info = pellam::RoundTrip(engine, pellam::OpenRequest{.path = path.string(), .id = kId});
    std::filesystem::remove(path);
    if (!info || info->pages.size() != kPages)
      std::abort();
    return engine;
  }();
  return sender;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0)
    return 0;
  const uint8_t flags = data[0];
  pellam::SearchRequest request{
      .id = kId,
      .query = std::string(reinterpret_cast<const char*>(data + 1), size - 1),
      .first = 0,
      .count = kPages,
      .options = {.match_case = (flags & 1) != 0,
                  .whole_words = (flags & 2) != 0,
                  .match_diacritics = (flags & 4) != 0},
      .context = (flags & 8) != 0,
  };
  auto hits = pellam::RoundTrip(Engine(), std::move(request));
  if (!hits)
    __builtin_trap();  // the document is open and every page is in range
  for (const pellam::SearchHit& hit : *hits) {
    if (hit.rects.empty() || hit.page >= kPages || hit.context.has_value() != ((flags & 8) != 0))
      __builtin_trap();
  }
  if (!nlohmann::json::accept(pellam::ToJson(*hits)))
    __builtin_trap();
  return 0;
}
