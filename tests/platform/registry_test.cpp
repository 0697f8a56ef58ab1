/*
 * Tests the emulated registry. User-root values live in one text file under the configuration
 * folder, made of a header line, "[key]" lines, "name=value" lines with % escapes and a closing "#
 * end" line. On the machine root, only the run key's "hTonal" value exists, and it is kept as an
 * autostart desktop entry. Each test gets a fresh configuration folder that does not exist yet, so
 * it can check exactly which files a call creates, keeps or replaces. The tests cover escaping,
 * the 1023-byte limit, deletion, damaged or cut files, saves killed midway, leftover temporaries
 * and the quoting of the entry's Exec line.
 */
#include "platform/registry.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "test_support.h"

namespace htonal {
namespace {

namespace fs = std::filesystem;
using test::G;

constexpr RegistryRoot kUser = RegistryRoot::kCurrentUser;
constexpr RegistryRoot kMachine = RegistryRoot::kLocalMachine;
// Keys are paths with backslashes between their parts, matched below without regard to ASCII case
// or surrounding blanks.
constexpr std::string_view kKey = "Software\\hTonal";

std::string FileText(const std::string& path) {
  // Reads up to 16 MiB (1 << 24 bytes). A missing or unreadable file gives "<missing>", so it
  // never equals real content, including an empty file.
  return ReadDiskFileBytes(path, 1 << 24).value_or("<missing>");
}

// Creates the parent folders and overwrites the file with the exact bytes, embedded zero bytes
// included. This bypasses the registry code, to plant damaged or hand-made files.
void PutFile(const std::string& path, std::string_view bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Every test runs on its own configuration folder, which does not exist yet.
class RegistryTest : public ::testing::Test {
 protected:
  // The store and the autostart entry both sit under configHome_, in separate subfolders.
  std::string StoreFile() const { return (configHome_ / "hTonal" / "registry").string(); }
  std::string EntryFile() const { return (configHome_ / "autostart" / "hTonal.desktop").string(); }

  // Members are initialised in declaration order, and each one uses the one before it, so this
  // order must stay.
  test::TempDir dir_;
  fs::path configHome_ = dir_.path() / "config";
  test::ScopedConfigHome scopedHome_{configHome_};
};

TEST_F(RegistryTest, FilesLiveInTheConfigurationFolder) {
  EXPECT_EQ(UserRegistryFile(), StoreFile());
  EXPECT_EQ(AutostartEntryFile(), EntryFile());
  ::setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored, as XDG says
  std::string home = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
  if (!home.empty() && home[0] == '/') {
    EXPECT_EQ(UserRegistryFile(), home + "/.config/hTonal/registry");
  }
}

// read can differ from text: blanks around a value are trimmed on reading, and a value read stops
// at a zero byte, so "ab\0cd" gives "ab". In the file, '=', '[', ']', '%', CR, LF and a leading
// '#' are escaped as %XX, while backslashes and UTF-8 stay as they are. For "Blanks", only the
// outermost blank on each side becomes %20, which is still enough to keep the blanks from being
// trimmed in the file.
TEST_F(RegistryTest, TextsRoundTripAndStayReadableInTheFile) {
  struct Case {
    std::string name;
    std::string text;
    std::string read;       // what ReadRegString gives back
    std::string fileLine;   // the value's line in the file (UTF-8)
  } cases[] = {
      {"Plain", "1.0", "1.0", "Plain=1.0"},
      {"History", G("/home/用户/音乐/歌.mp3|/b c.wav|"), G("/home/用户/音乐/歌.mp3|/b c.wav|"),
       "History=/home/用户/音乐/歌.mp3|/b c.wav|"},
      {"Marks", "a=b[c]%41", "a=b[c]%41", "Marks=a%3Db%5Bc%5D%2541"},
      {"Lines", "one\r\ntwo\nthree", "one\r\ntwo\nthree", "Lines=one%0D%0Atwo%0Athree"},
      {"Back", "C:\\dir\\", "C:\\dir\\", "Back=C:\\dir\\"},
      {"Blanks", "  padded text  ", "padded text", "Blanks=%20 padded text %20"},
      {"Hash", "#not a comment", "#not a comment", "Hash=%23not a comment"},
      // Second bytes that are "\", "]", "|" and "~" in ASCII.
      {"Trail", G("乗乚亅儈"), G("乗乚亅儈"), "Trail=乗乚亅儈"},
      // Bytes that are no character of the code page keep their value.
      {"Broken", std::string("a\x80" "b\xA2\xA0" "c\xB8"), std::string("a\x80" "b\xA2\xA0" "c\xB8"),
       "Broken=a€b%A2%A0c%B8"},  // code page 936 has 0x80 for the euro sign
      {"Zero", std::string("ab\0cd", 5), "ab", "Zero=ab%00cd"},
      {G("名字 = 值"), G("歌词"), G("歌词"), "名字 %3D 值=歌词"},
  };
  // All values are written before the file is read once. Each expected line must then appear
  // whole, with a newline on both sides.
  for (const auto& c : cases) WriteRegString(kUser, kKey, c.name, c.text);
  std::string file = FileText(StoreFile());
  for (const auto& c : cases) {
    EXPECT_EQ(ReadRegString(kUser, kKey, c.name), c.read) << c.fileLine;
    EXPECT_NE(file.find("\n" + c.fileLine + "\n"), std::string::npos) << c.fileLine << "\n" << file;
  }
  // rfind with position 0 matches only at the start, so this checks that the file begins with the
  // header.
  EXPECT_EQ(file.rfind("# hTonal registry 1\n", 0), 0u);
  EXPECT_NE(file.find("\n[Software\\hTonal]\n"), std::string::npos);
}

// Only exactly "" and "0" delete the value. " 0", "00" and "0.0" are kept, and " 0" reads back as
// "0" because of blank trimming. Each case first stores "before", so a delete can be told apart
// from a value that was never written, and "Keep" shows that its neighbours are untouched.
TEST_F(RegistryTest, EmptyAndZeroDeleteTheValue) {
  struct Case {
    std::string text;
    bool kept;
    std::string read;
  } cases[] = {
      {"", false, ""}, {"0", false, ""}, {" 0", true, "0"}, {"00", true, "00"}, {"0.0", true, "0.0"},
  };
  for (const auto& c : cases) {
    WriteRegString(kUser, kKey, "Keep", "k");
    WriteRegString(kUser, kKey, "Value", "before");
    WriteRegString(kUser, kKey, "Value", c.text);
    EXPECT_EQ(ReadRegString(kUser, kKey, "Value"), c.read) << c.text;
    // A deleted value has no line at all in the file, which is different from a kept value that is
    // empty.
    EXPECT_EQ(FileText(StoreFile()).find("\nValue=") != std::string::npos, c.kept) << c.text;
    EXPECT_EQ(ReadRegString(kUser, kKey, "Keep"), "k");
  }
}

// A hand-made store file with one value of the given text (ASCII).
std::string StoreWith(std::string_view name, std::string_view text) {
  // The text goes in unescaped, so this suits only ASCII text with no character that the store
  // escapes.
  return "# hTonal registry 1\n[Software\\hTonal]\n" + std::string(name) + "=" + std::string(text) +
         "\n# end\n";
}

// Writes keep at most 1023 bytes and never end partway through a character, and here the character
// takes two bytes. 1021 + 2 = 1023 fits whole, while 1022 + 2 = 1024 would split it, so the
// character is dropped whole and 1022 bytes remain. The last case stores 1023 bytes, but the three
// trailing blanks are trimmed on reading, leaving 1020.
TEST_F(RegistryTest, WritesAreCutTo1023BytesOnACharacterBoundary) {
  struct Case {
    std::string text;
    std::string read;
  } cases[] = {
      {std::string(2000, 'a'), std::string(1023, 'a')},
      {std::string(1023, 'b'), std::string(1023, 'b')},
      {std::string(1022, 'c') + G("歌"), std::string(1022, 'c')},  // never half a character
      {std::string(1021, 'd') + G("歌"), std::string(1021, 'd') + G("歌")},
      {std::string(1020, 'e') + "   ", std::string(1020, 'e')},
  };
  for (const auto& c : cases) {
    WriteRegString(kUser, kKey, "Long", c.text);
    EXPECT_EQ(ReadRegString(kUser, kKey, "Long"), c.read) << c.text.size();
  }
}

// These files are planted by hand, past the write limit. Up to 1023 bytes read back whole, and
// from 1024 on the read gives an empty string rather than a cut one.
TEST_F(RegistryTest, ATextThatDoesNotFitTheReadBufferReadsEmpty) {
  struct Case {
    std::size_t size;
    bool readable;
  } cases[] = {{1022, true}, {1023, true}, {1024, false}, {5000, false}};
  for (const auto& c : cases) {
    PutFile(StoreFile(), StoreWith("Big", std::string(c.size, 'x')));
    EXPECT_EQ(ReadRegString(kUser, kKey, "Big"), c.readable ? std::string(c.size, 'x') : "") << c.size;
  }
}

TEST_F(RegistryTest, NamesIgnoreAsciiCaseAndSurroundingBlanks) {
  // Blanks around the key and the name are dropped before matching.
  WriteRegString(kUser, " Software\\hTonal ", " Version ", "1.0");
  EXPECT_EQ(ReadRegString(kUser, "SOFTWARE\\HTONAL", "version"), "1.0");
  // Another spelling of the same key and name replaces the value but keeps the spelling first
  // written, as the file checks below show.
  WriteRegString(kUser, "software\\htonal", "VERSION", "2.0");
  EXPECT_EQ(ReadRegString(kUser, kKey, "Version"), "2.0");
  std::string file = FileText(StoreFile());
  EXPECT_NE(file.find("\n[Software\\hTonal]\nVersion=2.0\n"), std::string::npos) << file;
  EXPECT_EQ(file.find("VERSION"), std::string::npos) << "one value, first spelling kept";
  DeleteRegValue(kUser, "SOFTWARE\\hTonal", "vErSiOn");
  EXPECT_EQ(ReadRegString(kUser, kKey, "Version"), "");
  // Only ASCII letters fold: different characters stay different names.
  WriteRegString(kUser, kKey, G("歌"), "1");
  // Only ASCII letters are folded, so two different CJK names stay separate, and a longer name
  // never matches a shorter one as its prefix.
  EXPECT_EQ(ReadRegString(kUser, kKey, G("词")), "");
  EXPECT_EQ(ReadRegString(kUser, kKey, "Version2"), "");
}

// Deleting a key ignores case and removes all its values. Other keys are untouched, even those
// that share its first part.
TEST_F(RegistryTest, DeletingAKeyRemovesAllItsValues) {
  for (const char* name : {"A", "B", "C"}) WriteRegString(kUser, kKey, name, "v");
  WriteRegString(kUser, "Software\\Other", "A", "other");
  DeleteRegKey(kUser, "SOFTWARE\\HTONAL");
  for (const char* name : {"A", "B", "C"}) EXPECT_EQ(ReadRegString(kUser, kKey, name), "") << name;
  EXPECT_EQ(ReadRegString(kUser, "Software\\Other", "A"), "other");

  // A key with sub-keys stays, as in the registry.
  DeleteRegKey(kUser, "Software");
  EXPECT_EQ(ReadRegString(kUser, "Software\\Other", "A"), "other");

  // The last key gone, nothing of ours is left.
  DeleteRegKey(kUser, "Software\\Other");
  EXPECT_FALSE(fs::exists(configHome_ / "hTonal"));
}

TEST_F(RegistryTest, AKeyOutlivesItsLastValue) {
  WriteRegString(kUser, kKey, "Version", "1.0");
  DeleteRegValue(kUser, kKey, "Version");
  // The "[key]" line stays in the file even when the key has no values left.
  EXPECT_NE(FileText(StoreFile()).find("[Software\\hTonal]"), std::string::npos);
}

// Reads, deletes and writes that delete must not create the configuration folder. That includes
// the machine root's run value written as "0".
TEST_F(RegistryTest, ReadsAndDeletesOfMissingThingsCreateNothing) {
  EXPECT_EQ(ReadRegString(kUser, kKey, "Version"), "");
  EXPECT_EQ(ReadRegString(kMachine, kRunKeyPath, "hTonal"), "");
  DeleteRegValue(kUser, kKey, "Version");
  DeleteRegValue(kMachine, kRunKeyPath, "hTonal");
  DeleteRegKey(kUser, kKey);
  DeleteRegKey(kMachine, kRunKeyPath);
  WriteRegString(kUser, kKey, "Version", "");
  WriteRegString(kUser, kKey, "Version", "0");
  WriteRegString(kMachine, kRunKeyPath, "hTonal", "0");
  EXPECT_FALSE(fs::exists(configHome_));

  // With the store present, deleting a missing value leaves the file untouched.
  WriteRegString(kUser, kKey, "Version", "1.0");
  struct stat before {};
  ASSERT_EQ(::stat(StoreFile().c_str(), &before), 0);
  DeleteRegValue(kUser, kKey, "Missing");
  DeleteRegKey(kUser, "Software\\Missing");
  WriteRegString(kUser, kKey, "Version", "1.0");
  struct stat after {};
  ASSERT_EQ(::stat(StoreFile().c_str(), &after), 0);
  EXPECT_EQ(before.st_ino, after.st_ino) << "rewritten although nothing changed";
}

// A store damaged in places (by a hand edit, a disk error, another editor's
// line ends) gives every line that can still be read; a following save keeps
// them, and keeps the damaged file as it was in "registry.bad".
TEST_F(RegistryTest, ADamagedStoreKeepsEveryReadableLine) {
  using Values = std::map<std::string, std::string>;
  // Lines that can still be read are kept, while a stray or short % escape, bytes that are not
  // UTF-8, a raw control character, a value outside any key, a line without '=' or a last line
  // with no newline are dropped. A broken "[key" line drops the values under it until the next
  // good key line. CR LF line ends are the one case treated as well-formed: no ".bad" copy is kept
  // for them.
  const std::string head = "# hTonal registry 1\n[Software\\hTonal]\n";
  const std::string end = "# end\n";
  struct Case {
    const char* what;
    std::string bytes;
    Values readable;  // under Software\hTonal
    bool keptAsBad = true;
  } cases[] = {
      {"empty (power cut)", "", {}},
      {"zeros", std::string("\0\0\0\0", 4), {}},
      {"not text", std::string("\x89PNG\r\n\x1a\n\xff\xfe garbage", 17), {}},
      {"a stray %", head + "Version=1.0\nBad=50%\nLyricFileFindPath=" + "/歌词/\n" + end,
       {{"Version", "1.0"}, {"LyricFileFindPath", G("/歌词/")}}},
      {"broken escapes", head + "A=1%G0\nVersion=1.0\nB=1%4\nWFORMTop=5.0\n" + end,
       {{"Version", "1.0"}, {"WFORMTop", "5.0"}}},
      {"a line that is not UTF-8", head + "Version=1.0\nX=\xB8\xE8\nWFORMTop=5.0\n" + end,
       {{"Version", "1.0"}, {"WFORMTop", "5.0"}}},
      {"a raw control character", head + "Version=1.0\nX=a\x01" "b\nWFORMTop=5.0\n" + end,
       {{"Version", "1.0"}, {"WFORMTop", "5.0"}}},
      {"CR LF line ends", "# hTonal registry 1\r\n[Software\\hTonal]\r\nVersion=1.0\r\nWFORMTop=5.0\r\n# end\r\n",
       {{"Version", "1.0"}, {"WFORMTop", "5.0"}}, false},
      {"no end marker", head + "Version=1.0\nWFORMTop=5.0\n", {{"Version", "1.0"}, {"WFORMTop", "5.0"}}},
      {"a last line cut short", head + "Version=1.0\nWFORMTop=5", {{"Version", "1.0"}}},
      {"junk after the end", head + "Version=1.0\n" + end + "junk\n", {{"Version", "1.0"}}},
      {"no header", "[Software\\hTonal]\nVersion=1.0\n" + end, {{"Version", "1.0"}}},
      {"another header", "# hTonal registry 2\n[Software\\hTonal]\nVersion=1.0\n" + end, {{"Version", "1.0"}}},
      {"a value outside any key", "# hTonal registry 1\nVersion=1.0\n" + end, {}},
      {"a damaged key line ends its key",
       head + "Version=1.0\n[Software\\Broken\nA=1\n[Software\\hTonal]\nWFORMTop=5.0\n" + end,
       {{"Version", "1.0"}, {"WFORMTop", "5.0"}}},
      {"a line without =", head + "Version 1.0\nWFORMTop=5.0\n" + end, {{"WFORMTop", "5.0"}}},
  };
  const std::string names[] = {"Version", "LyricFileFindPath", "WFORMTop", "Bad", "A", "B", "X"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts without a ".bad" copy, so the check below shows what this case's save did.
    fs::remove(StoreFile() + ".bad");
    PutFile(StoreFile(), c.bytes);
    for (const std::string& name : names) {
      auto it = c.readable.find(name);
      EXPECT_EQ(ReadRegString(kUser, kKey, name), it == c.readable.end() ? "" : it->second) << name;
    }
    // This write forces a save of the damaged store, so the next checks show what the save kept.
    WriteRegString(kUser, kKey, "FileNameContFlag", "1");
    EXPECT_EQ(ReadRegString(kUser, kKey, "FileNameContFlag"), "1");
    for (const auto& [name, text] : c.readable) EXPECT_EQ(ReadRegString(kUser, kKey, name), text) << name;
    // The ".bad" file must hold the planted bytes exactly, or be absent when the store counted as
    // well-formed.
    EXPECT_EQ(FileText(StoreFile() + ".bad"), c.keptAsBad ? c.bytes : "<missing>");
    EXPECT_EQ(ReadRegString(kUser, "Software\\Broken", "A"), "");
  }
}

// The file cut at every byte: each complete line before the cut is kept.
TEST_F(RegistryTest, AStoreCutAnywhereKeepsItsCompleteLines) {
  WriteRegString(kUser, kKey, "Version", "1.0");
  WriteRegString(kUser, kKey, "AudioFileInitPath", G("/home/用户/音乐/"));
  WriteRegString(kUser, kKey, "WFORMTop", "312.0");
  const std::string good = FileText(StoreFile());
  const std::string values[][2] = {
      {"Version", "1.0"}, {"AudioFileInitPath", G("/home/用户/音乐/")}, {"WFORMTop", "312.0"}};
  // A value is read only when the newline ending its line lies inside the cut. If that newline
  // sits at index k, a cut of k leaves the line unfinished and the value reads empty, while a cut
  // of k + 1 makes the value readable.
  for (std::size_t cut = 0; cut < good.size(); ++cut) {
    PutFile(StoreFile(), good.substr(0, cut));
    for (const auto& [name, text] : values) {
      // The +1 starts the search after the newline that begins the line, so the search finds the
      // newline that ends it.
      std::size_t lineEnd = good.find('\n', good.find("\n" + name + "=") + 1);
      EXPECT_EQ(ReadRegString(kUser, kKey, name), lineEnd < cut ? text : "") << name << " cut at " << cut;
    }
  }
  // Hand-edited but well-formed: comments and blank lines are fine, and its
  // replacement keeps no damaged copy.
  fs::remove(StoreFile() + ".bad");
  // Comment lines and blank lines do not make a store damaged, so the save below keeps no ".bad"
  // copy.
  PutFile(StoreFile(), "# hTonal registry 1\n# mine\n\n[Software\\hTonal]\nVersion=1.0\n# end\n");
  EXPECT_EQ(ReadRegString(kUser, kKey, "Version"), "1.0");
  WriteRegString(kUser, kKey, "WFORMTop", "1.0");
  EXPECT_FALSE(fs::exists(StoreFile() + ".bad"));
}

// Changes gathered in a batch reach the file in one replacement, in order.
TEST_F(RegistryTest, ABatchAppliesItsChangesInOrderInOneWrite) {
  WriteRegString(kUser, kKey, "Old", "gone soon");
  WriteRegString(kUser, kKey, "Kept", "k");
  struct stat before {};
  ASSERT_EQ(::stat(StoreFile().c_str(), &before), 0);
  RegistryBatch batch;
  batch.Write(kKey, "Version", "1.0");
  batch.Write(" Software\\hTonal ", " WFORMTop ", "5.0");
  batch.Write(kKey, "Old", "0");  // "0" deletes, as WriteRegString does
  batch.Write(kKey, "Long", std::string(2000, 'x'));
  batch.Write("Software\\Other", "A", "a");
  batch.Delete(kKey, "Missing");
  EXPECT_TRUE(batch.Commit());
  EXPECT_EQ(ReadRegString(kUser, kKey, "Version"), "1.0");
  EXPECT_EQ(ReadRegString(kUser, kKey, "WFORMTop"), "5.0");
  EXPECT_EQ(ReadRegString(kUser, kKey, "Old"), "");
  EXPECT_EQ(ReadRegString(kUser, kKey, "Long"), std::string(1023, 'x'));
  EXPECT_EQ(ReadRegString(kUser, kKey, "Kept"), "k");
  EXPECT_EQ(ReadRegString(kUser, "Software\\Other", "A"), "a");
  std::string file = FileText(StoreFile());
  EXPECT_NE(file.find("\nKept=k\nVersion=1.0\nWFORMTop=5.0\nLong="), std::string::npos) << file;

  // A batch that changes nothing does not touch the file.
  ASSERT_EQ(::stat(StoreFile().c_str(), &before), 0);
  RegistryBatch same;
  same.Write(kKey, "Version", "1.0");
  same.Delete(kKey, "Old");
  EXPECT_TRUE(same.Commit());
  struct stat after {};
  ASSERT_EQ(::stat(StoreFile().c_str(), &after), 0);
  EXPECT_EQ(before.st_ino, after.st_ino);
}

// A save killed after its new file got a name but before the rename leaves a
// temporary behind; opening or writing the store clears those of dead
// processes and leaves everything else alone.
TEST_F(RegistryTest, TemporariesOfKilledSavesAreCleared) {
  const std::string dead = "2147483646";  // beyond any process id
  // Only names of the form registry.tmp.<pid>.<n> or registry.bad.tmp.<pid>.<n>, whose process is
  // not running, count as stale. A running pid, a pid that is not a number, a name with no
  // counter, another prefix and the ".bad" copy itself must all stay.
  const std::string stale[] = {"registry.tmp." + dead + ".0", "registry.tmp." + dead + ".17",
                               "registry.bad.tmp." + dead + ".3"};
  const std::string others[] = {"registry.tmp.1.0",  // a live process's save in progress
                                "registry.tmp.x.0", "registry.tmp." + dead, "registry.tmpfile",
                                "other.tmp." + dead + ".0", "registry.bad"};
  const std::function<void()> operations[] = {
      [] { ReadRegString(kUser, kKey, "Version"); },
      [] { WriteRegString(kUser, kKey, "Version", "2.0"); },
  };
  // The files are planted again before each operation, so both a read and a write are shown to
  // clear them.
  for (const auto& operation : operations) {
    WriteRegString(kUser, kKey, "Version", "1.0");
    const fs::path folder = fs::path(StoreFile()).parent_path();
    for (const std::string& name : stale) PutFile((folder / name).string(), "half");
    for (const std::string& name : others) PutFile((folder / name).string(), "other");
    operation();
    for (const std::string& name : stale) EXPECT_FALSE(fs::exists(folder / name)) << name;
    for (const std::string& name : others) EXPECT_TRUE(fs::exists(folder / name)) << name;
  }
}

TEST_F(RegistryTest, AnUnreadableStoreReadsEmpty) {
  // A folder at the store's path cannot be read or replaced: reads give an empty string, and the
  // write fails without throwing.
  fs::create_directories(StoreFile());  // a folder where the file should be
  EXPECT_EQ(ReadRegString(kUser, kKey, "Version"), "");
  WriteRegString(kUser, kKey, "Version", "1.0");  // fails silently
  EXPECT_EQ(ReadRegString(kUser, kKey, "Version"), "");
  fs::remove(StoreFile());

  PutFile(StoreFile(), StoreWith("Version", "1.0"));
  fs::permissions(StoreFile(), fs::perms::none);
  // Root can read the file whatever its mode, so the empty read is checked only when access really
  // fails.
  if (::access(StoreFile().c_str(), R_OK) != 0) {  // root reads anything
    EXPECT_EQ(ReadRegString(kUser, kKey, "Version"), "");
  }
}

// A child rewrites the store as fast as it can; it is killed at random moments
// and the store must always hold the settings of one complete save.
TEST_F(RegistryTest, AProcessKilledWhileSavingLeavesACompleteStore) {
  const std::string a(1000, 'a'), b(1000, 'b');
  WriteRegString(kUser, kKey, "Base", "keep");
  // Forty values of 1000 bytes make the file about 40 KB, so a save takes long enough for a kill
  // to land while it is running.
  for (int i = 0; i < 40; ++i) WriteRegString(kUser, kKey, "Fill" + std::to_string(i), std::string(1000, 'f'));
  std::mt19937 random(12345);
  int changed = 0;
  std::string last = ReadRegString(kUser, kKey, "Big");
  for (int round = 0; round < 40; ++round) {
    int ready[2];
    // The child writes one byte once it is running, and the parent waits for it. The random sleep
    // of 0 to 19999 µs therefore starts after the child has begun saving.
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::alarm(30);  // never outlives a broken parent for long
      ::close(ready[0]);
      (void)!::write(ready[1], "r", 1);
      // The child never leaves this loop; SIGKILL or the alarm ends it. Starting from round
      // changes which text comes first in each round, so the stored value can differ from one
      // round to the next.
      for (unsigned i = round;; ++i) WriteRegString(kUser, kKey, "Big", i % 2 == 0 ? a : b);
    }
    ::close(ready[1]);
    char byte;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // The child must have died from the signal, not exited, so each round really interrupted it.
    ASSERT_TRUE(WIFSIGNALED(status));

    ASSERT_EQ(ReadRegString(kUser, kKey, "Base"), "keep") << "round " << round;
    ASSERT_EQ(ReadRegString(kUser, kKey, "Fill39"), std::string(1000, 'f'));
    std::string big = ReadRegString(kUser, kKey, "Big");
    // Only a, b, or empty is allowed, and empty is allowed only while no save has finished yet. A
    // part-written store would break this check or the two checks before it.
    ASSERT_TRUE(big == a || big == b || big.empty()) << big.size();
    // Counts rounds whose stored value differs from the previous one. That proves some kills came
    // after a finished save, not all before the first save ended.
    if (big != last) ++changed;
    last = big;
  }
  // The kills did land while the child was saving, not only before it began.
  EXPECT_GT(changed, 0);
}

// ---- The autostart entry

std::string ExecLine(const std::string& entry) {
  // Returns the whole Exec line without its newline, or the rest of the entry when no newline
  // follows it. A missing Exec line, or one at the very start of the entry, gives an empty string.
  std::size_t at = entry.find("\nExec=");
  return at == std::string::npos ? "" : entry.substr(at + 1, entry.find('\n', at + 1) - at - 1);
}

// A plain path is written unquoted, with '%' doubled. A space, quote, parenthesis or tab makes the
// path quoted, and the tab is written as \t. Inside quotes, '"', '$' and '`' get two backslashes
// in the file and a backslash gets four, because the desktop-entry string escape is applied on top
// of the quoting. Reading back must give the original path, with the run key and value names
// matched without regard to case.
TEST_F(RegistryTest, TheRunValueIsTheAutostartEntry) {
  struct Case {
    std::string path;  // GBK
    std::string exec;  // the Exec line in the file (UTF-8)
  } cases[] = {
      {"/opt/htonal/htonal", "Exec=/opt/htonal/htonal"},
      {"/home/u/my apps/htonal", "Exec=\"/home/u/my apps/htonal\""},
      {G("/home/用户/音乐 播放器/hTonal"), "Exec=\"/home/用户/音乐 播放器/hTonal\""},
      {"/a/\"q\"/$HOME/`x`/h", "Exec=\"/a/\\\\\"q\\\\\"/\\\\$HOME/\\\\`x\\\\`/h\""},
      {"/a/back\\slash/h", "Exec=\"/a/back\\\\\\\\slash/h\""},
      {"/a/100%/h", "Exec=/a/100%%/h"},
      {"/a/it's (new)/h", "Exec=\"/a/it's (new)/h\""},
      {"/a/tab\there/h", "Exec=\"/a/tab\\there/h\""},
  };
  for (const auto& c : cases) {
    WriteRegString(kMachine, kRunKeyPath, "hTonal", c.path);
    std::string entry = FileText(EntryFile());
    EXPECT_EQ(ExecLine(entry), c.exec) << entry;
    EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u) << entry;
    EXPECT_NE(entry.find("\nType=Application\n"), std::string::npos);
    EXPECT_NE(entry.find("\nName=hTonal\n"), std::string::npos);
    EXPECT_EQ(ReadRegString(kMachine, kRunKeyPath, "hTonal"), c.path) << c.exec;
    EXPECT_EQ(ReadRegString(kMachine, "software\\microsoft\\windows\\currentversion\\run", "HTONAL"), c.path);
  }
  // The machine's run value is kept only in the entry file, never in the user's store.
  EXPECT_FALSE(fs::exists(StoreFile())) << "the machine's value is not in the user's store";

