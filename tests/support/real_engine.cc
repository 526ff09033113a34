/*
 * Gives tests one process-wide engine and the helpers they share. RealEngine starts the engine on
 * first use, and RunOnEngineWorker borrows that engine's worker thread to run test code
 * synchronously. NextTestDocumentId hands out rising ids starting at 1000. TempDir makes a unique
 * directory under the system temp path, writes fixture PDFs or raw bytes into it, and deletes it
 * with everything inside on destruction.
 */
#include "tests/support/real_engine.h"

#include <stdlib.h>

#include <fstream>
#include <future>
#include <stdexcept>

#include "src/pdfium/engine.h"

namespace pellam::testing {

const EngineSender& RealEngine() {
  // A static local is initialised once even under concurrent calls; if the lambda throws,
  // initialisation is not completed, so the next call tries to start the engine again.
  static const EngineSender sender = [] {
    auto started = StartEngine(LibraryCandidates(ProcessLibrarySearchInputs()));
    if (!started)
      throw std::runtime_error(started.error());
    return std::move(*started);
  }();
  return sender;
}

void RunOnEngineWorker(const std::function<void()>& body) {
  // An outline request for an id never issued is answered at once, on the worker.
  std::promise<void> done;
  SendRequest(RealEngine(), OutlineRequest{.id = 0}, [&](Result<std::vector<OutlineNode>>) {
    body();
    done.set_value();
  });
  // Blocking here is required because the callback captures `done` and `body` by reference.
  done.get_future().wait();
}

DocumentId NextTestDocumentId() {
  // Atomic, so parallel tests never get the same id.
  static std::atomic<DocumentId> next{1000};
  return next++;
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "pellam-test-XXXXXX").string();
  if (!mkdtemp(pattern.data()))
    throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::Write(const std::string& name, const FixtureDoc& doc) const {
  return WriteBytes(name, BuildPdf(doc));
}

std::string TempDir::WriteBytes(const std::string& name, const std::string& bytes) const {
  std::filesystem::path file = path_ / name;
  std::ofstream out(file, std::ios::binary);
  out << bytes;
  if (!out)
    throw std::runtime_error("could not write " + file.string());
  return file.string();
}

}  // namespace pellam::testing
