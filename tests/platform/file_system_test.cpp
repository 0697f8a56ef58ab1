/*
 * Tests how the program's GBK paths map to UTF-8 paths on disk and back. It also tests reading
 * files with a byte limit, making outside paths absolute, and reading attributes. ProgramPath
 * turns a disk path into the program's form, and DiskPath turns it back. Files are written under a
 * temporary folder from test_support.
 */
#include "platform/file_system.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/codepage.h"
#include "test_support.h"

namespace htonal {
namespace {

using test::G;

// The second argument of ReadFileBytes caps the bytes read, so a cap of 2 gives "ab".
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

// Characters GBK lacks must not collapse to '?'. A '?' appears only where the name already had
// one, and converting the program path to UTF-16 gives back the disk name exactly.
TEST(FileSystem, NamesInAnyLanguageOpenAndShowAsThemselves) {
  test::TempDir dir;
  for (const char* name : {"노래.mp3", "😀 smile.lrc", "Ünïcödé • ™.wav", "歌 노래 😀.lrc", "x?*<>|.mp3"}) {
    std::string disk = dir.Write(name, name);
    std::string gbk = ProgramPath(disk);
    EXPECT_EQ(gbk.find('?') == std::string::npos, std::string(name).find('?') == std::string::npos) << name;
    EXPECT_EQ(DiskPath(gbk), disk) << name;
    EXPECT_EQ(ReadFileBytes(gbk, 100).value_or("<unreadable>"), name);
    EXPECT_TRUE(GetFileAttributes(gbk).exists) << name;
    EXPECT_EQ(GbkToUtf16(gbk), Utf8ToUtf16(disk)) << "shown by its real name";
  }
  // GBK characters keep their two bytes beside a four-byte one.
  EXPECT_EQ(ProgramPath("/歌/노"), "/\xB8\xE8/\x82\x38\xDD\x35");
}

// An empty path stays empty, and a relative one is joined to the current folder. Then '.', '..'
// and doubled slashes are resolved, and '..' above the root stays at '/'.
TEST(FileSystem, PathsFromOutsideAreMadeAbsolute) {
  test::TempDir dir;
  const std::string here = ProgramPath(std::filesystem::current_path().string());
  struct Case {
    std::string in, out;
  } cases[] = {
      {"", ""},
      {"demo/demo.mid", here + "/demo/demo.mid"},
      {"./a/../b.mp3", here + "/b.mp3"},
      {"/m//x/./y/../z.mp3", "/m/x/z.mp3"},
      {"/..", "/"},
      {G("歌.mp3"), here + "/" + G("歌.mp3")},
  };
  for (const Case& c : cases) EXPECT_EQ(AbsolutePath(c.in), c.out) << c.in;
}

// The folder is recognised as a folder, and a chmod to 0444 then marks the file read-only.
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
  // An empty path counts as missing.
  EXPECT_FALSE(GetFileAttributes("").exists);
}

// A pipe, a folder, a missing path and a device all give no value, so only regular files are read.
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
