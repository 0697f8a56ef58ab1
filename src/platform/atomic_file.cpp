#include "platform/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <string>

namespace htonal {
namespace {

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// The file is written without a name and named only once it is complete and
// on disk, so a crash while writing leaves no half-written file behind.
bool WriteUnnamedAs(const std::string& folder, const std::string& temp, std::string_view bytes,
                    mode_t mode) {
  int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  if (fd < 0) return false;
  std::string self = "/proc/self/fd/" + std::to_string(fd);
  bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0 &&
            ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0;
  ::close(fd);
  return ok;
}

// For file systems without unnamed files.
bool WriteNamed(const std::string& temp, std::string_view bytes, mode_t mode) {
  int fd = ::open(temp.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, mode);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  return ::close(fd) == 0 && ok;
}

std::string FolderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

constexpr std::string_view kTempMark = ".tmp.";

// The writer's process id in a temporary name "<file>.tmp.<pid>.<n>"; 0 when
// the name is not one of ours for that file.
pid_t TemporaryOwner(std::string_view name, std::string_view file) {
  if (!name.starts_with(file) || !name.substr(file.size()).starts_with(kTempMark)) return 0;
  std::string_view rest = name.substr(file.size() + kTempMark.size());
  std::size_t dot = rest.find('.');
  if (dot == std::string_view::npos || dot + 1 == rest.size()) return 0;
  long pid = 0, n = 0;
  auto [pidEnd, pidError] = std::from_chars(rest.data(), rest.data() + dot, pid);
  auto [nEnd, nError] = std::from_chars(rest.data() + dot + 1, rest.data() + rest.size(), n);
  bool whole = pidError == std::errc() && pidEnd == rest.data() + dot && nError == std::errc() &&
               nEnd == rest.data() + rest.size();
  return whole && pid > 0 ? static_cast<pid_t>(pid) : 0;
}

bool ProcessIsGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

}  // namespace

// A name no other writer uses: another live process has another id, and a
// leftover of a dead process with our id is ours to remove.
std::string TemporaryNameFor(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  return path + std::string(kTempMark) + std::to_string(::getpid()) + "." + std::to_string(counter++);
}

void RemoveStaleTemporaries(const std::string& path) {
  const std::string folder = FolderOf(path);
  const std::string file = path.substr(path.rfind('/') + 1);
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir)) {
    pid_t owner = TemporaryOwner(entry->d_name, file);
    if (owner != 0 && ProcessIsGone(owner)) ::unlinkat(::dirfd(dir), entry->d_name, 0);
  }
  ::closedir(dir);
}

bool ReplaceFileAtomically(const std::string& path, std::string_view bytes, mode_t mode) {
  if (path.empty()) return false;
  const std::string folder = FolderOf(path);
  std::string temp = TemporaryNameFor(path);
  ::unlink(temp.c_str());
  if (!WriteUnnamedAs(folder, temp, bytes, mode) && !WriteNamed(temp, bytes, mode)) {
    ::unlink(temp.c_str());
    return false;
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  // The rename itself is durable only once the folder is on disk.
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

}  // namespace htonal
