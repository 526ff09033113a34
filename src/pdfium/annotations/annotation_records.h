#ifndef PELLAM_PDFIUM_ANNOTATIONS_ANNOTATION_RECORDS_H_
#define PELLAM_PDFIUM_ANNOTATIONS_ANNOTATION_RECORDS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "src/pdfium/records.h"

namespace pellam {

// An annotation that carries text for a reader (a note, a comment on a highlight, ...), with the
// annotations that answer it. Texts are as the file holds them, decoded to UTF-8; none when the
// file has none.
struct Annotation {
  std::string kind;  // the subtype in lower case: "text", "highlight", "freetext", ...
  HitRect rect;      // on the displayed page, like HitRect
  std::optional<std::string> author;    // /T
  std::optional<std::string> contents;  // /Contents, else the plain text of /RC; "\n" line breaks
  std::optional<std::string> subject;   // /Subj
  std::optional<std::string> modified;  // /M in ISO 8601 (PdfDateToIso)
  std::vector<Annotation> replies;      // the annotations whose /IRT is this one, in page order
};

// A file embedded in the document: from its embedded-files name tree (no page), or attached to a
// page by a file attachment annotation.
struct AttachmentInfo {
  std::string name;                        // its file name, "" when it has none
  std::optional<uint64_t> size;            // bytes, none when the data cannot be read
  std::optional<std::string> description;  // /Desc
  std::optional<std::string> modified;     // /Params /ModDate in ISO 8601
  std::optional<uint64_t> page;            // the page of its annotation
};

// One stretch of the attachment listing: the name tree's files (with the first stretch only),
// then those of the annotations on pages [first page, next_page).
struct AttachmentBatch {
  std::vector<AttachmentInfo> attachments;
  uint64_t next_page = 0;
  bool complete = false;  // every page has been looked at, or the listing is full
};

// What a document says about itself.
struct DocumentProperties {
  // The information dictionary's texts, none when missing or empty.
  std::optional<std::string> title, author, subject, keywords, creator, producer;
  std::optional<std::string> created, modified;  // ISO 8601 (PdfDateToIso)
  std::optional<std::string> version;            // of the file's header, "1.7"
  uint64_t page_count = 0;
  std::optional<PageSize> first_page;  // in points, none without pages
  uint64_t file_size = 0;              // bytes
  bool encrypted = false;
  bool tagged = false;
  bool linearized = false;
};

}  // namespace pellam

#endif  // PELLAM_PDFIUM_ANNOTATIONS_ANNOTATION_RECORDS_H_
