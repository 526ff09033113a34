#ifndef PELLAM_PDFIUM_DOCUMENT_H_
#define PELLAM_PDFIUM_DOCUMENT_H_

#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "src/pdfium/engine_error.h"
#include "src/pdfium/loaded_pages.h"
#include "src/pdfium/new_file.h"
#include "src/pdfium/page_geometry.h"
#include "src/pdfium/pdfium_api.h"
#include "src/pdfium/records.h"
#include "src/pdfium/result.h"
#include "src/pdfium/scoped.h"

namespace pellam {

// How long an open may go on reading its file: once the thread that opens has used `processor`
// time since the budget was made, or `wall` time has passed (an open stuck on a slow disk uses
// little processor time), every read fails and `ran_out` is set, so that the engine gives up
// soon after. Counting the opening thread's own processor time, an ordinary document fits its
// budget however busy the machine is. Made and used on the opening thread.
class ReadBudget {
 public:
  ReadBudget(std::chrono::milliseconds processor, std::chrono::milliseconds wall);

  // The budget has run out (checked at every read; stays out once out).
  bool Spent();
  bool ran_out() const { return ran_out_; }

 private:
  std::chrono::nanoseconds processor_until_;
  std::chrono::steady_clock::time_point wall_until_;
  bool ran_out_ = false;
};

// The processor time the calling thread has used so far.
std::chrono::nanoseconds ThreadProcessorTime();

// The file a document reads from, with the engine's file-access record that refers to it. The
// engine reads blocks through it on demand until the document is closed. Once the file's size or
// modification time differs from what it was at open (it was rewritten in place), every read
// fails: the document's bytes would be a mixture of two files, and the engine must fail rather
// than present the new bytes as the document's own. Opening the path again reads the new file.
class SourceFile {
 public:
  // Opens `path` as given, read-only; a path with a NUL inside is not found (IoError ENOENT).
  // Anything but a regular file (a FIFO, a device, a
  // directory) is refused with NotARegularFile without blocking: reading it could wait forever.
  static std::expected<std::unique_ptr<SourceFile>, EngineError> Open(const std::string& path);
  ~SourceFile();
  SourceFile(const SourceFile&) = delete;
  SourceFile& operator=(const SourceFile&) = delete;

  FpdfFileAccess* access() { return &access_; }
  // The file still has the size and modification time it had at open.
  bool Unchanged() const;
  // The file as it was opened.
  FileIdentity identity() const;
  // Its length in bytes when it was opened.
  uint64_t size() const { return access_.file_length; }
  // Reads fail once `budget` has run out, until it is set to null; the budget outlives its use.
  void LimitReads(ReadBudget* budget) { budget_ = budget; }
  // "%PDF-" is somewhere in the first 1,024 bytes, where readers look for a PDF's header.
  bool HasPdfHeader() const;

 private:
  SourceFile(int fd, const struct stat& opened);
  static int ReadBlock(void* param,
                       unsigned long position,
                       unsigned char* buffer,
                       unsigned long size);

  int fd_;
  off_t opened_size_;
  struct timespec opened_mtime_;
  ReadBudget* budget_ = nullptr;
  FpdfFileAccess access_;
};

// How a request uses a page it loads.
enum class PageUse {
  kKeep,     // likely asked for again soon (tiles, page text): keep it loaded
  kPassing,  // one of a long run (search): use a kept page, but keep nothing it loads
};

// "page {page} is out of range: {error}": the message for a page index beyond the document's
// pages (PageIndexOutOfBounds).
std::string PageOutOfRange(uint64_t page, const EngineError& error);
// The message for a page that could not be loaded to be read: PageOutOfRange for an index beyond
// the pages, else "failed to load page {page}: {error}" (a listed page the engine cannot load).
std::string PageLoadFailure(uint64_t page, const EngineError& error);
// "failed to extract text from page {page}: {error}": the engine gave a loaded page no text page.
std::string TextExtractionFailure(uint64_t page);

// One open document of the registry. Worker thread only.
class OpenDocument {
 public:
  // Opens and measures the document at `path` (see pages()), with `password` when given (UTF-8;
  // the document keeps no copy); the error is the engine error of the failure, PasswordError when
  // the document needs a password that was not given or does not open it. With a `budget`, the
  // open and measuring read the file only until it runs out (see ReadBudget); a document whose
  // budget ran out may be incomplete and is for closing only, whatever the result.
  static std::expected<std::unique_ptr<OpenDocument>, EngineError> Open(
      const std::string& path,
      const std::optional<std::string>& password = std::nullopt,
      ReadBudget* budget = nullptr);

