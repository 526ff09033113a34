#ifndef PELLAM_LIB_NEW_FILE_H_
#define PELLAM_LIB_NEW_FILE_H_

#include <optional>
#include <string>

#include "src/pdfium/result.h"

namespace pellam {

// "will not overwrite the open document: {target}" when `target` is the open document's own file
// (the same device and inode, whatever the path: a link, a relative path); none otherwise.
std::optional<std::string> RefuseOpenDocument(const std::string& target,
                                              const std::string& open_document);

// A file the reader writes for the user. It is written under a temporary name in the target's
// folder and renamed into place only once complete, so a failed or cancelled write leaves nothing
// behind, and a reader of the target never sees half a file. Destroying a NewFile that was not
// kept removes the temporary file.
class NewFile {
 public:
  // Makes the temporary file beside `target`. Refuses a target that is the open document's own
  // file (the same device and inode, whatever the path) with "will not overwrite the open
  // document: {target}"; fails with "could not write {target}: {reason}" when the folder takes no
  // new file.
  static Result<NewFile> Create(const std::string& target, const std::string& open_document);

  NewFile(NewFile&& other) noexcept;
  NewFile& operator=(NewFile&&) = delete;
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;
  ~NewFile();

  // Where to write: an empty file, readable as the user's new files are.
  const std::string& temporary_path() const { return temporary_; }

  // Renames the written file into place, over any earlier file of that name. Refuses as Create
  // does should the target have become the open document meanwhile; "could not write {target}:
  // {reason}" when the rename fails.
  Result<void> Keep();

 private:
  NewFile(std::string target, std::string open_document, std::string temporary);

  std::string target_;
  std::string open_document_;
  std::string temporary_;  // empty once kept or moved from
};

}  // namespace pellam

#endif  // PELLAM_LIB_NEW_FILE_H_
