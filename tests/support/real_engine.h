#ifndef PELLAM_TESTS_SUPPORT_REAL_ENGINE_H_
#define PELLAM_TESTS_SUPPORT_REAL_ENGINE_H_

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>

#include "src/pdfium/channel.h"
#include "tests/support/pdf_builder.h"

namespace pellam::testing {

// The real engine, started once per process from the library the program itself would find.
const EngineSender& RealEngine();

// Runs `body` on the real engine's worker thread, where engine objects may be used, and waits for
// it. The worker serves nothing else meanwhile.
void RunOnEngineWorker(const std::function<void()>& body);

// A fresh document id for each open, as the open_document command would hand out.
DocumentId NextTestDocumentId();

// A directory of its own for the running test, removed when the object goes away.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Writes `doc` to `name` inside the directory and returns the file's path.
  std::string Write(const std::string& name, const FixtureDoc& doc) const;
  std::string WriteBytes(const std::string& name, const std::string& bytes) const;

 private:
  std::filesystem::path path_;
};

}  // namespace pellam::testing

#endif  // PELLAM_TESTS_SUPPORT_REAL_ENGINE_H_
