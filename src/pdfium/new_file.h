#ifndef PELLAM_PDFIUM_NEW_FILE_H_
#define PELLAM_PDFIUM_NEW_FILE_H_

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "src/pdfium/result.h"

namespace pellam {

// Which file a path leads to, links followed: two paths name the same file when both match,
// however they are spelled.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The identity of the file at `path`; none when there is nothing there (or it cannot be looked at).
std::optional<FileIdentity> IdentityOfPath(const std::string& path);

// "will not overwrite the open document: {path}".
std::string WillNotOverwrite(const std::string& path);
// "could not save {path}: {reason}".
std::string CouldNotSave(const std::string& path, const std::string& reason);

// Where the bytes of a new file go while it is written. Each call appends `size` bytes and
// answers false once writing has failed (every later call fails too).
class NewFileSink {
 public:
  virtual ~NewFileSink() = default;
  virtual bool Write(const void* data, size_t size) = 0;
};

// Fills the new file through the sink; an error text when the content cannot be made.
using FileContent = std::function<Result<void>(NewFileSink&)>;

// Writes a file at `path` whose bytes `content` gives, as the reader writes every file a user
// names: into a temporary file in the same folder, flushed to disk and then renamed over `path`,
// so that a failure at any point leaves `path` as it was and no half-written file behind. A file
// already at `path` is replaced (and its permissions kept); a new one gets the usual permissions
// for the user. A `path` that leads to one of the `refused` files (an open document, compared by
// device and inode) is refused with WillNotOverwrite before anything is written. Any other failure
// is CouldNotSave with the system's reason, or with the error text of `content`. Blocks on the
// disk; any thread.
Result<void> WriteNewFile(const std::string& path,
                          const std::vector<FileIdentity>& refused,
                          const FileContent& content);

}  // namespace pellam

#endif  // PELLAM_PDFIUM_NEW_FILE_H_
