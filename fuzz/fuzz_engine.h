#ifndef PELLAM_FUZZ_FUZZ_ENGINE_H_
#define PELLAM_FUZZ_FUZZ_ENGINE_H_

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "src/pdfium/channel.h"
#include "src/pdfium/engine.h"

namespace pellam::fuzzing {

// The real engine, started from the library the program itself would find; aborts when it
// cannot start, since no input could then reach it.
inline EngineSender StartFuzzEngine() {
  auto started = StartEngine(LibraryCandidates(ProcessLibrarySearchInputs()));
  if (!started) {
    std::fprintf(stderr, "%s\n", started.error().c_str());
    std::abort();
  }
  return std::move(*started);
}

}  // namespace pellam::fuzzing

#endif  // PELLAM_FUZZ_FUZZ_ENGINE_H_
