/*
 * Tests for WriteTextFile, which writes bytes to a path in the program's encoding. A new write
 * replaces an old file and leaves no other file behind. The read-only flag is set or cleared as
 * asked. A failed write, whether from an unwritable folder, a size limit or a missing folder,
 * leaves the old file exactly as it was. Bytes reads a file back and FilesIn counts a folder's
 * entries. Forked children keep the dropped privilege and the file size limit away from the test
 * process itself.
 */
#include "authoring/text_file.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "test_support.h"

namespace htonal {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps CRLF pairs and GBK bytes unchanged.
std::string Bytes(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

std::size_t FilesIn(const fs::path& dir) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

// WriteTextFile as a user without the right to write the folder: root may
// write anywhere, so as root the write runs in a child that is "nobody".
bool WriteWithoutPrivilege(const std::string& gbkPath, std::string_view text) {
  // As a non-root user, the folder's missing write bit already blocks the write.
  if (geteuid() != 0) return WriteTextFile(gbkPath, text, false);
  pid_t child = fork();
  if (child == 0) {
    // The group is changed before the user, because once the user is dropped, setgid would no
    // longer be allowed.
    bool ok = setgid(65534) == 0 && setuid(65534) == 0 && WriteTextFile(gbkPath, text, false);
    // _exit keeps the child from running the parent's exit handlers and test teardown.
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // A crash or signal counts as a failed write.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(WriteTextFile, WritesTheBytesAndReplacesAnOldFile) {
  test::TempDir dir;
  fs::path file = dir.Write("a.lrc", "old old old");
  // The last line has no terminator, and the bytes must come back exactly as given.
  const std::string text = "[ti:" + test::G("歌") + "]\r\nno terminator";
  EXPECT_TRUE(WriteTextFile(ProgramPath(file.string()), text, false));
  EXPECT_EQ(Bytes(file), text);
  EXPECT_EQ(FilesIn(dir.path()), 1u);  // no temporary file left behind
  EXPECT_FALSE(GetFileAttributes(ProgramPath(file.string())).readOnly);
}

TEST(WriteTextFile, AGbkNameIsWrittenAsUtf8OnDisk) {
  test::TempDir dir;
  std::string gbkPath = ProgramPath(dir.path().string()) + "/" + test::G("歌手 - 歌名.lrc");
  EXPECT_TRUE(WriteTextFile(gbkPath, "x", false));
  // The file is found under the plain UTF-8 path.
  EXPECT_EQ(Bytes(dir.path() / "歌手 - 歌名.lrc"), "x");
}

TEST(WriteTextFile, TheReadOnlyFlagIsSetAfterwardsAndReplacingIsAllowedInAWritableFolder) {
  test::TempDir dir;
  std::string path = ProgramPath((dir.path() / "a.lrc").string());
  EXPECT_TRUE(WriteTextFile(path, "first", true));
  EXPECT_TRUE(GetFileAttributes(path).readOnly);
  // A read-only file in a writable folder is still replaced. The flag follows the latest call.
  EXPECT_TRUE(WriteTextFile(path, "second", false));
  EXPECT_EQ(Bytes(dir.path() / "a.lrc"), "second");
  EXPECT_FALSE(GetFileAttributes(path).readOnly);
}

TEST(WriteTextFile, AFailedWriteLeavesTheOldFileWhole) {
  test::TempDir dir;
  fs::path file = dir.Write("a.lrc", "the user's lyric");
  const fs::perms readOnlyFolder = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                   fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
  // Without write bits on the folder, no file can be created or renamed in it.
  fs::permissions(dir.path(), readOnlyFolder);
  EXPECT_FALSE(WriteWithoutPrivilege(ProgramPath(file.string()), "new text"));
  // Restores the permissions so that TempDir can remove its contents.
  fs::permissions(dir.path(), fs::perms::owner_all);
  EXPECT_EQ(Bytes(file), "the user's lyric");
  EXPECT_EQ(FilesIn(dir.path()), 1u);
}

TEST(WriteTextFile, AWriteCutShortLeavesTheOldFileWhole) {
  // A child whose files may not grow past 4 bytes: the write fails half way,
  // as on a full disk.
  test::TempDir dir;
  fs::path file = dir.Write("a.lrc", "the user's lyric");
  pid_t child = fork();
  if (child == 0) {
    // With SIGXFSZ ignored, going past the limit makes the write fail instead of killing the
    // child, so WIFEXITED holds.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4, 4};
    setrlimit(RLIMIT_FSIZE, &limit);
    _exit(WriteTextFile(ProgramPath(file.string()), "a much longer new text", false) ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  // Exit 1 means WriteTextFile returned false.
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(Bytes(file), "the user's lyric");
  EXPECT_EQ(FilesIn(dir.path()), 1u);
}

TEST(WriteTextFile, AMissingFolderWritesNothing) {
  test::TempDir dir;
  EXPECT_FALSE(WriteTextFile(ProgramPath(dir.path().string()) + "/none/a.lrc", "x", false));
  // The missing folder is not created on the way.
  EXPECT_FALSE(fs::exists(dir.path() / "none"));
}

}  // namespace
}  // namespace htonal
