/*
 * Checks how settings are loaded from and saved to a registry kept as a file under a per-test
 * configuration home. The fixture builds program paths in a temporary folder and hands
 * `LoadSettings` a fake environment that supplies the screen width and connection state and counts
 * update checks. Tests either write raw values with `Store` or `WriteRegString` and then `Load`,
 * or call `SaveSettings` and read the result back through `Stored`, `StoredNames`, `RunValue` and
 * the autostart entry file. The last two tests watch the file's replacements with inotify, and
 * kill a child process in the middle of saving.
 */
#include "shell/settings.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "platform/gbk_text.h"
#include "platform/registry.h"
#include "shell/two_settings.h"
#include "test_support.h"

namespace htonal {
namespace {

namespace fs = std::filesystem;
using test::G;
using test::TwoSettings;

constexpr RegistryRoot kUser = RegistryRoot::kCurrentUser;
constexpr RegistryRoot kMachine = RegistryRoot::kLocalMachine;

// `LoadSettings` asks this for the screen width that bounds `WFORMTop` and for the connection
// state, and calls `StartUpdateCheck`; tests set the first two fields and read the counter.
class FakeEnvironment : public SettingsEnvironment {
 public:
  int width = 1920;
  bool connected = false;
  int updateChecks = 0;
  int PrimaryScreenWidth() override { return width; }
  bool IsConnected() override { return connected; }
  void StartUpdateCheck() override { ++updateChecks; }
};

// Writes raw text under the settings key without going through `SaveSettings`, so tests can feed
// values that `SaveSettings` would never produce.
void Store(std::string_view name, std::string_view text) {
  WriteRegString(kUser, kSettingsKeyPath, name, text);
}
std::string Stored(std::string_view name) { return ReadRegString(kUser, kSettingsKeyPath, name); }
// Reads the autostart value that tests compare with `ExecutablePath(paths_)`.
std::string RunValue() { return ReadRegString(kMachine, kRunKeyPath, "hTonal"); }

// The value names of the settings key, in the order the file holds them.
std::vector<std::string> StoredNames() {
  // A missing file gives an empty stream and so an empty list; at most 1 MiB is read.
  std::istringstream file(ReadDiskFileBytes(UserRegistryFile(), 1 << 20).value_or(""));
  std::vector<std::string> names;
  bool inKey = false;
  for (std::string line; std::getline(file, line);) {
    // A bracketed header switches sections, and only lines under the hTonal key count; for a line
    // such as `Version=1.0` the name is the text before the first `=`.
    if (line.starts_with("[")) {
      inKey = line == "[Software\\hTonal]";
    } else if (inKey && line.find('=') != std::string::npos) {
      names.push_back(line.substr(0, line.find('=')));
    }
  }
  return names;
}

// Each test has its own configuration folder (not created yet) and program folder.
class SettingsTest : public ::testing::Test {
 protected:
  // The program folder has a non-ASCII name so that paths with such names are exercised; the
  // configuration folder itself is left uncreated.
  void SetUp() override {
    fs::create_directories(dir_.path() / "程序");
    paths_ = MakeAppPaths(ProgramPath((dir_.path() / "程序" / "htonal").string()), "/tmp");
  }
  Settings Load() {
    Settings s;
    LoadSettings(s, paths_, environment_);
    return s;
  }
  // Returns the folder in `ProgramPath` form with a trailing slash, the form that a saved folder
  // setting round-trips unchanged.
  std::string Folder(const std::string& name) {
    fs::create_directories(dir_.path() / name);
    return ProgramPath((dir_.path() / name).string()) + "/";
  }

