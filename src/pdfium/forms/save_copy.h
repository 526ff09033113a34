#ifndef PELLAM_PDFIUM_FORMS_SAVE_COPY_H_
#define PELLAM_PDFIUM_FORMS_SAVE_COPY_H_

#include <string>
#include <vector>

#include "src/pdfium/document.h"
#include "src/pdfium/new_file.h"
#include "src/pdfium/result.h"

namespace pellam {

// Writes `doc` as it now is in memory (its filled form values and their appearances included) to
// a new file at `path`, whole, by WriteNewFile's rules: `refused` are the open documents' files,
// which are never overwritten. The document's own file is only read. Fails CouldNotSave when the
// engine cannot write the document or the document's file has changed since it was opened (parts
// not yet read would be missing from the copy). Worker thread only.
Result<void> SaveDocumentCopy(OpenDocument& doc,
                              const std::string& path,
                              const std::vector<FileIdentity>& refused);

}  // namespace pellam

#endif  // PELLAM_PDFIUM_FORMS_SAVE_COPY_H_
