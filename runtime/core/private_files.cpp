/*
 * Creates folders and files readable only by their owner. makePrivateFolder walks up the path,
 * creates each missing parent first, and then sets mode 0700 with chmod, because mkdir's mode is
 * reduced by the umask. makePrivateFile creates the file exclusively and applies 0600 with fchmod
 * for the same reason. Existing entries are reported as success and left untouched.
 */
#include "runtime/core/private_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace rt {
namespace {

constexpr mode_t PrivateFolderMode = 0700;

bool isFolder(const std::string& path) {
  struct stat s {};
  return ::stat(path.c_str(), &s) == 0 && S_ISDIR(s.st_mode);
}

}  // namespace

// An empty path, or one that is already a folder, needs nothing done.
bool makePrivateFolder(const std::string& path) {
  if (path.empty() || isFolder(path)) return true;
  // The parent's separator is searched for from the last character that is not a slash, so
  // trailing slashes are ignored. For example, "/a/b/" gives 2, so the parent is "/a".
  const std::size_t slash = path.find_last_not_of('/') == std::string::npos
                                ? std::string::npos
                                : path.rfind('/', path.find_last_not_of('/'));
  // When slash is 0 the parent is the root, so the recursion stops there: "/a" creates only "/a".
  if (slash != std::string::npos && slash > 0 && !makePrivateFolder(path.substr(0, slash))) return false;
  // If another process created the folder in the meantime, that is success, but only if what now
  // exists is a folder.
  if (::mkdir(path.c_str(), PrivateFolderMode) != 0) return errno == EEXIST && isFolder(path);
  // mkdir's mode has passed through the umask; the folder is ours to set.
  return ::chmod(path.c_str(), PrivateFolderMode) == 0;
}

bool makePrivateFile(const std::string& path) {
  // O_EXCL makes the open fail on an existing file, so that file's permissions are never changed.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, PrivateFileMode);
  if (fd < 0) return errno == EEXIST;
  const bool ok = ::fchmod(fd, PrivateFileMode) == 0;
  // Closing happens even when fchmod failed, and a failed close also makes the result false.
  return ::close(fd) == 0 && ok;
}

}  // namespace rt