  test::TempDir dir_;
  // Members are initialised in declaration order: `configHome_` needs `dir_`, and `scopedHome_`
  // needs `configHome_`, so reordering them would read values not yet built.
  fs::path configHome_ = dir_.path() / "config";
  test::ScopedConfigHome scopedHome_{configHome_};
  AppPaths paths_;
  FakeEnvironment environment_;
};

// With no `Version` value the store counts as off: loading resets the stored fields to their
// defaults, and saving creates nothing.
TEST_F(SettingsTest, AFirstRunReadsDefaultsAndWritesNothing) {
  Settings s;
  s.autoRunFlag = 1;  // whatever the menus did, the store is off
  s.historyAudioList = "/a.mp3|";
  s.showLyricWindowFlag = 2;
  s.audioFileInitPath = "/kept";
  s.lyricFileFindPath = "/x";
  s.fileNameContFlag = 1;
  s.autoUpdateFlag = 1;
  s.wFormTop = 40;
  // Connected, yet no update check is expected, because the store is off.
  environment_.connected = true;
  LoadSettings(s, paths_, environment_);
  EXPECT_EQ(s.useRegistryFlag, 0);
  EXPECT_EQ(s.autoRunFlag, 0);
  EXPECT_EQ(s.historyAudioList, "");
  EXPECT_EQ(s.showLyricWindowFlag, 0);
  EXPECT_EQ(s.audioFileInitPath, "/kept") << "not touched when the store is off";
  EXPECT_EQ(s.lyricFileFindPath, "");
  EXPECT_EQ(s.fileNameContFlag, 0);
  EXPECT_EQ(s.autoUpdateFlag, 0);
  EXPECT_EQ(s.wFormTop, -1);
  EXPECT_EQ(environment_.updateChecks, 0);

  s.autoRunFlag = 1;
  s.historyAudioList = "/a.mp3|";
  SaveSettings(s, paths_);
  EXPECT_FALSE(fs::exists(configHome_)) << "no file and no folder may be created";
}

// Zero flags and an empty history are not written; `WFORMTop` is always written, as floating-point
// text such as `-1.0`.
TEST_F(SettingsTest, AStoreWithDefaultsHoldsOnlyTheFourValues) {
  Settings s;
  s.useRegistryFlag = 1;
  s.audioFileInitPath = paths_.appPath;
  s.lyricFileFindPath = paths_.appPath;
  SaveSettings(s, paths_);
  using Names = std::vector<std::string>;
  EXPECT_EQ(StoredNames(), (Names{"Version", "AudioFileInitPath", "LyricFileFindPath", "WFORMTop"}));
  EXPECT_EQ(Stored("Version"), "1.0");
  EXPECT_EQ(Stored("AudioFileInitPath"), paths_.appPath);
  EXPECT_EQ(Stored("LyricFileFindPath"), paths_.appPath);
  EXPECT_EQ(Stored("WFORMTop"), "-1.0");
  // `autoRunFlag` is 0, so no autostart entry is created.
  EXPECT_FALSE(fs::exists(AutostartEntryFile()));
}

TEST_F(SettingsTest, EverySettingSurvivesASaveAndALoad) {
  std::string music = Folder("音乐");
  fs::path songFile = dir_.path() / "音乐" / "歌.mp3";
  dir_.Write("音乐/歌.mp3", "x");
  Settings saved;
  saved.useRegistryFlag = 1;
  saved.autoRunFlag = 1;
  // The history entry names a file that exists, so the filtering on load keeps it.
  saved.historyAudioList = ProgramPath(songFile.string()) + "|";
  saved.showLyricWindowFlag = 3;
  saved.audioFileInitPath = music;
  saved.lyricFileFindPath = Folder("歌词");
  saved.fileNameContFlag = 1;
  saved.autoUpdateFlag = 1;
  saved.wFormTop = 0;
  SaveSettings(saved, paths_);
  using Names = std::vector<std::string>;
  EXPECT_EQ(StoredNames(), (Names{"Version", "HistoryAudioList", "ShowLyricWindowFlag", "AudioFileInitPath",
                                  "LyricFileFindPath", "FileNameContFlag", "AutoUpdateFlag", "WFORMTop"}))
      << "written in this order";
  EXPECT_EQ(Stored("ShowLyricWindowFlag"), "3");
  EXPECT_EQ(Stored("FileNameContFlag"), "1");
  // A top of 0 is written as `0.0`, not left out like the zero flags.
  EXPECT_EQ(Stored("WFORMTop"), "0.0");
  EXPECT_EQ(RunValue(), ExecutablePath(paths_));

  Settings loaded = Load();
  EXPECT_EQ(loaded.useRegistryFlag, 1);
  EXPECT_EQ(loaded.autoRunFlag, 1);
  EXPECT_EQ(loaded.historyAudioList, saved.historyAudioList);
  EXPECT_EQ(loaded.showLyricWindowFlag, 3);
  EXPECT_EQ(loaded.audioFileInitPath, saved.audioFileInitPath);
  EXPECT_EQ(loaded.lyricFileFindPath, saved.lyricFileFindPath);
  EXPECT_EQ(loaded.fileNameContFlag, 1);
  EXPECT_EQ(loaded.autoUpdateFlag, 1);
  EXPECT_EQ(loaded.wFormTop, 0);
}

// `ShowLyricWindowFlag` accepts 1 to 3 (`4` gives 0), and the other two flags accept only `1`.
// `01`, `1.0`, `2x` and `true` all give 0, while spaces around a digit are tolerated: `" 2 "`
// gives mode 2.
TEST_F(SettingsTest, ModeAndFlagsAcceptOnlyTheirExactTexts) {
  struct Case {
    std::string text;
    int16_t mode;
    int16_t flag;
  } cases[] = {
      {"1", 1, 1},  {"2", 2, 0},  {"3", 3, 0},   {"4", 0, 0},  {"2x", 0, 0}, {"01", 0, 0},
      {"1.0", 0, 0}, {"-1", 0, 0}, {" 2 ", 2, 0}, {"1x", 0, 0}, {"", 0, 0},   {"true", 0, 0},
  };
  Store("Version", "1.0");
  for (const auto& c : cases) {
    Store("ShowLyricWindowFlag", c.text);
    Store("FileNameContFlag", c.text);
    Store("AutoUpdateFlag", c.text);
    Settings s = Load();
    EXPECT_EQ(s.showLyricWindowFlag, c.mode) << c.text;
    EXPECT_EQ(s.fileNameContFlag, c.flag) << c.text;
    EXPECT_EQ(s.autoUpdateFlag, c.flag) << c.text;
  }
}

// The fractional part is dropped (`312.7` gives 312, `0.9` gives 0); negative values give -1
// (`-0.5` gives -1). A value above the screen width gives -1, so `1500.0` is kept only on a
// 1920-wide screen, and one equal to the width (1024 on 1024) is kept. Empty or overflowing text
// gives -1.
TEST_F(SettingsTest, TheLyricWindowTopIsKeptWithinTheScreenWidth) {
  struct Case {
    std::string text;
    int width;
    int32_t top;
  } cases[] = {
      {"312.0", 1024, 312}, {"312.7", 1024, 312}, {"-1.0", 1024, -1},  {"", 1024, -1},
      {"1025", 1024, -1},   {"1024.0", 1024, 1024}, {"1500.0", 1024, -1}, {"1500.0", 1920, 1500},
      {"0.0", 1024, 0},     {"0.9", 1024, 0},     {"-0.5", 1024, -1},  {"99999999999999", 1024, -1},
      {"abc", 1024, 0},  // the numeric value of a text that holds none is 0
  };
  Store("Version", "1.0");
  for (const auto& c : cases) {
    Store("WFORMTop", c.text);
    environment_.width = c.width;
    EXPECT_EQ(Load().wFormTop, c.top) << c.text << " on " << c.width;
  }
}

// A folder with a short path, so that 35 entries fit in one stored value.
class ShortFolder {
 public:
  // `mkdtemp` fills in the template in place; on failure the path stays empty and the tests that
  // use it check for that.
  ShortFolder() {
    char name[] = "/tmp/hT.XXXXXX";
    path_ = ::mkdtemp(name) != nullptr ? name : "";
  }
  // Removal errors are ignored so that the destructor cannot throw.
  ~ShortFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  // Creates an empty file and returns its path even when `fopen` failed.
  std::string File(const std::string& name) const {
    std::string path = path_ + "/" + name;
    FILE* f = std::fopen(path.c_str(), "w");
    if (f != nullptr) std::fclose(f);
    return path;
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

TEST_F(SettingsTest, TheHistoryKeepsAtMostThirtyExistingAudioFiles) {
  ShortFolder music;
  ASSERT_FALSE(music.path().empty());
  std::vector<std::string> songs;
  for (int i = 1; i <= 35; ++i) songs.push_back(music.File(std::to_string(i) + ".mp3"));
  // Index 2 is removed after the list was built, so the stored text names one missing file.
  fs::remove(songs[2]);  // the third was deleted since
  std::string stored;
  for (const std::string& song : songs) stored += song + "|";
  // Guards the premise that 35 short paths fit in one value under 1024 bytes.
  ASSERT_LT(stored.size(), 1024u);
  Store("Version", "1.0");
  Store("HistoryAudioList", stored);

  // The limit of 30 applies after missing files are dropped: the first 31 stored entries minus the
  // removed third give 30.
  std::string expected;
  for (std::size_t i = 0; i < 31; ++i) {
    if (i != 2) expected += songs[i] + "|";
  }
  EXPECT_EQ(Load().historyAudioList, expected);
}

// The extension test ignores case (`b.WMA` is kept) and empty pieces are skipped. A text file, a
// folder named `.mp3`, a relative name and a missing file are each dropped.
TEST_F(SettingsTest, TheHistorySkipsWhatIsNoAudioFile) {
  ShortFolder music;
  std::string a = music.File("a.mp3");
  std::string b = music.File("b.WMA");
  std::string text = music.File("t.txt");
  fs::create_directory(music.path() + "/d.mp3");
  struct Case {
    std::string stored;
    std::string loaded;
  } cases[] = {
      {a + "|" + b + "|", a + "|" + b + "|"},
      {a + "||" + b + "|", a + "|" + b + "|"},
      {a + "|" + text + "|" + music.path() + "/d.mp3|", a + "|"},
      {a + "|" + b, a + "|"},  // the piece after the last bar is no entry
      {"a.mp3|" + a + "|", a + "|"},
      {music.path() + "/missing.mp3|", ""},
  };
  Store("Version", "1.0");
  for (const auto& c : cases) {
    Store("HistoryAudioList", c.stored);
    EXPECT_EQ(Load().historyAudioList, c.loaded) << c.stored;
  }
}

// Only an exact, case-sensitive match between the run value and the executable path turns the flag
// on.
TEST_F(SettingsTest, AutoRunIsOnOnlyForThisVeryProgram) {
  struct Case {
    std::string runValue;
    int16_t flag;
  } cases[] = {
      {ExecutablePath(paths_), 1},
      {"/old/place/htonal", 0},                  // the program was moved
      {ToUpperAscii(ExecutablePath(paths_)), 0},      // Linux paths are case-sensitive
      {"", 0},
  };
  Store("Version", "1.0");
  for (const auto& c : cases) {
    WriteRegString(kMachine, kRunKeyPath, "hTonal", c.runValue);
    EXPECT_EQ(Load().autoRunFlag, c.flag) << c.runValue;
  }
}

// The flag is 0 after loading, so the save removes the entry that points to the old place.
TEST_F(SettingsTest, AMovedProgramDropsItsAutostartEntryAtTheNextClose) {
  Store("Version", "1.0");
  WriteRegString(kMachine, kRunKeyPath, "hTonal", "/old/place/htonal");
  Settings s = Load();
  EXPECT_EQ(s.autoRunFlag, 0);
  SaveSettings(s, paths_);
  EXPECT_FALSE(fs::exists(AutostartEntryFile()));
}

// Each case stores the same text in both folder settings: a missing folder, a file, a relative
// path or empty text each fall back to `appPath`.
TEST_F(SettingsTest, MissingFoldersFallBackToTheProgramFolder) {
  std::string kept = Folder("歌词");
  std::string removed = Folder("gone");
  fs::remove(dir_.path() / "gone");
  std::string file = ProgramPath(dir_.Write("f.mp3", "x"));
  struct Case {
    std::string stored;
    std::string loaded;
  } cases[] = {
      {kept, kept}, {removed, paths_.appPath}, {file, paths_.appPath}, {"relative", paths_.appPath},
      {"", paths_.appPath},
  };
  Store("Version", "1.0");
  for (const auto& c : cases) {
    Store("AudioFileInitPath", c.stored);
    Store("LyricFileFindPath", c.stored);
    Settings s = Load();
    EXPECT_EQ(s.audioFileInitPath, c.loaded) << c.stored;
    EXPECT_EQ(s.lyricFileFindPath, c.loaded) << c.stored;
  }
}

// Saving with the switch off deletes only `Version`; the other values and the run value stay.
TEST_F(SettingsTest, SwitchingTheStoreOffDeletesOnlyTheSwitch) {
  std::string music = Folder("音乐");
  Store("Version", "1.0");
  Store("ShowLyricWindowFlag", "2");
  Store("AudioFileInitPath", music);
  WriteRegString(kMachine, kRunKeyPath, "hTonal", ExecutablePath(paths_));
  Settings s = Load();
  s.useRegistryFlag = 0;
  s.autoRunFlag = 0;
  SaveSettings(s, paths_);
  EXPECT_EQ(Stored("Version"), "");
  EXPECT_EQ(Stored("ShowLyricWindowFlag"), "2");
  EXPECT_EQ(Stored("AudioFileInitPath"), music);
  EXPECT_EQ(RunValue(), ExecutablePath(paths_)) << "the autostart entry stays";

  // The next load sees the store off, and `audioFileInitPath` is empty because `Load` starts from
  // a default-built `Settings` that an off store leaves untouched.
  Settings next = Load();
  EXPECT_EQ(next.useRegistryFlag, 0);
  EXPECT_EQ(next.autoRunFlag, 0);
  EXPECT_EQ(next.showLyricWindowFlag, 0);
  EXPECT_EQ(next.audioFileInitPath, "");
}

// Runs once with `Version` present and once with it empty, so deletion does not depend on the
// switch.
TEST_F(SettingsTest, DeleteSettingsRemovesEverythingWhateverTheSwitch) {
  for (bool storeOn : {true, false}) {
    Store("Version", storeOn ? "1.0" : "");
    Store("HistoryAudioList", "/a.mp3|");
    Store("WFORMTop", "5.0");
    // A value under another key, to show that deletion stays within the hTonal key.
    WriteRegString(kUser, "Software\\Other", "Keep", "1");
    WriteRegString(kMachine, kRunKeyPath, "hTonal", ExecutablePath(paths_));
    DeleteSettings();
    for (const char* name : {"Version", "HistoryAudioList", "WFORMTop"}) EXPECT_EQ(Stored(name), "") << name;
    EXPECT_TRUE(StoredNames().empty());
    EXPECT_FALSE(fs::exists(AutostartEntryFile())) << storeOn;
    EXPECT_EQ(ReadRegString(kUser, "Software\\Other", "Keep"), "1") << "other keys are not ours";
  }
  // Once the other key is gone, the test expects the `hTonal` folder under the configuration home
  // to be gone too.
  DeleteRegKey(kUser, "Software\\Other");
  EXPECT_FALSE(fs::exists(configHome_ / "hTonal"));
}

// All three conditions are needed: the store is on, `AutoUpdateFlag` is `1`, and the environment
// is connected.
TEST_F(SettingsTest, TheUpdateCheckStartsOnlyWhenConnectedAndAsked) {
  struct Case {
    bool storeOn;
    std::string flag;
    bool connected;
    int checks;
  } cases[] = {
      {true, "1", true, 1}, {true, "1", false, 0}, {true, "", true, 0}, {false, "1", true, 0},
  };
  for (const auto& c : cases) {
    Store("Version", c.storeOn ? "1.0" : "");
    Store("AutoUpdateFlag", c.flag);
    environment_.connected = c.connected;
    // The counter is reset so that each case counts only its own load.
    environment_.updateChecks = 0;
    Load();
    EXPECT_EQ(environment_.updateChecks, c.checks) << c.storeOn << c.flag << c.connected;
  }
}

// Counts the times a file is replaced in its folder (a rename onto its name),
// as the kernel reports them.
class ReplacementCounter {
 public:
  explicit ReplacementCounter(const fs::path& file) : name_(file.filename().string()) {
    // Non-blocking, so `Count`'s `read` returns -1 once the queue is empty, which ends its loop.
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // Both halves of a rename: the kernel merges identical events in a row.
    ::inotify_add_watch(fd_, file.parent_path().c_str(), IN_MOVED_FROM | IN_MOVED_TO);
  }
  ~ReplacementCounter() { ::close(fd_); }
  int Count() {
    // Aligned so that the event headers read from the buffer can be cast in place.
    alignas(inotify_event) char buffer[1 << 14];
    for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
      for (char* at = buffer; at < buffer + n;) {
        auto* event = reinterpret_cast<inotify_event*>(at);
        // Only moves onto the watched name count; `count_` accumulates across calls, so a repeated
        // value means no new replacement.
        if ((event->mask & IN_MOVED_TO) != 0 && event->len > 0 && name_ == event->name) ++count_;
        // Each record is a header followed by a padded name of `len` bytes.
        at += sizeof(inotify_event) + event->len;
      }
    }
    return count_;
  }

 private:
  std::string name_;
  int fd_ = -1;
  int count_ = 0;
};

// The counter starts after the first save, so only `b`'s save is seen; saving `b` again must not
// replace the file at all.
TEST_F(SettingsTest, ASaveReplacesTheStoreOnce) {
  auto [a, b] = TwoSettings(Folder("a"), Folder("b"));
  SaveSettings(a, paths_);
  ReplacementCounter counter(UserRegistryFile());
  SaveSettings(b, paths_);
  EXPECT_EQ(counter.Count(), 1);
  Settings loaded = Load();
  EXPECT_EQ(loaded.showLyricWindowFlag, 3);
  EXPECT_EQ(loaded.audioFileInitPath, b.audioFileInitPath);
  EXPECT_EQ(loaded.autoUpdateFlag, 1);
  EXPECT_EQ(loaded.fileNameContFlag, 0);
  EXPECT_EQ(loaded.wFormTop, 200);
  SaveSettings(b, paths_);
  EXPECT_EQ(counter.Count(), 1) << "nothing changed, nothing written";
}

// A child saves one set and then the other as fast as it can and is killed
// at random moments: the store always holds one whole set, and no temporary
// file outlives the next opening of the store.
TEST_F(SettingsTest, ASaveKilledAtAnyMomentLeavesTheOldOrTheNewSettings) {
  // Saving `b` and then `a` records both snapshots and leaves `a` as the current store.
  auto [a, b] = TwoSettings(Folder("a"), Folder("b"));
  SaveSettings(b, paths_);
  const std::vector<std::string> storedB = test::StoredSettingsValues();
  SaveSettings(a, paths_);
  const std::vector<std::string> storedA = test::StoredSettingsValues();
  // A fixed seed makes the kill delays repeat from run to run.
  std::mt19937 random(2024);
  int changes = 0;
  std::vector<std::string> last = storedA;
  for (int round = 0; round < 50; ++round) {
    // The child writes one byte before it starts saving, so the parent's timer starts only once
    // the child is running.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::alarm(30);  // never outlives a broken parent for long
      ::close(ready[0]);
      (void)!::write(ready[1], "r", 1);
      // Starting at `round` varies which set the child saves first from round to round.
      for (unsigned i = round;; ++i) SaveSettings(i % 2 == 0 ? b : a, paths_);
    }
    ::close(ready[1]);
    char byte;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    // A delay of 0 to 19999 µs lands the kill at a different point in the save loop each round.
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // The child never exits by itself, so anything but death by a signal means it failed early.
    ASSERT_TRUE(WIFSIGNALED(status));
    std::vector<std::string> now = test::StoredSettingsValues();
    // Snapshots taken after each kill must equal one of the two whole sets.
    ASSERT_TRUE(now == storedA || now == storedB) << "round " << round << ": a mixture";
    // Counting the rounds that changed the store shows that the kills really interrupted saves.
    if (now != last) ++changes;
    last = now;
  }
  EXPECT_GT(changes, 0) << "the kills landed while the child was saving";
  // The last round's `StoredSettingsValues` has already opened the store, so leftover temporary
  // files must be gone by now.
  for (const auto& entry : fs::directory_iterator(fs::path(UserRegistryFile()).parent_path())) {
    EXPECT_EQ(entry.path().filename().string().find(".tmp."), std::string::npos) << entry.path();
  }
}

}  // namespace
}  // namespace htonal
