#include "authoring/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/file_system.h"

namespace htonal {
namespace {

constexpr mode_t kWritable = 0666;
constexpr mode_t kReadOnly = 0444;

bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// A new file beside the target: "<name>.XXXXXX" is unique in that folder.
int CreateTemporaryBeside(const std::string& diskPath, std::string& tempPath) {
  tempPath = diskPath + ".XXXXXX";
  return ::mkstemp(tempPath.data());
}

}  // namespace

bool WriteTextFile(std::string_view gbkPath, std::string_view text, bool readOnly) {
  const std::string target = DiskPath(gbkPath);
  std::string temp;
  int fd = CreateTemporaryBeside(target, temp);
  if (fd < 0) return false;
  // mkstemp makes the file 0600; a text file gets the usual mode (less the umask).
  const mode_t mask = ::umask(0);
  ::umask(mask);
  bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
  ok = ::fchmod(fd, (readOnly ? kReadOnly : kWritable) & ~mask) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  if (ok && ::rename(temp.c_str(), target.c_str()) == 0) return true;
  ::unlink(temp.c_str());
  return false;
}

}  // namespace htonal
