/*
 * Reads text values through the engine from three sources: annotations, embedded files and the
 * document's information dictionary. Each reader hands ReadEngineText a call that fills a buffer
 * of 16-bit units of a given byte size. The date readers pass that text on to PdfDateToIso, so a
 * value that is missing or is not a date gives none.
 */
#include "src/pdfium/annotations/annotation_text.h"

#include "src/pdfium/annotations/engine_text.h"
#include "src/pdfium/annotations/pdf_date.h"

namespace pellam {

std::optional<std::string> AnnotationText(FpdfAnnotation annot, const char* key) {
  // Like the other PDFium string getters, this call returns the length in bytes that the value
  // needs, whatever the buffer's size.
  return ReadEngineText([&](uint16_t* buffer, unsigned long bytes) {
    return Pdfium().FPDFAnnot_GetStringValue(annot, key, buffer, bytes);
  });
}

std::optional<std::string> AnnotationDate(FpdfAnnotation annot, const char* key) {
  std::optional<std::string> text = AnnotationText(annot, key);
  // A missing text and a text that PdfDateToIso rejects both give none.
  return text ? PdfDateToIso(*text) : std::nullopt;
}

std::optional<std::string> AttachmentName(FpdfAttachment attachment) {
  return ReadEngineText([&](uint16_t* buffer, unsigned long bytes) {
    return Pdfium().FPDFAttachment_GetName(attachment, buffer, bytes);
  });
}

std::optional<std::string> AttachmentDescription(FpdfAttachment attachment) {
  return ReadEngineText([&](uint16_t* buffer, unsigned long bytes) {
    return Pdfium().FPDFAttachment_GetDescription(attachment, buffer, bytes);
  });
}

std::optional<std::string> AttachmentDate(FpdfAttachment attachment, const char* key) {
  // `key` is looked up in the embedded file's parameters; the listing passes "ModDate".
  std::optional<std::string> text = ReadEngineText([&](uint16_t* buffer, unsigned long bytes) {
    return Pdfium().FPDFAttachment_GetStringValue(attachment, key, buffer, bytes);
  });
  return text ? PdfDateToIso(*text) : std::nullopt;
}

std::optional<std::string> MetaText(FpdfDocument document, const char* key) {
  return ReadEngineText([&](uint16_t* buffer, unsigned long bytes) {
    // `key` names an information dictionary entry, such as "Title".
    return Pdfium().FPDF_GetMetaText(document, key, buffer, bytes);
  });
}

}  // namespace pellam
