#ifndef PELLAM_PDFIUM_ENGINE_H_
#define PELLAM_PDFIUM_ENGINE_H_

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "src/pdfium/channel.h"
#include "src/pdfium/library.h"
#include "src/pdfium/result.h"

namespace pellam {

// What the library search looks at; each field may be absent.
struct LibrarySearchInputs {
  std::optional<std::string> env_dir;                 // PDFIUM_LIB_DIR
  std::optional<std::filesystem::path> resource_dir;  // installed share directory
  std::optional<std::filesystem::path> executable;    // the running program's path
  std::optional<std::filesystem::path> build_folder;  // fixed when the program is built
};

// The inputs of this process: PDFIUM_LIB_DIR, <exe dir>/../share/pellam-pdf when it exists,
// /proc/self/exe and the source tree the program was built from.
LibrarySearchInputs ProcessLibrarySearchInputs();

// Directories to try, in order. Entries are kept as given (no normalising or de-duplication).
std::vector<std::filesystem::path> LibraryCandidates(const LibrarySearchInputs& inputs);

struct EngineOptions {
  // How much of the engine worker's processor time an open may use reading its file before it is
  // handed to a second worker with a copy of the library of its own (see SlowDocuments): long
  // enough for nearly every file (a 2,400-page manual takes about 160 ms), short enough to delay
  // other documents' images by a render or two at most. Counted in processor time, an ordinary
  // document is not handed over because the machine is busy; the wall-time budget still hands
  // over an open waiting on a slow disk.
  std::chrono::milliseconds open_budget{250};
  std::chrono::milliseconds open_wall_budget{700};
  // The program's one engine takes the process-wide binding; a further engine in the same
  // process (as tests start) needs a copy of its own for its first worker too.
  PdfiumLibrary::Copy first_copy = PdfiumLibrary::Copy::kShared;
};

// Loads and binds libpdfium.so from the first candidate that works and starts the engine worker
// on it. On failure returns "could not initialise PDFium: {last failure}". Call once with the
// shared copy.
Result<EngineSender> StartEngine(const std::vector<std::filesystem::path>& candidates,
                                 EngineOptions options = {});

}  // namespace pellam

#endif  // PELLAM_PDFIUM_ENGINE_H_