  DeleteRegValue(kMachine, kRunKeyPath, "hTonal");
  EXPECT_FALSE(fs::exists(EntryFile()));
  EXPECT_EQ(ReadRegString(kMachine, kRunKeyPath, "hTonal"), "");

  // Writing an empty text removes the entry, just as deleting the value does.
  WriteRegString(kMachine, kRunKeyPath, "hTonal", "/opt/htonal/htonal");
  WriteRegString(kMachine, kRunKeyPath, "hTonal", "");
  EXPECT_FALSE(fs::exists(EntryFile()));
}

// On the machine root, only the run key's "hTonal" value exists. Other names or keys are neither
// stored nor read, and deleting the run key leaves the entry in place.
TEST_F(RegistryTest, OtherMachineValuesDoNotExist) {
  WriteRegString(kMachine, kRunKeyPath, "Other", "/opt/x");
  WriteRegString(kMachine, "SOFTWARE\\hTonal", "hTonal", "/opt/x");
  EXPECT_FALSE(fs::exists(configHome_));
  WriteRegString(kMachine, kRunKeyPath, "hTonal", "/opt/x");
  EXPECT_EQ(ReadRegString(kMachine, kRunKeyPath, "Other"), "");
  DeleteRegValue(kMachine, kRunKeyPath, "Other");
  DeleteRegKey(kMachine, kRunKeyPath);
  EXPECT_EQ(ReadRegString(kMachine, kRunKeyPath, "hTonal"), "/opt/x");
}

// Blanks around '=', CR LF line ends and a single backslash before '$' are accepted. An unclosed
// quote, an extra argument, an empty Exec, a line outside the [Desktop Entry] group, a hidden or
// disabled entry, a line longer than the read allows and non-text bytes all read as empty.
TEST_F(RegistryTest, HandWrittenAutostartEntries) {
  struct Case {
    std::string file;
    std::string read;
  } cases[] = {
      {"[Desktop Entry]\nType=Application\nExec=/usr/bin/htonal\n", "/usr/bin/htonal"},
      {"[Desktop Entry]\r\nExec = \"/a b/htonal\"  \r\n", "/a b/htonal"},
      {"[Desktop Entry]\nExec=\"/a/\\$x\"\n", "/a/$x"},  // a single backslash, as people write it
      {"[Desktop Entry]\nExec=\"/a b/htonal\n", ""},     // no closing quote
      {"[Desktop Entry]\nExec=/usr/bin/htonal %U\n", ""},
      {"[Desktop Entry]\nExec=\n", ""},
      {"[Other]\nExec=/usr/bin/htonal\n", ""},
      {"Exec=/usr/bin/htonal\n", ""},
      {"[Desktop Entry]\nExec=/usr/bin/htonal\nHidden=true\n", ""},
      {"[Desktop Entry]\nExec=/usr/bin/htonal\nX-GNOME-Autostart-enabled=false\n", ""},
      {"[Desktop Entry]\nExec=" + std::string(1100, 'x') + "\n", ""},
      {std::string("\x7f" "ELF\0\0\x01garbage", 14), ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    PutFile(EntryFile(), c.file);
    EXPECT_EQ(ReadRegString(kMachine, kRunKeyPath, "hTonal"), c.read) << c.file;
  }
  fs::remove(EntryFile());
  // A folder where the entry file should be reads as empty rather than failing.
  fs::create_directories(EntryFile());  // a folder of that name
  EXPECT_EQ(ReadRegString(kMachine, kRunKeyPath, "hTonal"), "");
}

}  // namespace
}  // namespace htonal