  FpdfDocument document() const { return document_.get(); }
  FpdfForm form() const { return form_.get(); }
  // The document's file is as it was at open (see SourceFile::Unchanged), and which file it is.
  bool SourceUnchanged() const { return file_->Unchanged(); }
  FileIdentity SourceIdentity() const { return file_->identity(); }
  // The file's length at open, and the engine's access record to it (for a second reader of the
  // same bytes, such as an availability check; valid while the document is open).
  uint64_t SourceSize() const { return file_->size(); }
  FpdfFileAccess* SourceAccess() { return file_->access(); }

  // Page `index`, from the kept pages or loaded afresh: PageIndexOutOfBounds at or beyond the
  // listed pages, a FileError engine failure once the file has been rewritten (a page, even a
  // kept one, may still need bytes from it), an Unknown one when the engine gives no page. A kept
  // page draws and reads exactly as a fresh one. The caller lets go of the page before the document
  // closes.
  std::expected<SharedPage, EngineError> LoadPage(uint64_t index, PageUse use = PageUse::kKeep);

  // How page `index` is drawn (its box and turn), kept once known: links and outline entries
  // that lead to a page need it, and loading a page to learn it costs a parse of its content.
  // Loads the page when it is neither known nor kept; none when it cannot be loaded.
  std::optional<PageGeometry> GeometryOf(uint64_t index);

  // The document's pages, measured at open: one entry for every page the engine counts, so a
  // damaged page hides none after it. A page that cannot be measured (the engine gives no size,
  // or no positive one) takes the size of the nearest measurable page before it, Letter when
  // there is none; such a page then fails to render or load as usual. Should more than
  // kMaxUnmeasurablePages be unmeasurable, the list ends at the last measurable page: a page
  // count far beyond what the file holds would otherwise list thousands of empty pages, and each
  // failed lookup costs the engine a walk of the whole page tree.
  const std::vector<PageSize>& pages() const { return pages_; }
  std::optional<std::string> Title() const;

  static constexpr size_t kMaxUnmeasurablePages = 256;

 private:
  // A handful covers the pages in view and the one being turned to.
  static constexpr size_t kKeptPages = 4;

  OpenDocument() = default;
  void MeasurePages();

  // Declared in reverse order of teardown: the kept pages (closing a page also ends its view in
  // the form environment), the form environment and then its record, the document, and last the
  // file with its access record, which the document reads through.
  std::unique_ptr<SourceFile> file_;
  ScopedDocument document_;
  std::unique_ptr<FpdfFormFillInfo> form_info_;
  ScopedForm form_;
  LoadedPages kept_pages_{kKeptPages};
  std::vector<PageSize> pages_;
  std::unordered_map<uint64_t, PageGeometry> geometries_;
};

// A page of an open document with its text page; the text page is released first.
struct LoadedPageText {
  SharedPage page;
  ScopedTextPage text;
};

// Page `index` and its text, or the reading errors: PageLoadFailure, TextExtractionFailure.
Result<LoadedPageText> LoadPageText(OpenDocument& doc, uint64_t index);

}  // namespace pellam

#endif  // PELLAM_PDFIUM_DOCUMENT_H_
