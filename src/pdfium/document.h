#ifndef PELLAM_PDFIUM_DOCUMENT_H_
#define PELLAM_PDFIUM_DOCUMENT_H_

#include <cstdint>
#include <expected>
#include <memory>
#include <string>

#include "src/pdfium/engine_error.h"
#include "src/pdfium/loaded_pages.h"
#include "src/pdfium/pdfium_api.h"
#include "src/pdfium/records.h"
#include "src/pdfium/scoped.h"

namespace pellam {

// The file a document reads from, with the engine's file-access record that refers to it. The
// engine reads blocks through it on demand until the document is closed.
class SourceFile {
 public:
  // Opens `path` as given, read-only.
  static std::expected<std::unique_ptr<SourceFile>, EngineError> Open(const std::string& path);
  ~SourceFile();
  SourceFile(const SourceFile&) = delete;
  SourceFile& operator=(const SourceFile&) = delete;

  FpdfFileAccess* access() { return &access_; }

 private:
  explicit SourceFile(int fd);
  static int ReadBlock(void* param,
                       unsigned long position,
                       unsigned char* buffer,
                       unsigned long size);

  int fd_;
  FpdfFileAccess access_;
};

// How a request uses a page it loads.
enum class PageUse {
  kKeep,     // likely asked for again soon (tiles, page text): keep it loaded
  kPassing,  // one of a long run (search): use a kept page, but keep nothing it loads
};

// One open document of the registry. Worker thread only.
class OpenDocument {
 public:
  // Opens and measures the document at `path`; the error is the engine error of the failure.
  static std::expected<std::unique_ptr<OpenDocument>, EngineError> Open(const std::string& path);

  FpdfDocument document() const { return document_.get(); }
  FpdfForm form() const { return form_.get(); }

  // Page `index`, from the kept pages or loaded afresh: PageIndexOutOfBounds at or beyond the page
  // count, an Unknown engine failure when the engine gives no page. A kept page draws and reads
  // exactly as a fresh one. The caller lets go of the page before the document closes.
  std::expected<SharedPage, EngineError> LoadPage(uint64_t index, PageUse use = PageUse::kKeep);

  // Every page's size, stopping at the first page that cannot be measured.
  std::vector<PageSize> MeasurePages() const;
  std::optional<std::string> Title() const;

 private:
  // A handful covers the pages in view and the one being turned to.
  static constexpr size_t kKeptPages = 4;

  OpenDocument() = default;

  // Declared in reverse order of teardown: the kept pages (closing a page also ends its view in
  // the form environment), the form environment and then its record, the document, and last the
  // file with its access record, which the document reads through.
  std::unique_ptr<SourceFile> file_;
  ScopedDocument document_;
  std::unique_ptr<FpdfFormFillInfo> form_info_;
  ScopedForm form_;
  LoadedPages kept_pages_{kKeptPages};
};

}  // namespace pellam

#endif  // PELLAM_PDFIUM_DOCUMENT_H_
