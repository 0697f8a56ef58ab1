/*
 * Tests the path helpers for songs and lyric files. CheckPath accepts absolute, existing files or
 * folders of the wanted kind. Other helpers split base names and extensions and detect audio
 * files. FindLyricPath chooses where a song's .lrc file is looked for. Real files and folders are
 * made in a test::TempDir, and their paths pass through ProgramPath before use.
 */
#include "lyrics/lyric_paths.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "test_support.h"

namespace htonal {
namespace {

using test::G;

// Surrounding blanks are trimmed, and the trimmed path comes back when it is absolute, exists and
// has the wanted kind. Otherwise the result is empty. A folder keeps its trailing slash, and a
// drive-letter path does not count as absolute.
TEST(CheckPath, AbsoluteExistingPathsOfTheRightKind) {
  test::TempDir dir;
  std::string folder = ProgramPath(dir.path().string());
  std::string file = ProgramPath(dir.Write("歌.mp3", "x"));
  std::filesystem::create_directory(dir.path() / "a|b");
  struct Case {
    std::string path;
    bool wantFolder;
    std::string result;
  } cases[] = {
      {file, false, file},
      {"  " + file + "  ", false, file},
      {file, true, ""},
      {folder, true, folder},
      {folder + "/", true, folder + "/"},
      {folder, false, ""},
      {folder + "/missing.mp3", false, ""},
      {"relative.mp3", false, ""},
      {"", false, ""},
      {"   ", true, ""},
      {folder + "/a|b", true, folder + "/a|b"},
      {"C:\\Music", true, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(CheckPath(c.path, c.wantFolder), c.result) << c.path;
  // File-name characters on Linux; only the double quote, which the device's
  // open command cannot carry, is refused.
  for (char c : std::string("<>?*|\"")) {
    const std::string name = std::string("x") + c + "y";
    std::filesystem::create_directory(dir.path() / name);
    EXPECT_EQ(CheckPath(folder + "/" + name, true), c == '"' ? "" : folder + "/" + name) << c;
  }
  // 乚 (second byte "]") and a character whose second byte is "|" are not marks.
  std::string named = ProgramPath(dir.Write("乚亅.wav", "x"));
  EXPECT_EQ(CheckPath(named, false), named);
}

// Only the last extension is split off, and it comes back in upper case. A name that starts with a
// dot, or ends with one, has no extension. Among these cases MP3, WMA, MID and WAV count as audio,
// while MP4 and MP do not.
TEST(PathParts, NamesAndExtensions) {
  struct Case {
    const char* path;
    const char* base;
    const char* ext;
    bool audio;
  } cases[] = {
      {"/m/a.b.mp3", "a.b", "MP3", true},   {"/m/song.WmA", "song", "WMA", true},
      {"/m/x.Mid", "x", "MID", true},       {"/m/x.wav", "x", "WAV", true},
      {"/m/x.mp4", "x", "MP4", false},      {"/m/x.mp", "x", "MP", false},
      {"/m.d/noext", "noext", "", false},   {"/m/.mp3", ".mp3", "", false},
      {"/m/x.", "x", "", false},            {"x.lrc", "x", "LRC", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FileBaseName(c.path), c.base) << c.path;
    EXPECT_EQ(FileExtension(c.path), c.ext) << c.path;
    EXPECT_EQ(IsAudioFile(c.path), c.audio) << c.path;
  }
  // Works on GBK bytes and returns the last path component.
  EXPECT_EQ(FileName(G("/音乐/歌.mp3")), G("歌.mp3"));
}

// Without a search folder, the .lrc goes beside the song with only the last extension replaced. An
// existing search folder, with or without a trailing slash, takes the file instead. A missing
// folder falls back to beside the song. A non-audio file gets no path.
TEST(FindLyricPath, BesideTheSongOrInTheSearchFolder) {
  test::TempDir dir;
  std::string lrc = ProgramPath(dir.path().string());
  EXPECT_EQ(FindLyricPath("/Music/a.b.mp3", ""), "/Music/a.b.lrc");
  EXPECT_EQ(FindLyricPath("/Music/a.b.mp3", lrc), lrc + "/a.b.lrc");
  EXPECT_EQ(FindLyricPath("/Music/a.b.mp3", lrc + "/"), lrc + "/a.b.lrc");
  EXPECT_EQ(FindLyricPath("/Music/a.b.mp3", lrc + "/missing"), "/Music/a.b.lrc");
  EXPECT_EQ(FindLyricPath(G("/音乐/歌.WAV"), ""), G("/音乐/歌.lrc"));
  EXPECT_EQ(FindLyricPath("/Music/a.txt", lrc), "");
}

}  // namespace
}  // namespace htonal
