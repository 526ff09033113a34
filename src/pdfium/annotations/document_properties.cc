/*
 * Gathers what a document says about itself into one record. Text entries of the information
 * dictionary come from MetaText, and its two dates pass through PdfDateToIso. The page count and
 * first page size are the sizes measured at open, and encryption and tagging come straight from
 * the engine. IsLinearized builds a short-lived availability checker over the document's own
 * access record and tells it every byte is present.
 */
#include "src/pdfium/annotations/document_properties.h"

#include <memory>

#include "src/pdfium/annotations/annotation_text.h"
#include "src/pdfium/annotations/pdf_date.h"

namespace pellam {
namespace {

std::optional<std::string> MetaDate(FpdfDocument document, const char* key) {
  std::optional<std::string> text = MetaText(document, key);
  // A date entry that is absent or that PdfDateToIso rejects both give none.
  return text ? PdfDateToIso(*text) : std::nullopt;
}

std::optional<std::string> HeaderVersion(FpdfDocument document) {
  int version = 0;
  if (!Pdfium().FPDF_GetFileVersion(document, &version) || version <= 0)
    return std::nullopt;
  // The engine gives the version as one integer whose last digit is the minor part: 17 becomes
  // "1.7" and 20 becomes "2.0".
  return std::to_string(version / 10) + "." + std::to_string(version % 10);
}

// The whole file is at hand, so every range is available.
FpdfBool EveryRangeAvailable(FpdfFileAvail*, size_t, size_t) {
  return 1;
}

struct AvailDeleter {
  void operator()(void* avail) const { Pdfium().FPDFAvail_Destroy(avail); }
};

bool IsLinearized(OpenDocument& doc) {
  FpdfFileAvail availability{.version = 1, .is_data_avail = &EveryRangeAvailable};
  // Reads the start of the file through the document's own access record; destroyed before
  // `availability` goes.
  std::unique_ptr<void, AvailDeleter> avail(
      Pdfium().FPDFAvail_Create(&availability, doc.SourceAccess()));
  // A checker the engine could not create counts as not linearized, the same as a negative answer.
  return avail && Pdfium().FPDFAvail_IsLinearized(avail.get()) == kFpdfLinearized;
}

}  // namespace

DocumentProperties ReadDocumentProperties(OpenDocument& doc) {
  const PdfiumApi& pdfium = Pdfium();
  FpdfDocument document = doc.document();
  // Encryption is read from the security handler revision: any revision of zero or above counts as
  // encrypted.
  DocumentProperties properties{
      .title = MetaText(document, "Title"),
      .author = MetaText(document, "Author"),
      .subject = MetaText(document, "Subject"),
      .keywords = MetaText(document, "Keywords"),
      .creator = MetaText(document, "Creator"),
      .producer = MetaText(document, "Producer"),
      .created = MetaDate(document, "CreationDate"),
      .modified = MetaDate(document, "ModDate"),
      .version = HeaderVersion(document),
      .page_count = doc.pages().size(),
      .file_size = doc.SourceSize(),
      .encrypted = pdfium.FPDF_GetSecurityHandlerRevision(document) >= 0,
      .tagged = pdfium.FPDFCatalog_IsTagged(document) != 0,
      .linearized = IsLinearized(doc),
  };
  // A document with no measured pages leaves first_page unset.
  if (!doc.pages().empty())
    properties.first_page = doc.pages().front();
  return properties;
}

}  // namespace pellam
