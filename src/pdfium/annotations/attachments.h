#ifndef PELLAM_PDFIUM_ANNOTATIONS_ATTACHMENTS_H_
#define PELLAM_PDFIUM_ANNOTATIONS_ATTACHMENTS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "src/pdfium/annotations/annotation_records.h"
#include "src/pdfium/document.h"
#include "src/pdfium/new_file.h"
#include "src/pdfium/result.h"

namespace pellam {

// A document lists at most this many attached files.
inline constexpr size_t kMaxAttachments = 10'000;
// How many pages one stretch of the listing looks at: finding a page's file attachment
// annotations costs a load of the page, and other requests are served between stretches.
inline constexpr uint64_t kAttachmentPagesPerBatch = 16;

// The attached files found from page `first_page` on, at most kAttachmentPagesPerBatch pages
// (`listed_before` are listed already, by the stretches before). The first stretch (first_page 0)
// starts with the files of the embedded-files name tree; each stretch then gives the file
// attachment annotations of its pages, in page order. Pages that cannot be loaded have none.
// The batch says when the listing is complete. Worker thread only.
AttachmentBatch ListAttachments(OpenDocument& doc, uint64_t first_page, size_t listed_before = 0);

// "attachment {index} is out of range": no attached file has that place in the listing.
std::string AttachmentOutOfRange(uint64_t index);

// Writes attached file `index` (its place in the listing) to a new file at `path`, byte for byte,
// through WriteNewFile: refuses the `open` documents' own files. Fails with AttachmentOutOfRange,
// "could not read attachment {index}" when the engine cannot give its data, or WriteNewFile's
// errors. Worker thread only; blocks on the disk.
Result<void> SaveAttachment(OpenDocument& doc,
                            uint64_t index,
                            const std::string& path,
                            const std::vector<FileIdentity>& open);

}  // namespace pellam

#endif  // PELLAM_PDFIUM_ANNOTATIONS_ATTACHMENTS_H_
