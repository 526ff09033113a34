#ifndef PELLAM_PDFIUM_ANNOTATIONS_ANNOTATION_TEXT_H_
#define PELLAM_PDFIUM_ANNOTATIONS_ANNOTATION_TEXT_H_

#include <optional>
#include <string>

#include "src/pdfium/pdfium_api.h"

namespace pellam {

// The text (or name) under `key` in the annotation's dictionary; none when missing or empty.
std::optional<std::string> AnnotationText(FpdfAnnotation annot, const char* key);
// The date under `key` in ISO 8601; none when missing or not a date.
std::optional<std::string> AnnotationDate(FpdfAnnotation annot, const char* key);

// The embedded file's name, its description and the date under `key` of its parameters.
std::optional<std::string> AttachmentName(FpdfAttachment attachment);
std::optional<std::string> AttachmentDescription(FpdfAttachment attachment);
std::optional<std::string> AttachmentDate(FpdfAttachment attachment, const char* key);

// The information dictionary's text under `key`; none when missing or empty.
std::optional<std::string> MetaText(FpdfDocument document, const char* key);

}  // namespace pellam

#endif  // PELLAM_PDFIUM_ANNOTATIONS_ANNOTATION_TEXT_H_
