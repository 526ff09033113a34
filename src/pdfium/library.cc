/*
 * Loads the engine library with dlopen, or with dlmopen for a copy of its own, and binds each
 * function listed by PELLAM_PDFIUM_FUNCTIONS into a PdfiumApi. Callers reach the engine through
 * Pdfium(), which prefers the calling thread's binding to the process-wide one. The two Install
 * methods set installed_, so the destructor leaves the library loaded.
 */
#include "src/pdfium/library.h"

#include <dlfcn.h>
#include <malloc.h>

#include <mutex>

namespace pellam {
namespace {

PdfiumApi g_process_api;
std::once_flag g_process_api_once;
// Set on the worker of a second copy of the library; the others use the process-wide binding.
thread_local const PdfiumApi* t_thread_api = nullptr;
// Null except on a thread serving a copy of its own; then ReturnFreedMemory uses this trim instead
// of the process's malloc_trim.
thread_local int (*t_thread_trim)(size_t) = nullptr;

std::string LoadFailure(const std::filesystem::path& library_path, const char* error) {
  return "failed to load PDFium from " + library_path.string() + ": " +
         (error ? error : "unknown error");
}

}  // namespace

const PdfiumApi& Pdfium() {
  return t_thread_api ? *t_thread_api : g_process_api;
}

// Only the first call takes effect; later calls keep the first binding even when given different
// entry points.
void InstallPdfium(const PdfiumApi& api) {
  std::call_once(g_process_api_once, [&api] { g_process_api = api; });
}

// A library not installed is closed here; an installed one stays loaded because Pdfium() may still
// hand out its functions.
PdfiumLibrary::~PdfiumLibrary() {
  if (!installed_)
    dlclose(handle_);
}

void PdfiumLibrary::InstallForProcess() {
  InstallPdfium(api_);
  installed_ = true;
}

void ReturnFreedMemory() {
  (t_thread_trim ? t_thread_trim : &malloc_trim)(0);
}

// init_thread_ runs before the binding is set, so the copy's C library has this thread's tables
// before any entry point is called.
void PdfiumLibrary::InstallForThisThread() {
  if (init_thread_)
    init_thread_();
  t_thread_api = &api_;
  t_thread_trim = trim_;
  installed_ = true;
}

Result<std::unique_ptr<PdfiumLibrary>> PdfiumLibrary::Load(
    const std::filesystem::path& library_path,
    Copy copy) {
  // Clears any earlier error, so dlerror() after a failed open describes this call.
  dlerror();
  // RTLD_NOW resolves every symbol now, so a missing dependency fails the load here and not at a
  // first call.
  void* handle = copy == Copy::kOwn ? dlmopen(LM_ID_NEWLM, library_path.c_str(), RTLD_NOW)
                                    : dlopen(library_path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle)
    return Fail(LoadFailure(library_path, dlerror()));
  std::unique_ptr<PdfiumLibrary> library(new PdfiumLibrary(handle));

// One missing symbol fails the whole load; the unique_ptr then destroys the library, which closes
// the handle since installed_ is still false.
#define PELLAM_BIND_ENTRY(name, ...)                                                         \
  dlerror();                                                                                 \
  library->api_.name = reinterpret_cast<decltype(library->api_.name)>(dlsym(handle, #name)); \
  if (!library->api_.name)                                                                   \
    return Fail(LoadFailure(library_path, dlerror()));
  PELLAM_PDFIUM_FUNCTIONS(PELLAM_BIND_ENTRY)
#undef PELLAM_BIND_ENTRY

  if (copy == Copy::kOwn) {
    // Found through the library's own dependencies, so in its namespace's C library.
    library->init_thread_ = reinterpret_cast<void (*)()>(dlsym(handle, "__ctype_init"));
    library->trim_ = reinterpret_cast<int (*)(size_t)>(dlsym(handle, "malloc_trim"));
    if (!library->init_thread_ || !library->trim_)
      return Fail(LoadFailure(library_path, dlerror()));
  }

  return library;
}

}  // namespace pellam
