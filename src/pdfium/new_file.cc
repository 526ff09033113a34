#include "src/pdfium/new_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <system_error>

namespace pellam {
namespace {

std::string SystemReason(int error) {
  return std::system_category().message(error);
}

// The folder a new file at `path` goes into, and its name there.
std::pair<std::string, std::string> SplitPath(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos)
    return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// A file open for writing whose bytes go to disk as they come; remembers the first failure.
class FdSink : public NewFileSink {
 public:
  explicit FdSink(int fd) : fd_(fd) {}

  bool Write(const void* data, size_t size) override {
    const auto* bytes = static_cast<const char*>(data);
    while (error_ == 0 && size > 0) {
      ssize_t written = write(fd_, bytes, size);
      if (written < 0 && errno == EINTR)
        continue;
      if (written <= 0) {
        error_ = written < 0 ? errno : EIO;
        break;
      }
      bytes += written;
      size -= static_cast<size_t>(written);
    }
    return error_ == 0;
  }

  int error() const { return error_; }

 private:
  int fd_;
  int error_ = 0;
};

// A temporary file beside the file being written, removed again unless it was renamed into place.
class TemporaryFile {
 public:
  ~TemporaryFile() {
    if (fd_ >= 0)
      close(fd_);
    if (!path_.empty())
      unlink(path_.c_str());
  }

  // Creates it in `folder` with a name made from `name`; the errno of the failure otherwise.
  int Create(const std::string& folder, const std::string& name) {
    // A hidden name that cannot be mistaken for the finished file, short enough for any name.
    const std::string stem = folder + "/." + name.substr(0, std::min<size_t>(name.size(), 180));
    std::random_device random;
    int error = EEXIST;
    for (int attempt = 0; attempt < 16 && error == EEXIST; ++attempt) {
      std::string candidate = stem + "." + std::to_string(random() % 1'000'000'000) + ".part";
      // Created with the usual permissions for a new file of the user (the umask applies).
      fd_ = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd_ >= 0) {
        path_ = std::move(candidate);
        return 0;
      }
      error = errno;
    }
    return error;
  }

  int fd() const { return fd_; }
  const std::string& path() const { return path_; }

  // Flushes and closes the file; the errno of a failure, else 0.
  int Finish() {
    int error = fsync(fd_) == 0 ? 0 : errno;
    if (close(fd_) != 0 && error == 0)
      error = errno;
    fd_ = -1;
    return error;
  }

  // Renames it to `target`; the errno of a failure, else 0 (and it is no longer removed).
  int RenameTo(const std::string& target) {
    if (rename(path_.c_str(), target.c_str()) != 0)
      return errno;
    path_.clear();
    return 0;
  }

 private:
  int fd_ = -1;
  std::string path_;
};

void SyncFolder(const std::string& folder) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
}

}  // namespace

std::optional<FileIdentity> IdentityOfPath(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0)
    return std::nullopt;
  return FileIdentity{.device = status.st_dev, .inode = status.st_ino};
}

std::string WillNotOverwrite(const std::string& path) {
  return "will not overwrite the open document: " + path;
}

std::string CouldNotSave(const std::string& path, const std::string& reason) {
  return "could not save " + path + ": " + reason;
}

Result<void> WriteNewFile(const std::string& path,
                          const std::vector<FileIdentity>& refused,
                          const FileContent& content) {
  if (path.empty())
    return Fail(CouldNotSave(path, SystemReason(ENOENT)));
  struct stat existing {};
  const bool exists = stat(path.c_str(), &existing) == 0;
  if (exists && std::find(refused.begin(), refused.end(),
                          FileIdentity{existing.st_dev, existing.st_ino}) != refused.end())
    return Fail(WillNotOverwrite(path));
  if (exists && S_ISDIR(existing.st_mode))
    return Fail(CouldNotSave(path, SystemReason(EISDIR)));

  const auto [folder, name] = SplitPath(path);
  TemporaryFile temporary;
  if (int error = temporary.Create(folder, name))
    return Fail(CouldNotSave(path, SystemReason(error)));
  FdSink sink(temporary.fd());
  Result<void> made = content(sink);
  if (sink.error() != 0)
    return Fail(CouldNotSave(path, SystemReason(sink.error())));
  if (!made)
    return Fail(CouldNotSave(path, made.error()));
  // A file that is replaced keeps who may read it.
  if (exists && S_ISREG(existing.st_mode))
    fchmod(temporary.fd(), existing.st_mode & 07777);
  if (int error = temporary.Finish())
    return Fail(CouldNotSave(path, SystemReason(error)));
  if (int error = temporary.RenameTo(path))
    return Fail(CouldNotSave(path, SystemReason(error)));
  SyncFolder(folder);
  return {};
}

}  // namespace pellam
