/*
 * Converts paths between their GBK form inside the program and their UTF-8 form on disk, and
 * builds on that: file attributes, absolute paths, and bounded reads of whole files. AbsolutePath
 * resolves a relative path against the current folder, which getcwd gives and ProgramPath converts
 * back to GBK, then tidies the steps as text. ReadFileBytes converts its path with DiskPath and
 * hands it to ReadDiskFileBytes.
 */
#include "platform/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/codepage.h"

namespace htonal {

std::string DiskPath(std::string_view gbkPath) { return GbkToUtf8(gbkPath); }
std::string ProgramPath(std::string_view diskPath) { return Utf8PathToGbk(diskPath); }

namespace {

std::string CurrentFolder() {
  std::string buffer(4096, '\0');
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    // ERANGE means the buffer is too small, so it doubles from 4096 up to 2 MiB; any other error,
    // or failure at 2 MiB, gives "/".
    if (errno != ERANGE || buffer.size() > (1u << 20)) return "/";
    buffer.resize(buffer.size() * 2);
  }
  // c_str() stops at the terminator getcwd wrote, so the unused zero bytes of the buffer are not
  // converted.
  return ProgramPath(buffer.c_str());
}

}  // namespace

std::string AbsolutePath(std::string_view gbkPath) {
  if (gbkPath.empty()) return "";
  // A relative "a/../b" with the current folder "/home/u" becomes "/home/u/a/../b", and the loop
  // below reduces it to "/home/u/b".
  std::string whole = gbkPath[0] == '/' ? std::string(gbkPath) : CurrentFolder() + "/" + std::string(gbkPath);
  // Steps are split at "/" bytes: a GBK second byte is never 0x2F.
  std::vector<std::string_view> steps;
  std::string_view rest = whole;
  while (!rest.empty()) {
    std::size_t slash = rest.find('/');
    std::string_view step = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    // Empty steps come from doubled or trailing "/", and they are dropped.
    if (step.empty() || step == ".") continue;
    if (step == "..") {
      // A ".." at the root stays at the root: "/../a" gives "/a".
      if (!steps.empty()) steps.pop_back();
      continue;
    }
    steps.push_back(step);
  }
  std::string out;
  for (std::string_view step : steps) {
    out += '/';
    out += step;
  }
  // When every step cancels, as with "/a/..", the result is "/".
  return out.empty() ? "/" : out;
}

FileAttributes GetFileAttributes(std::string_view gbkPath) {
  FileAttributes a;
  if (gbkPath.empty()) return a;
  struct stat st {};
  std::string path = DiskPath(gbkPath);
  if (::stat(path.c_str(), &st) != 0) return a;
  a.exists = true;
  a.isFolder = S_ISDIR(st.st_mode);
  // Only the owner's write bit is checked, not the group or other bits or the caller's actual
  // access.
  a.readOnly = (st.st_mode & S_IWUSR) == 0;
  return a;
}

std::optional<std::string> ReadFileBytes(std::string_view gbkPath, std::size_t maxBytes) {
  return ReadDiskFileBytes(DiskPath(gbkPath), maxBytes);
}

std::optional<std::string> ReadDiskFileBytes(const std::string& path, std::size_t maxBytes) {
  // O_NONBLOCK keeps open from waiting on a FIFO with no writer; fstat then turns away anything
  // but a regular file.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  std::string bytes;
  // A size of 0 can still hide content, so reading starts with a 4096-byte guess.
  std::size_t expected = st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 4096;
  // One byte more than the file holds, so that the read that finds its end
  // needs no larger buffer.
  bytes.resize(std::min(expected + 1, maxBytes));
  std::size_t used = 0;
  while (used < maxBytes) {
    // When the buffer is full it grows to twice its size plus 4096, capped at maxBytes: 5 becomes
    // 4106.
    if (used == bytes.size()) bytes.resize(std::min(maxBytes, bytes.size() * 2 + 4096));
    ssize_t n = ::read(fd, bytes.data() + used, bytes.size() - used);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
  }
  ::close(fd);
  bytes.resize(used);
  return bytes;
}

}  // namespace htonal
