#include "platform/file_system.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "test_support.h"

namespace htonal {
namespace {

using test::G;

TEST(FileSystem, GbkPathsAreUtf8OnDisk) {
  test::TempDir dir;
  std::string disk = dir.Write("歌词.lrc", "abc");
  std::string gbk = ProgramPath(disk);
  EXPECT_EQ(DiskPath(gbk), disk);
  auto bytes = ReadFileBytes(gbk, 100);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(*bytes, "abc");
  EXPECT_EQ(ReadFileBytes(gbk, 2).value(), "ab");
}

TEST(FileSystem, AttributesOfFilesAndFolders) {
  test::TempDir dir;
  std::string file = ProgramPath(dir.Write("a.mp3", "x"));
  std::string folder = ProgramPath(dir.path().string());
  FileAttributes f = GetFileAttributes(file);
  EXPECT_TRUE(f.exists);
  EXPECT_FALSE(f.isFolder);
  EXPECT_FALSE(f.readOnly);
  FileAttributes d = GetFileAttributes(folder);
  EXPECT_TRUE(d.exists && d.isFolder);
  ::chmod(DiskPath(file).c_str(), 0444);
  EXPECT_TRUE(GetFileAttributes(file).readOnly);
  EXPECT_FALSE(GetFileAttributes(folder + "/missing").exists);
  EXPECT_FALSE(GetFileAttributes("").exists);
}

TEST(FileSystem, ReadsOnlyRegularFilesAndNeverBlocks) {
  test::TempDir dir;
  std::string fifo = (dir.path() / "pipe").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(ReadFileBytes(fifo, 100));  // would block if it were opened for reading
  EXPECT_FALSE(ReadFileBytes(dir.path().string(), 100));
  EXPECT_FALSE(ReadFileBytes(dir.path().string() + "/missing", 100));
  EXPECT_FALSE(ReadFileBytes("/dev/zero", 100));
}

}  // namespace
}  // namespace htonal
