#include "src/pdfium/engine.h"

#include <unistd.h>

#include <cstdlib>
#include <mutex>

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

// The engine of a worker on a copy of the library of its own. When the worker ends (its last slow
// document has closed), the copy's engine is ended as well and the copy's C library gives back
// what it holds, so that an idle copy costs little more than its code.
class OwnCopyService : public RequestHandler {
 public:
  explicit OwnCopyService(std::unique_lock<std::mutex> running)
      : running_(std::move(running)), service_(std::make_unique<EngineService>()) {}
  ~OwnCopyService() override {
    service_.reset();
    Pdfium().FPDF_DestroyLibrary();
    ReturnFreedMemory();
  }

  void Serve(EngineRequest& request) override { service_->Serve(request); }

 private:
  std::unique_lock<std::mutex> running_;  // released last
  std::unique_ptr<EngineService> service_;
};

// The copy of the library at `library_path` for slow documents, loaded when first needed and kept
// for the rest of the process (each load takes one of the process's few link namespaces). Its
// workers come and go, one at a time: a new one waits until the one before has ended the copy's
// engine before it starts it again.
class SecondCopy {
 public:
  explicit SecondCopy(std::filesystem::path library_path)
      : library_path_(std::move(library_path)) {}

  Result<EngineSender> StartWorker() {
    if (!library_) {
      auto library = PdfiumLibrary::Load(library_path_, PdfiumLibrary::Copy::kOwn);
      if (!library)
        return Fail(std::move(library.error()));
      library_ = std::move(*library);
    }
    return pellam::StartWorker(
        [bound = library_, running = running_]() -> std::unique_ptr<RequestHandler> {
          std::unique_lock<std::mutex> turn(*running);
          KeepForThisThread(bound);
          bound->InstallForThisThread();
          Pdfium().FPDF_InitLibrary();
          return std::make_unique<OwnCopyService>(std::move(turn));
        });
  }

 private:
  std::filesystem::path library_path_;
  std::shared_ptr<PdfiumLibrary> library_;
  std::shared_ptr<std::mutex> running_ = std::make_shared<std::mutex>();
};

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
          auto second = std::make_shared<SecondCopy>(library_path);
          return std::make_unique<EngineService>(std::make_unique<SlowDocuments>(
              [second] { return second->StartWorker(); }, budget, wall_budget));
        });
    if (sender)
      return sender;
    last_failure = "failed to spawn PDFium worker: " + sender.error();
  }
  return Fail("could not initialise PDFium: " + last_failure);
}

}  // namespace pellam
