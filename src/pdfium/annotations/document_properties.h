#ifndef PELLAM_PDFIUM_ANNOTATIONS_DOCUMENT_PROPERTIES_H_
#define PELLAM_PDFIUM_ANNOTATIONS_DOCUMENT_PROPERTIES_H_

#include "src/pdfium/annotations/annotation_records.h"
#include "src/pdfium/document.h"

namespace pellam {

// What `doc` says about itself: its information dictionary, the version of its header, its first
// page's size as measured at open, the file's size, and whether it is encrypted, tagged and
// linearized. A file too short for the engine to tell counts as not linearized. Worker thread only.
DocumentProperties ReadDocumentProperties(OpenDocument& doc);

}  // namespace pellam

#endif  // PELLAM_PDFIUM_ANNOTATIONS_DOCUMENT_PROPERTIES_H_
