#ifndef PELLAM_PDFIUM_LIBRARY_H_
#define PELLAM_PDFIUM_LIBRARY_H_

#include <filesystem>
#include <memory>

#include "src/pdfium/pdfium_api.h"
#include "src/pdfium/result.h"

namespace pellam {

// A loaded engine library with every declared entry point bound. Destroying it unloads the
// library unless it has been installed as the process-wide binding, which is never removed.
class PdfiumLibrary {
 public:
  ~PdfiumLibrary();
  PdfiumLibrary(const PdfiumLibrary&) = delete;
  PdfiumLibrary& operator=(const PdfiumLibrary&) = delete;

  const PdfiumApi& api() const { return api_; }

  // Installs the entry points as the process-wide binding and keeps the library loaded for the
  // rest of the process. Worker thread only.
  void InstallForProcess();

  // Makes the entry points the binding of the calling thread, ahead of the process-wide one, and
  // keeps the library loaded for the rest of the process. For a worker serving a second copy.
  void InstallForThisThread();

  // Where the library's globals live: shared with any other load of the same file, or in a copy
  // of their own (a new link namespace with its own C library), which another thread may drive
  // at the same time as the first copy, since the two share no state.
  enum class Copy { kShared, kOwn };

  // Loads `library_path` and binds every declared function by name. On failure returns
  // "failed to load PDFium from {library path}: {error}" with the loader's description.
  static Result<std::unique_ptr<PdfiumLibrary>> Load(const std::filesystem::path& library_path,
                                                     Copy copy = Copy::kShared);

 private:
  explicit PdfiumLibrary(void* handle) : handle_(handle) {}

  void* handle_;
  PdfiumApi api_;
  // A copy of its own has a C library of its own too, whose per-thread character tables are set
  // up only for threads that library started: each thread that calls into the copy runs this
  // first. Null for the shared copy.
  void (*init_thread_)() = nullptr;
  int (*trim_)(size_t) = nullptr;  // that C library's malloc_trim
  bool installed_ = false;
};

inline constexpr char kPdfiumLibraryFileName[] = "libpdfium.so";

// Gives the memory the engine of the calling thread has freed back to the system: the C library
// keeps freed blocks for reuse otherwise, so a closed document's memory would stay with the
// process. Takes a few milliseconds with a large heap. Engine worker threads only.
void ReturnFreedMemory();

}  // namespace pellam

#endif  // PELLAM_PDFIUM_LIBRARY_H_
