/*
 * Tests RunStartup through a fake host that records every call it receives. A second instance only
 * hands over an argument that names an existing audio file, with or without surrounding quotes.
 * When that start cannot deliver what it was given, or has no lock, it writes one "htonal: " line
 * to the error stream and returns 1. The first instance either deletes the settings for a lone
 * unregister switch or runs the main window with the joined arguments. The file also checks how
 * MakeAppPaths splits paths and the byte layout of the hand-over record.
 */
#include "shell/startup.h"

#include <sstream>

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "platform/single_instance.h"
#include "test_support.h"

namespace htonal {
namespace {

using test::G;

// Each override records what RunStartup asked for, so a test can assert which steps ran and which
// were skipped.
class RecordingHost : public StartupHost {
 public:
  // The role is kFirst whenever `first` is set, whatever `role` holds; `problem` goes out in both
  // cases.
  InstanceStart BecomeFirstInstance() override { return {first ? InstanceRole::kFirst : role, problem}; }
  // Every path offered is recorded; `handOverTaken` decides whether the running instance accepted
  // it.
  bool HandOverToFirstInstance(const std::string& path) override {
    handedOver.push_back(path);
    return handOverTaken;
  }
  AppPaths DeterminePaths() override {
    ++pathLookups;
    return MakeAppPaths("/opt/htonal/htonal", "/tmp");
  }
  void DeleteSettings() override { ++deletions; }
  int RunMainWindow(const StartRequest& request, const AppPaths& paths) override {
    windowFile = request.filePath;
    windowPaths = paths;
    ++windows;
    return 0;
  }
  bool first = true;
  InstanceRole role = InstanceRole::kSecond;  // when not first
  std::string problem;
  bool handOverTaken = true;
  std::vector<std::string> handedOver;
  int pathLookups = 0, deletions = 0, windows = 0;
  std::string windowFile;
  AppPaths windowPaths;
};

// Both the quoted and the bare audio path are handed over, unquoted, exactly once. No arguments, a
// text file, /UNREG or a missing file hand over nothing.
TEST(RunStartup, SecondInstanceHandsOverAnAudioFileAndEnds) {
  test::TempDir dir;
  std::string song = ProgramPath(dir.Write("歌 曲.mp3", "x"));
  std::string text = ProgramPath(dir.Write("a.txt", "x"));
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> handed;
  } cases[] = {
      {{"\"" + song + "\""}, {song}},
      {{song}, {song}},
      {{}, {}},
      {{text}, {}},
      {{"/UNREG"}, {}},
      {{song + ".missing"}, {}},
  };
  for (const auto& c : cases) {
    RecordingHost host;
    host.first = false;
    std::ostringstream errors;
    EXPECT_EQ(RunStartup(c.args, host, errors), 0);
    EXPECT_EQ(host.handedOver, c.handed);
    EXPECT_EQ(host.windows + host.deletions + host.pathLookups, 0);  // no settings, no window
    EXPECT_EQ(errors.str(), "") << "a second start that was not asked for anything ends quietly";
  }
}

// A start that could not do what it was asked ends with a word and a code.
TEST(RunStartup, AFileThatReachesNoInstanceIsReportedOnStderr) {
  test::TempDir dir;
  const std::string songDisk = dir.Write("歌 曲.mp3", "x");
  const std::string song = ProgramPath(songDisk);
  struct Case {
    const char* what;
    InstanceRole role;
    bool handOverTaken;
    std::vector<std::string> args;
    int code;
    std::string message;  // the line on stderr; "" for none
  } cases[] = {
      {"hand-over refused", InstanceRole::kSecond, false, {song}, 1,
       "htonal: \"" + songDisk + "\" was not opened: the running hTonal did not take it\n"},
      {"no lock, a file", InstanceRole::kUnavailable, true, {song}, 1,
       "htonal: \"" + songDisk + "\" was not opened: no lock here\n"},
      {"no lock, no file", InstanceRole::kUnavailable, true, {}, 1, "htonal: no lock here\n"},
      {"no lock, /UNREG", InstanceRole::kUnavailable, true, {"/UNREG"}, 1, "htonal: no lock here\n"},
      {"nothing to hand over", InstanceRole::kSecond, false, {}, 0, ""},
  };
  for (const auto& c : cases) {
    RecordingHost host;
    host.first = false;
    host.role = c.role;
    // The problem text is printed verbatim after "htonal: ", or after "was not opened: " when a
    // file was given. The message quotes the disk form of the path, not the program form.
    host.problem = c.role == InstanceRole::kUnavailable ? "no lock here" : "";
    host.handOverTaken = c.handOverTaken;
    std::ostringstream errors;
    EXPECT_EQ(RunStartup(c.args, host, errors), c.code) << c.what;
    EXPECT_EQ(errors.str(), c.message) << c.what;
    EXPECT_EQ(host.windows + host.deletions + host.pathLookups, 0) << c.what;
  }
}

// A problem reported by a first instance is printed once and is not fatal: the window still runs
// and the code is 0.
TEST(RunStartup, AFirstInstanceThatCannotListenSaysSoAndRunsOn) {
  RecordingHost host;
  host.problem = "cannot receive files from later starts: listening failed";
  std::ostringstream errors;
  EXPECT_EQ(RunStartup({}, host, errors), 0);
  EXPECT_EQ(host.windows, 1);
  EXPECT_EQ(errors.str(), "htonal: cannot receive files from later starts: listening failed\n");
}

// The switch is matched without regard to case, and only when it is alone. With a second argument,
// the arguments are joined by a space into the file path ("/UNREG x"), and one pair of surrounding
// quotes is stripped.
TEST(RunStartup, FirstInstanceUnregistersOrRunsTheWindow) {
  struct Case {
    std::vector<std::string> args;
    int deletions, windows;
    std::string file;
  } cases[] = {
      {{"/unreg"}, 1, 0, ""},
      {{"/UnRegister"}, 1, 0, ""},
      {{"/UNREG", "x"}, 0, 1, "/UNREG x"},
      {{"\"/m/a b.mp3\""}, 0, 1, "/m/a b.mp3"},
      {{}, 0, 1, ""},
  };
  for (const auto& c : cases) {
    RecordingHost host;
    std::ostringstream errors;
    EXPECT_EQ(RunStartup(c.args, host, errors), 0);
    EXPECT_EQ(errors.str(), "");
    EXPECT_EQ(host.deletions, c.deletions);
    EXPECT_EQ(host.windows, c.windows);
    EXPECT_EQ(host.windowFile, c.file);
  }
}

// The executable path splits at its last "/", and the folder keeps that slash. With no slash, the
// folder is empty. An empty temporary folder falls back to the program's folder: "/x/y" with ""
// gives "/x/".
TEST(AppPaths, FolderNameAndTemporaryFolder) {
  AppPaths p = MakeAppPaths(G("/opt/音乐/htonal"), "/var/tmp");
  EXPECT_EQ(p.appPath, G("/opt/音乐/"));
  EXPECT_EQ(p.appExeName, "htonal");
  EXPECT_EQ(p.tempPath, "/var/tmp/");
  EXPECT_EQ(ExecutablePath(p), G("/opt/音乐/htonal"));
  AppPaths none = MakeAppPaths("htonal", "");
  EXPECT_EQ(none.appPath, "");
  EXPECT_EQ(none.appExeName, "htonal");
  EXPECT_EQ(none.tempPath, "");
  EXPECT_EQ(MakeAppPaths("/x/y", "").tempPath, "/x/");
  AppPaths self = CurrentAppPaths();
  EXPECT_EQ(self.appExeName, "instance_tests");
  EXPECT_EQ(self.appPath.front(), '/');
  EXPECT_EQ(self.tempPath.back(), '/');
  EXPECT_EQ(VersionText(), "1.2");
}

// Layout traced from the asserts: four bytes of kind, then a count at byte 4, then the UTF-16
// data. The 11 units of this path give a count of 23 and a 31-byte record, ending in one byte of
// the terminator.
TEST(HandOverRecord, CarriesTheUtf16PathWithItsOddByteCount) {
  std::string path = G("/音乐/歌 曲.mp3");
  std::string record = EncodeHandOver(path);
  std::u16string units = u"/音乐/歌 曲.mp3";
  ASSERT_EQ(record.size(), 8 + units.size() * 2 + 1);
  EXPECT_EQ(record.substr(0, 4), std::string("\x01\0\0\0", 4));
  EXPECT_EQ(static_cast<unsigned char>(record[4]), units.size() * 2 + 1);
  EXPECT_EQ(record.back(), '\0');  // the first byte of the terminating zero
  EXPECT_EQ(DecodeHandOver(record), path);
  struct Case {
    const char* what;
    std::string bytes;
  } bad[] = {
      {"short", "\x01\0\0"},
      {"other kind", std::string("\x02\0\0\0\x03\0\0\0a\0\0", 11)},
      {"cut data", std::string("\x01\0\0\0\x09\0\0\0a\0", 10)},
      {"huge count", std::string("\x01\0\0\0\xFF\xFF\xFF\x7F", 8)},
  };
  // Each malformed record (too short, the wrong kind, a count past the data, or an oversized
  // count) decodes to nothing.
  for (const auto& c : bad) EXPECT_FALSE(DecodeHandOver(c.bytes)) << c.what;
  // Without its zero, the path is the whole data.
  EXPECT_EQ(DecodeHandOver(std::string("\x01\0\0\0\x04\0\0\0a\0b\0", 12)), "ab");
}

}  // namespace
}  // namespace htonal
