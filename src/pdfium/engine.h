#ifndef PELLAM_PDFIUM_ENGINE_H_
#define PELLAM_PDFIUM_ENGINE_H_

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "src/pdfium/channel.h"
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

// Loads and binds libpdfium.so from the first candidate that works and starts the engine worker
// on it. On failure returns "could not initialise PDFium: {last failure}". Call once.
Result<EngineSender> StartEngine(const std::vector<std::filesystem::path>& candidates);

}  // namespace pellam

#endif  // PELLAM_PDFIUM_ENGINE_H_
