/*
 * Writes a file for the user through a hidden temporary file beside the target. Create first
 * refuses a target that is the open document, then claims a fresh temporary name with O_EXCL,
 * retrying random names on collision. The caller writes to temporary_path() and then calls Keep,
 * which checks again and renames the file into place. A NewFile that is destroyed unkept unlinks
 * its temporary file, and moving one leaves the source owning nothing.
 */
#include "src/lib/new_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <utility>

#include "src/pdfium/new_file.h"

namespace pellam {
namespace {

std::string CouldNotWrite(const std::string& target, int error) {
  return "could not write " + target + ": " + std::strerror(error);
}

// ".{name}.{random}.part" in the target's folder: hidden, and never a name the user picked.
std::string TemporaryName(const std::string& target, uint32_t salt) {
  const size_t slash = target.rfind('/');
  // A target without a slash yields an empty folder, so the temporary file is named relative to
  // the working directory.
  const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  char suffix[16];
  // "%08x" gives eight hex digits, and ".%08x.part" needs 14 characters plus the terminator,
  // within 16. Example: "/a/b.pdf" with salt 0x1f gives "/a/.b.pdf.0000001f.part".
  std::snprintf(suffix, sizeof suffix, ".%08x.part", salt);
  return folder + "." + name + suffix;
}

}  // namespace

std::optional<std::string> RefuseOpenDocument(const std::string& target,
                                              const std::string& open_document) {
  std::optional<FileIdentity> written = IdentityOfPath(target);
  // A target that does not exist yet has no identity and is never refused, and neither is one
  // whose open document has no identity.
  if (written && written == IdentityOfPath(open_document))
    return WillNotOverwrite(target);
  return std::nullopt;
}

Result<NewFile> NewFile::Create(const std::string& target, const std::string& open_document) {
  if (std::optional<std::string> refused = RefuseOpenDocument(target, open_document))
    return Fail(*refused);
  std::random_device random;
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::string temporary = TemporaryName(target, random());
    // The mode is narrowed by the user's umask, as for any new file of theirs.
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      close(fd);
      return NewFile(target, open_document, std::move(temporary));
    }
    // Only name collisions are retried. Other errors, such as a missing folder or a denied
    // permission, fail at once.
    if (errno != EEXIST)
      return Fail(CouldNotWrite(target, errno));
  }
  // All 16 random names were already taken.
  return Fail(CouldNotWrite(target, EEXIST));
}

NewFile::NewFile(std::string target, std::string open_document, std::string temporary)
    : target_(std::move(target)),
      open_document_(std::move(open_document)),
      temporary_(std::move(temporary)) {}

NewFile::NewFile(NewFile&& other) noexcept
    : target_(std::move(other.target_)),
      open_document_(std::move(other.open_document_)),
      temporary_(std::exchange(other.temporary_, {})) {}

NewFile::~NewFile() {
  if (!temporary_.empty())
    unlink(temporary_.c_str());
}

Result<void> NewFile::Keep() {
  // Checked again: the target may have become the open document since (a rename, a link).
  if (std::optional<std::string> refused = RefuseOpenDocument(target_, open_document_))
    return Fail(*refused);
  // The temporary file is in the target's folder, so rename replaces the target in one step
  // instead of copying it.
  if (rename(temporary_.c_str(), target_.c_str()) != 0)
    return Fail(CouldNotWrite(target_, errno));
  // Emptied, the destructor has nothing left to unlink.
  temporary_.clear();
  return {};
}

}  // namespace pellam
