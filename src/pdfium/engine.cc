#include "src/pdfium/engine.h"

#include <unistd.h>

#include <cstdlib>

#include "src/pdfium/engine_service.h"
#include "src/pdfium/library.h"
#include "src/pdfium/utf16.h"
#include "src/pdfium/worker.h"

namespace pellam {
namespace {

// The running program's path, when the system can tell it.
std::optional<std::filesystem::path> ExecutablePath() {
  std::error_code error;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error)
    return std::nullopt;
  return path;
}

// The worker's factory is dropped once it has made the handler, but the library it bound must
// outlive every call the worker makes: the worker's thread holds it until it ends.
void KeepForThisThread(std::shared_ptr<PdfiumLibrary> library) {
  static thread_local std::shared_ptr<PdfiumLibrary> kept;
  kept = std::move(library);
}

// Starts a worker on a copy of the library at `library_path` of its own, for slow documents.
Result<EngineSender> StartSecondWorker(const std::filesystem::path& library_path) {
  auto library = PdfiumLibrary::Load(library_path, PdfiumLibrary::Copy::kOwn);
  if (!library)
    return Fail(std::move(library.error()));
  std::shared_ptr<PdfiumLibrary> bound = std::move(*library);
  return StartWorker([bound]() -> std::unique_ptr<RequestHandler> {
    KeepForThisThread(bound);
    bound->InstallForThisThread();
    Pdfium().FPDF_InitLibrary();
    return std::make_unique<EngineService>();
  });
}

}  // namespace

LibrarySearchInputs ProcessLibrarySearchInputs() {
  LibrarySearchInputs inputs;
  if (const char* dir = std::getenv("PDFIUM_LIB_DIR"); dir && IsValidUtf8(dir))
    inputs.env_dir = dir;
  inputs.executable = ExecutablePath();
  if (inputs.executable && inputs.executable->has_parent_path()) {
    std::filesystem::path share = inputs.executable->parent_path() / ".." / "share" / "pellam-pdf";
    std::error_code error;
    if (std::filesystem::is_directory(share, error))
      inputs.resource_dir = share;
  }
  inputs.build_folder = std::filesystem::path(PELLAM_BUILD_FOLDER);
  return inputs;
}

std::vector<std::filesystem::path> LibraryCandidates(const LibrarySearchInputs& inputs) {
  std::vector<std::filesystem::path> candidates;
  if (inputs.env_dir)
    candidates.emplace_back(*inputs.env_dir);
  if (inputs.resource_dir) {
    candidates.push_back(*inputs.resource_dir / "pdfium");
    candidates.push_back(*inputs.resource_dir);
  }
  if (inputs.executable && inputs.executable->has_parent_path()) {
    std::filesystem::path dir = inputs.executable->parent_path();
    candidates.push_back(dir / "pdfium");
    candidates.push_back(dir);
  }
  if (inputs.build_folder)
    candidates.push_back(*inputs.build_folder / "pdfium");
  return candidates;
}

Result<EngineSender> StartEngine(const std::vector<std::filesystem::path>& candidates,
                                 EngineOptions options) {
  std::string last_failure = "no candidate directories were searched";
  for (const std::filesystem::path& dir : candidates) {
    const std::filesystem::path library_path = dir / kPdfiumLibraryFileName;
    auto library = PdfiumLibrary::Load(library_path, options.first_copy);
    if (!library) {
      last_failure = std::move(library.error());
      continue;
    }
    std::shared_ptr<PdfiumLibrary> bound = std::move(*library);
    const bool shared = options.first_copy == PdfiumLibrary::Copy::kShared;
    auto sender =
        StartWorker([bound, library_path, shared, budget = options.open_budget,
                     wall_budget = options.open_wall_budget]() -> std::unique_ptr<RequestHandler> {
          KeepForThisThread(bound);
          if (shared)
            bound->InstallForProcess();
          else
            bound->InstallForThisThread();
          Pdfium().FPDF_InitLibrary();
          return std::make_unique<EngineService>(std::make_unique<SlowDocuments>(
              [library_path] { return StartSecondWorker(library_path); }, budget, wall_budget));
        });
    if (sender)
      return sender;
    last_failure = "failed to spawn PDFium worker: " + sender.error();
  }
  return Fail("could not initialise PDFium: " + last_failure);
}

}  // namespace pellam
