/*
 * Reads and writes whole files through POSIX calls. A write opens a fresh temporary name beside
 * the resolved target and gives it the target's permission bits. It then writes, fsyncs and closes
 * the temporary, renames it over the target, and fsyncs the directory. FileDescriptor closes the
 * descriptor on every return path and lets the write path check close's own result.
 */
#include "runtime/settings/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "runtime/core/private_files.h"

namespace rt {
namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() { close(); }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Reports the close's own failure, which for a written file can be the
  // first news of a full disk.
  bool close() {
    if (fd_ < 0) return true;
    const int result = ::close(fd_);
    fd_ = -1;
    return result == 0;
  }

 private:
  int fd_;
};

// write may take only part of the data, so the loop continues from where it stopped; an
// interrupted call is retried.
bool writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t written = ::write(fd, data.data(), data.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

std::string resolvedTarget(const std::string& path) {
  char resolved[PATH_MAX];
  // Resolving symbolic links makes the rename replace the file the link points to rather than the
  // link.
  if (::realpath(path.c_str(), resolved) != nullptr) return resolved;
  return path;  // a file not created yet
}

std::string directoryOf(const std::string& path) {
  const auto slash = path.rfind('/');
  // For example, "a.ini" gives ".", "/a.ini" gives "/", and "/x/a.ini" gives "/x".
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

void syncDirectory(const std::string& directory) {
  FileDescriptor dir(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // A directory that cannot be opened or synced is ignored, because the rename has already
  // happened.
  if (dir.valid()) ::fsync(dir.get());
}

}  // namespace

std::optional<std::string> readWholeFile(const std::string& path) {
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.valid()) {
    // A missing file reads as empty text; any other open failure gives nothing.
    if (errno == ENOENT) return std::string();
    return std::nullopt;
  }
  std::string contents;
  char buffer[8192];
  for (;;) {
    const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (got == 0) break;
    contents.append(buffer, static_cast<std::size_t>(got));
  }
  return contents;
}

bool writeWholeFile(const std::string& path, std::string_view contents) {
  static std::atomic<unsigned> counter{0};
  const std::string target = resolvedTarget(path);

  std::string temporary;
  int fd = -1;
  // O_EXCL refuses a name that exists, and the loop then moves on to the next counter value. Up to
  // 100 names are tried; any other open error fails at once.
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = target + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, PrivateFileMode);
    if (fd < 0 && errno != EEXIST) return false;
  }
  FileDescriptor file(fd);
  if (!file.valid()) return false;

  struct stat existing {};
  // Takes the existing target's low twelve mode bits, or PrivateFileMode for a new file. fchmod
  // sets them because open's mode is reduced by the umask.
  const mode_t mode = ::stat(target.c_str(), &existing) == 0 ? existing.st_mode & 07777 : PrivateFileMode;
  bool ok = ::fchmod(file.get(), mode) == 0;
  ok = ok && writeAll(file.get(), contents) && ::fsync(file.get()) == 0;
  // close runs even after an earlier failure, and its own failure counts.
  ok = file.close() && ok;
  ok = ok && ::rename(temporary.c_str(), target.c_str()) == 0;
  // On any failure the temporary is removed before the rename, so the target keeps its old
  // contents.
  if (!ok) {
    ::unlink(temporary.c_str());
    return false;
  }
  syncDirectory(directoryOf(target));
  return true;
}

}  // namespace rt
