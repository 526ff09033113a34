#include "src/pdfium/library.h"

#include <dlfcn.h>

#include <mutex>

namespace pellam {
namespace {

PdfiumApi g_process_api;
std::once_flag g_process_api_once;

std::string LoadFailure(const std::filesystem::path& library_path, const char* error) {
  return "failed to load PDFium from " + library_path.string() + ": " +
         (error ? error : "unknown error");
}

}  // namespace

const PdfiumApi& Pdfium() {
  return g_process_api;
}

void InstallPdfium(const PdfiumApi& api) {
  std::call_once(g_process_api_once, [&api] { g_process_api = api; });
}

PdfiumLibrary::~PdfiumLibrary() {
  if (!installed_)
    dlclose(handle_);
}

void PdfiumLibrary::InstallForProcess() {
  InstallPdfium(api_);
  installed_ = true;
}

Result<std::unique_ptr<PdfiumLibrary>> PdfiumLibrary::Load(
    const std::filesystem::path& library_path) {
  dlerror();
  void* handle = dlopen(library_path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle)
    return Fail(LoadFailure(library_path, dlerror()));
  std::unique_ptr<PdfiumLibrary> library(new PdfiumLibrary(handle));

#define PELLAM_BIND_ENTRY(name, ...)                                                         \
  dlerror();                                                                                 \
  library->api_.name = reinterpret_cast<decltype(library->api_.name)>(dlsym(handle, #name)); \
  if (!library->api_.name)                                                                   \
    return Fail(LoadFailure(library_path, dlerror()));
  PELLAM_PDFIUM_FUNCTIONS(PELLAM_BIND_ENTRY)
#undef PELLAM_BIND_ENTRY

  return library;
}

}  // namespace pellam
