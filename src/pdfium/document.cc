/*
 * Opens PDFs through the engine over a file descriptor that SourceFile::ReadBlock reads.
 * OpenDocument keeps the engine document, an optional form environment, the page sizes measured at
 * open, kept pages, and geometries learned from loaded pages. Every block read and every page load
 * first checks that the file's size and modification time are still those seen at open. During
 * Open, an optional ReadBudget can refuse reads once its processor or wall time is spent. Helpers
 * format the error texts of page loads and text extraction.
 */
#include "src/pdfium/document.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <string_view>
#include <variant>

#include "src/pdfium/utf16.h"

namespace pellam {

// Counts only the calling thread's processor time; if clock_gettime fails, `now` stays zero.
std::chrono::nanoseconds ThreadProcessorTime() {
  struct timespec now {};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  // For example, 2 s and 500000 ns give 2000500000 ns.
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// Both deadlines are fixed at construction, measured from this moment.
ReadBudget::ReadBudget(std::chrono::milliseconds processor, std::chrono::milliseconds wall)
    : processor_until_(ThreadProcessorTime() + processor),
      wall_until_(std::chrono::steady_clock::now() + wall) {}

bool ReadBudget::Spent() {
  // Once spent, the budget stays spent, so every later read is refused too.
  if (!ran_out_) {
    ran_out_ = std::chrono::steady_clock::now() >= wall_until_ ||
               ThreadProcessorTime() >= processor_until_;
  }
  return ran_out_;
}

SourceFile::SourceFile(int fd, const struct stat& opened)
    : fd_(fd), opened_size_(opened.st_size), opened_mtime_(opened.st_mtim) {
  // The length comes from seeking to the end of the open descriptor; a failed seek gives length 0.
  off_t end = lseek(fd_, 0, SEEK_END);
  // The length is 64 bits wide here, so files over 4 GiB are described truly.
  access_.file_length = end < 0 ? 0 : static_cast<unsigned long>(end);
  access_.get_block = &SourceFile::ReadBlock;
  // `param` lets the static ReadBlock reach this object, so the SourceFile must outlive the
  // engine's use of the access record.
  access_.param = this;
}

SourceFile::~SourceFile() {
  // The descriptor is owned and closed exactly once, here.
  close(fd_);
}

std::expected<std::unique_ptr<SourceFile>, EngineError> SourceFile::Open(const std::string& path) {
  // The system would read the name only up to the NUL: another file's name. No file has this one.
  if (path.find('\0') != std::string::npos)
    return std::unexpected(IoError{ENOENT});
  // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  // errno is returned as it stands right after the failed open.
  if (fd < 0)
    return std::unexpected(IoError{errno});
  struct stat status {};
  if (fstat(fd, &status) != 0) {
    // errno is saved before close can overwrite it.
    int error = errno;
    close(fd);
    return std::unexpected(IoError{error});
  }
  // Directories, devices and FIFOs are turned away only after opening, using the descriptor's own
  // status.
  if (!S_ISREG(status.st_mode)) {
    close(fd);
    return std::unexpected(NotARegularFile{});
  }
  // The constructor is private, so make_unique cannot reach it.
  return std::unique_ptr<SourceFile>(new SourceFile(fd, status));
}

bool SourceFile::Unchanged() const {
  struct stat now {};
  // A failed fstat counts as changed; otherwise size and modification time must match to the
  // nanosecond.
  return fstat(fd_, &now) == 0 && now.st_size == opened_size_ &&
         now.st_mtim.tv_sec == opened_mtime_.tv_sec && now.st_mtim.tv_nsec == opened_mtime_.tv_nsec;
}

FileIdentity SourceFile::identity() const {
  struct stat now {};
  // When fstat fails, a default identity is returned.
  if (fstat(fd_, &now) != 0)
    return {};
  return {.device = now.st_dev, .inode = now.st_ino};
}

bool SourceFile::HasPdfHeader() const {
  constexpr std::string_view kHeader = "%PDF-";
  char start[1024];
  // The header may lie anywhere in the first 1024 bytes, not only at offset 0.
  ssize_t got = pread(fd_, start, sizeof start, 0);
  return got > 0 &&
         std::string_view(start, static_cast<size_t>(got)).find(kHeader) != std::string_view::npos;
}

int SourceFile::ReadBlock(void* param,
                          unsigned long position,
                          unsigned char* buffer,
                          unsigned long size) {
  auto* file = static_cast<SourceFile*>(param);
  // Positions past LLONG_MAX could not be cast to off_t; every read is refused once the file has
  // changed.
  if (position > static_cast<unsigned long>(LLONG_MAX) || !file->Unchanged())
    return 0;
  // The budget is set only while Open runs; at other times reads are not timed.
  if (ReadBudget* budget = file->budget_; budget && budget->Spent())
    return 0;
  ssize_t got = pread(file->fd_, buffer, size, static_cast<off_t>(position));
  // A zero return reports failure to the engine; end of file and errors both give it.
  if (got <= 0)
    return 0;
  // The byte count is clamped to what an int can hold.
  return got > INT_MAX ? INT_MAX : static_cast<int>(got);
}

std::string PageOutOfRange(uint64_t page, const EngineError& error) {
  return "page " + std::to_string(page) + " is out of range: " + EngineErrorText(error);
}

std::string PageLoadFailure(uint64_t page, const EngineError& error) {
  // A page beyond the pages gets the out-of-range wording; every other failure reads "failed to
  // load".
  if (std::holds_alternative<PageIndexOutOfBounds>(error))
    return PageOutOfRange(page, error);
  return "failed to load page " + std::to_string(page) + ": " + EngineErrorText(error);
}

std::string TextExtractionFailure(uint64_t page) {
  // No specific cause is known here, so the text names an unknown engine failure.
  return "failed to extract text from page " + std::to_string(page) + ": " +
         EngineErrorText(PdfiumLibraryInternalError{PdfiumFailure::kUnknown});
}

std::expected<std::unique_ptr<OpenDocument>, EngineError> OpenDocument::Open(
    const std::string& path,
    const std::optional<std::string>& password,
    ReadBudget* budget) {
  auto file = SourceFile::Open(path);
  if (!file)
    return std::unexpected(file.error());
  const PdfiumApi& pdfium = Pdfium();
  std::unique_ptr<OpenDocument> doc(new OpenDocument());
  doc->file_ = std::move(*file);
  doc->file_->LimitReads(budget);
  // Unlimit lifts the budget on every way out of Open, so later page loads are never timed.
  struct Unlimit {
    SourceFile* file;
    ~Unlimit() { file->LimitReads(nullptr); }
  } unlimit{doc->file_.get()};
  doc->document_.reset(
      pdfium.FPDF_LoadCustomDocument(doc->file_->access(), password ? password->c_str() : nullptr));
  if (!doc->document_) {
    // The last error is read right after the failed load, before any other engine call.
    PdfiumFailure failure = PdfiumFailureFromCode(pdfium.FPDF_GetLastError());
    // A file with no header is told apart from a damaged PDF: most likely it was never one.
    if (failure != PdfiumFailure::kPasswordError && !doc->file_->HasPdfHeader())
      return std::unexpected(NotAPdf{});
    return std::unexpected(PdfiumLibraryInternalError{failure});
  }
  // The form-fill info is heap-allocated and kept together with the form, because the environment
  // keeps pointing at it.
  auto info = std::make_unique<FpdfFormFillInfo>();
  *info = FpdfFormFillInfo{};
  info->version = 2;
  ScopedForm form(pdfium.FPDFDOC_InitFormFillEnvironment(doc->document(), info.get()));
  // Documents without a form keep no environment.
  if (form && pdfium.FPDF_GetFormType(doc->document()) != 0) {
    doc->form_info_ = std::move(info);
    doc->form_ = std::move(form);
  }
  // The page sizes are measured last, after the document and its form are in place.
  doc->MeasurePages();
  return doc;
}

std::expected<SharedPage, EngineError> OpenDocument::LoadPage(uint64_t index, PageUse use) {
  // The bound is the measured pages, which may be fewer than the engine's page count.
  if (index >= pages_.size())
    return std::unexpected(PageIndexOutOfBounds{});
  // The change check comes before the kept-page lookup, so a changed file refuses even kept pages.
  if (!file_->Unchanged())
    return std::unexpected(PdfiumLibraryInternalError{PdfiumFailure::kFileError});
  if (SharedPage kept = kept_pages_.Find(index))
    return kept;
  // The cast cannot overflow: the index is below pages_.size(), which never exceeds the engine's
  // int count.
  SharedPage page = ShareLoadedPage(Pdfium().FPDF_LoadPage(document(), static_cast<int>(index)));
  if (!page)
    return std::unexpected(PdfiumLibraryInternalError{PdfiumFailure::kUnknown});
  // A kPassing page is not kept; it lives only as long as the caller's SharedPage.
  if (use == PageUse::kKeep)
    kept_pages_.Keep(index, page);
  // try_emplace keeps the first geometry recorded for an index.
  geometries_.try_emplace(index, PageGeometry::Of(page.get()));
  return page;
}

std::optional<PageGeometry> OpenDocument::GeometryOf(uint64_t index) {
  if (auto known = geometries_.find(index); known != geometries_.end())
    return known->second;
  auto page = LoadPage(index, PageUse::kPassing);
  if (!page)
    return std::nullopt;
  // at() cannot throw here: the successful LoadPage recorded this index's geometry.
  return geometries_.at(index);
}

void OpenDocument::MeasurePages() {
  // Sizes by index give what loading each page would, without parsing its content.
  const PdfiumApi& pdfium = Pdfium();
  const int count = pdfium.FPDF_GetPageCount(document());
  // US Letter in points, used for unmeasurable pages that come before any measured one.
  constexpr PageSize kLetter{612, 792};
  PageSize last_measured = kLetter;
  size_t measured_count = 0;  // pages_ up to and including the last measurable page
  size_t unmeasurable = 0;
  pages_.reserve(count > 0 ? count : 0);
  for (int i = 0; i < count; ++i) {
    FpdfSizeF size{};
    const bool measured = pdfium.FPDF_GetPageSizeByIndexF(document(), i, &size) &&
                          std::isfinite(size.width) && std::isfinite(size.height) &&
                          size.width > 0 && size.height > 0;
    if (measured) {
      last_measured = {size.width, size.height};
      // Marks how far pages_ is cut back if too many pages prove unmeasurable.
      measured_count = pages_.size() + 1;
    } else if (++unmeasurable > kMaxUnmeasurablePages) {
      pages_.resize(measured_count);
      break;
    }
    pages_.push_back(last_measured);
  }
  // Returns the reserved room that a cut left unused.
  pages_.shrink_to_fit();
}

std::optional<std::string> OpenDocument::Title() const {
  const PdfiumApi& pdfium = Pdfium();
  unsigned long length = pdfium.FPDF_GetMetaText(document(), "Title", nullptr, 0);
  // Zero means the engine has no Title entry to give.
  if (length == 0)
    return std::nullopt;
  std::vector<uint8_t> buffer(length);
  length = pdfium.FPDF_GetMetaText(document(), "Title", buffer.data(), length);
  // An answer larger than the buffer the first call asked for is not trusted.
  if (length > buffer.size())
    return std::nullopt;
  auto title = DecodeUtf16LeBytes(buffer.data(), length);
  // A title made only of whitespace counts as none.
  if (!title || title->empty() || IsAllWhiteSpace(*title))
    return std::nullopt;
  return title;
}

Result<LoadedPageText> LoadPageText(OpenDocument& doc, uint64_t index) {
  auto page = doc.LoadPage(index);
  if (!page)
    return Fail(PageLoadFailure(index, page.error()));
  ScopedTextPage text(Pdfium().FPDFText_LoadPage(page->get()));
  if (!text)
    return Fail(TextExtractionFailure(index));
  // The result carries the loaded page along with its text page.
  return LoadedPageText{std::move(*page), std::move(text)};
}

}  // namespace pellam
