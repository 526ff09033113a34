/*
 * Lists and saves the files a document carries, numbered as one listing: first the embedded-files
 * name tree, then each page's file attachment annotations in page order. ListAttachments builds
 * that listing in batches of pages, capped at kMaxAttachments overall. FindAttachment walks the
 * same order to turn a listing index back into a file, so the two must visit files identically.
 * SaveAttachment finds the file, reads all its bytes and only then writes them to a new file.
 */
#include "src/pdfium/annotations/attachments.h"

#include <algorithm>
#include <functional>
#include <optional>

#include "src/pdfium/annotations/annotation_text.h"
#include "src/pdfium/scoped.h"

namespace pellam {
namespace {

// PDFium's subtype value for file attachment annotations, compared with FPDFAnnot_GetSubtype.
constexpr int kFpdfAnnotFileAttachment = 17;

AttachmentInfo Describe(FpdfAttachment attachment, std::optional<uint64_t> page) {
  unsigned long size = 0;
  // A null buffer asks only for the size. A zero return means the data cannot be read, so the size
  // is left none.
  const bool readable = Pdfium().FPDFAttachment_GetFile(attachment, nullptr, 0, &size) != 0;
  return AttachmentInfo{
      .name = AttachmentName(attachment).value_or(""),
      .size = readable ? std::optional<uint64_t>(size) : std::nullopt,
      .description = AttachmentDescription(attachment),
      .modified = AttachmentDate(attachment, "ModDate"),
      .page = page,
  };
}

using AttachmentVisit = std::function<bool(FpdfAttachment)>;

// Calls `visit` with each file of the embedded-files name tree, in its order, until it answers
// false. False when it was stopped.
bool VisitNamedAttachments(FpdfDocument document, const AttachmentVisit& visit) {
  const PdfiumApi& pdfium = Pdfium();
  const int count = pdfium.FPDFDoc_GetAttachmentCount(document);
  for (int i = 0; i < count; ++i) {
    // A null entry is skipped without calling `visit`, so it takes no place in the listing.
    if (FpdfAttachment file = pdfium.FPDFDoc_GetAttachment(document, i); file && !visit(file))
      return false;
  }
  return true;
}

// Calls `visit` with each file attachment annotation's file on page `index`, in the page's order,
// until it answers false. False when it was stopped.
bool VisitPageAttachments(OpenDocument& doc, uint64_t index, const AttachmentVisit& visit) {
  const PdfiumApi& pdfium = Pdfium();
  auto page = doc.LoadPage(index, PageUse::kPassing);
  // A page that cannot be loaded counts as having no attachments, and returning true lets the walk
  // go on.
  if (!page)
    return true;
  const int count = pdfium.FPDFPage_GetAnnotCount(page->get());
  for (int i = 0; i < count; ++i) {
    ScopedAnnotation annot(pdfium.FPDFPage_GetAnnot(page->get(), i));
    // Annotations of other subtypes, and ones the engine cannot open, are passed over.
    if (!annot || pdfium.FPDFAnnot_GetSubtype(annot.get()) != kFpdfAnnotFileAttachment)
      continue;
    // Valid while the document is open; the annotation may be let go of first.
    if (FpdfAttachment file = pdfium.FPDFAnnot_GetFileAttachment(annot.get()); file) {
      if (!visit(file))
        return false;
    }
  }
  return true;
}

// The attached file at `index` of the listing, or none.
FpdfAttachment FindAttachment(OpenDocument& doc, uint64_t index) {
  // A file at or beyond the cap never appears in the listing, so it is not looked for.
  if (index >= kMaxAttachments)
    return nullptr;
  // Each visited file uses up one count, and the file reached at 0 is the one wanted. For example,
  // with index 2 and one named file: the named file takes left to 1, the first page attachment
  // takes it to 0, and the second page attachment is found.
  uint64_t left = index;
  FpdfAttachment found = nullptr;
  const AttachmentVisit find = [&](FpdfAttachment file) {
    if (left-- > 0)
      return true;
    found = file;
    return false;
  };
  // A stop inside the name tree means the index fell there, so the pages are not searched.
  if (!VisitNamedAttachments(doc.document(), find))
    return found;
  // The walk stops between pages once the file is found; within a page, the false answer from the
  // visit stops it.
  for (uint64_t page = 0; page < doc.pages().size() && !found; ++page)
    VisitPageAttachments(doc, page, find);
  return found;
}

}  // namespace

AttachmentBatch ListAttachments(OpenDocument& doc, uint64_t first_page, size_t listed_before) {
  AttachmentBatch batch;
  size_t listed = listed_before;
  // The name tree is listed only by the batch that starts at page 0; listed_before carries the
  // count from earlier batches toward the cap.
  if (first_page == 0 && listed < kMaxAttachments) {
    VisitNamedAttachments(doc.document(), [&](FpdfAttachment file) {
      batch.attachments.push_back(Describe(file, std::nullopt));
      // Counting after each push stops the visit as soon as the cap is reached, so no batch goes
      // past it.
      return ++listed < kMaxAttachments;
    });
  }
  const uint64_t page_count = doc.pages().size();
  // Clamping keeps a first_page beyond the end from scanning. For example, first_page 10 of 5
  // pages gives page 5 and end 5, so the batch is empty and complete.
  uint64_t page = std::min(first_page, page_count);
  const uint64_t end = std::min(page_count, page + kAttachmentPagesPerBatch);
  // The cap is checked between pages; within a page, the visit's return value stops the walk.
  for (; page < end && listed < kMaxAttachments; ++page) {
    VisitPageAttachments(doc, page, [&](FpdfAttachment file) {
      batch.attachments.push_back(Describe(file, page));
      return ++listed < kMaxAttachments;
    });
  }
  // This is the page after the last one looked at. When the cap is reached partway through a page,
  // the loop's increment still runs, so next_page is one past that page.
  batch.next_page = page;
  batch.complete = page >= page_count || listed >= kMaxAttachments;
  return batch;
}

std::string AttachmentOutOfRange(uint64_t index) {
  return "attachment " + std::to_string(index) + " is out of range";
}

Result<void> SaveAttachment(OpenDocument& doc,
                            uint64_t index,
                            const std::string& path,
                            const std::vector<FileIdentity>& open) {
  const PdfiumApi& pdfium = Pdfium();
  FpdfAttachment attachment = FindAttachment(doc, index);
  if (!attachment)
    return Fail(AttachmentOutOfRange(index));
  unsigned long size = 0;
  // The first call only learns the size, so the buffer can be allocated to fit before the second
  // read.
  if (!pdfium.FPDFAttachment_GetFile(attachment, nullptr, 0, &size))
    return Fail("could not read attachment " + std::to_string(index));
  std::vector<uint8_t> bytes(size);
  unsigned long filled = 0;
  // An empty file skips the second read. A short or failed read fails the save instead of saving
  // part of the data.
  if (size > 0 &&
      (!pdfium.FPDFAttachment_GetFile(attachment, bytes.data(), size, &filled) || filled != size)) {
    return Fail("could not read attachment " + std::to_string(index));
  }
  // Every read failure has already returned by this point, so WriteNewFile is reached only with
  // the complete bytes.
  return WriteNewFile(path, open, [&](NewFileSink& sink) -> Result<void> {
    // For an empty attachment nothing is written to the sink.
    if (!bytes.empty())
      sink.Write(bytes.data(), bytes.size());
    return {};
  });
}

}  // namespace pellam
