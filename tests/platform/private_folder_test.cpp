/*
 * Tests how the program picks private folders: the user's runtime folder from XDG_RUNTIME_DIR, its
 * own folder under TMPDIR, and the folder that temporary files go to, which prefers the first and
 * falls back to the second. Each test is a table of cases that builds files, folders or links
 * under a fresh test::TempDir, points the environment variable at them through ScopedEnv, and
 * checks the path returned. Where a path is returned, lstat also checks that it is a real
 * directory with mode exactly 0700 and owned by us. Cases that need a folder owned by someone else
 * run only as root.
 */
#include "platform/private_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "shell/app_paths.h"
#include "test_support.h"

namespace htonal {
namespace {

namespace fs = std::filesystem;

// A user id other than ours; it is used only as the target of chown, so only root runs the cases
// that need it.
constexpr uid_t kOtherUser = 65534;
// Giving a file to another user with chown needs root, so cases marked needsOtherUser are skipped
// for any other effective uid.
bool CanActAsOtherUser() { return ::geteuid() == 0; }

// An environment variable set (or unset) for the object's life.
class ScopedEnv {
 public:
  // The old value is copied into a std::string at once, because a later setenv may replace the
  // storage that getenv pointed to; when the variable was unset, old_ stays empty and the
  // destructor unsets it again.
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    Set(value);
  }
  // Restores the earlier state, so each case's setting ends with the loop iteration that made it.
  ~ScopedEnv() { Set(old_); }

 private:
  void Set(const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name_, value->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  // Only the pointer is kept, so the name must outlive the object; every caller here passes a
  // string literal.
  const char* name_;
  std::optional<std::string> old_;
};

// The mode is set after creation, so the umask at creation time does not matter, and a folder that
// already exists gets its mode replaced.
void MakeFolder(const fs::path& p, fs::perms perms) {
  fs::create_directories(p);
  fs::permissions(p, perms);
}

// A case counts as used only when UserRuntimeFolder returns exactly the path in XDG_RUNTIME_DIR;
// otherwise it must return an empty string. A relative value, a missing path, a plain file, a
// folder that the group or everyone may write to, and a folder owned by another user are refused.
// A symbolic link to a private folder of ours is accepted.
TEST(PrivateFolder, TheRuntimeFolderCountsOnlyWhenNobodyElseMayWriteThere) {
  test::TempDir dir;
  const fs::path run = dir.path() / "run";
  struct Case {
    const char* what;
    std::optional<std::string> value;
    std::function<void()> make;
    bool used;
    bool needsOtherUser = false;
  } cases[] = {
      {"unset", std::nullopt, [] {}, false},
      {"relative", "run", [] {}, false},
      {"missing", run.string(), [] {}, false},
      {"a file", run.string(), [&] { std::ofstream(run) << "x"; }, false},
      {"ours, 0700", run.string(), [&] { MakeFolder(run, fs::perms::owner_all); }, true},
      {"ours, 0755", run.string(),
       [&] { MakeFolder(run, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec); },
       true},
      {"group may write", run.string(), [&] { MakeFolder(run, fs::perms::owner_all | fs::perms::group_all); }, false},
      {"shared by all", run.string(), [&] { MakeFolder(run, fs::perms::all | fs::perms::sticky_bit); }, false},
      {"a link to a folder of ours", run.string(),
       [&] {
         MakeFolder(dir.path() / "real", fs::perms::owner_all);
         fs::create_directory_symlink(dir.path() / "real", run);
       },
       true},
      {"another user's", run.string(),
       [&] {
         MakeFolder(run, fs::perms::owner_all);
         ASSERT_EQ(::chown(run.c_str(), kOtherUser, kOtherUser), 0);
       },
       false, true},
  };
  for (const auto& c : cases) {
    if (c.needsOtherUser && !CanActAsOtherUser()) continue;
    std::error_code ec;
    // The error_code overload keeps a missing run folder from throwing. Clearing it first lets
    // every case start from nothing, and remove_all removes a link itself, not the folder it
    // points to.
    fs::remove_all(run, ec);
    c.make();
    // Set after make() and restored when the iteration ends, so no case sees another case's value.
    ScopedEnv env("XDG_RUNTIME_DIR", c.value);
    EXPECT_EQ(UserRuntimeFolder(), c.used ? run.string() : "") << c.what;
  }
}

// The plain name htonal-<uid> is used only when it is missing or is already a private folder of
// ours. Any other thing under that name, a link included, moves the choice to the name with ".1"
// added. When the plain name and ".1" to ".9" are all taken by files, the result is empty.
TEST(PrivateFolder, OurOwnFolderIsMadePrivateAndATakenNameIsLeftAlone) {
  const std::string uid = std::to_string(::geteuid());
  struct Case {
    const char* what;
    std::function<void(const fs::path& first)> make;
    std::string expected;  // the name under the temporary folder
    bool needsOtherUser = false;
  } cases[] = {
      {"missing", [](const fs::path&) {}, "htonal-" + uid},
      {"ours already", [](const fs::path& f) { MakeFolder(f, fs::perms::owner_all); }, "htonal-" + uid},
      {"ours but open to others",
       [](const fs::path& f) { MakeFolder(f, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec); },
       "htonal-" + uid + ".1"},
      {"a link to a folder of ours",
       [](const fs::path& f) {
         MakeFolder(f.parent_path() / "elsewhere", fs::perms::owner_all);
         fs::create_directory_symlink(f.parent_path() / "elsewhere", f);
       },
       "htonal-" + uid + ".1"},
      {"a file", [](const fs::path& f) { std::ofstream(f) << "x"; }, "htonal-" + uid + ".1"},
      {"another user's",
       [](const fs::path& f) {
         MakeFolder(f, fs::perms::owner_all);
         ASSERT_EQ(::chown(f.c_str(), kOtherUser, kOtherUser), 0);
       },
       "htonal-" + uid + ".1", true},
      {"every name taken",
       [&](const fs::path& f) {
         std::ofstream(f) << "x";
         for (int i = 1; i <= 9; ++i) std::ofstream(f.string() + "." + std::to_string(i)) << "x";
       },
       ""},
  };
  for (const auto& c : cases) {
    if (c.needsOtherUser && !CanActAsOtherUser()) continue;
    test::TempDir dir;
    // The trailing slash checks that the path returned is still dir/<name>, with no doubled
    // separator.
    ScopedEnv env("TMPDIR", dir.path().string() + "/");
    const fs::path first = dir.path() / ("htonal-" + uid);
    c.make(first);
    // symlink_status does not follow links, so in the link case the type and permissions recorded
    // are those of the link itself.
    const auto before = fs::symlink_status(first);
    std::string folder = OwnTempFolder();
    EXPECT_EQ(folder, c.expected.empty() ? "" : (dir.path() / c.expected).string()) << c.what;
    if (!folder.empty()) {
      struct stat st {};
      // lstat rather than stat: a link to a directory would fail S_ISDIR here. The 07777 mask
      // keeps the setuid, setgid and sticky bits, so the mode must be exactly 0700.
      ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
      EXPECT_TRUE(S_ISDIR(st.st_mode)) << c.what;
      EXPECT_EQ(st.st_mode & 07777, 0700u) << c.what;
      EXPECT_EQ(st.st_uid, ::geteuid()) << c.what;
    }
    // When another name was chosen, whatever held the first name must be left as it was, neither
    // deleted nor given a new mode.
    if (c.expected != "htonal-" + uid) {
      EXPECT_EQ(fs::symlink_status(first).type(), before.type()) << c.what << ": a taken name is left alone";
      EXPECT_EQ(fs::symlink_status(first).permissions(), before.permissions()) << c.what;
    }
  }
}

TEST(PrivateFolder, OurOwnFolderIsPrivateWhateverTheUmask) {
  test::TempDir dir;
  ScopedEnv env("TMPDIR", dir.path().string());
  // With umask 0277, a folder made with mode 0777 would end up 0500, which the owner cannot write
  // to, so the 0700 checked below shows that the mode is set explicitly. The old umask is restored
  // at once so later tests are not affected.
  mode_t old = ::umask(0277);
  std::string folder = OwnTempFolder();
  ::umask(old);
  struct stat st {};
  ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
}

// PrivateTempFolder uses run/hTonal when the runtime folder is acceptable and that name is missing
// or already a private folder of ours. A runtime folder others may write to, a link there, or a
// folder open to others sends it to TMPDIR/htonal-<uid> instead. Each case then checks that the
// chosen folder has mode 0700.
TEST(PrivateFolder, TemporaryFilesGoToAFolderOfOursInTheRuntimeFolderElseOurOwn) {
  const std::string uid = std::to_string(::geteuid());
  test::TempDir dir;
  const fs::path run = dir.path() / "run";
  const fs::path temp = dir.path() / "tmp";
  MakeFolder(temp, fs::perms::owner_all);
  ScopedEnv tmpdir("TMPDIR", temp.string());
  struct Case {
    const char* what;
    std::optional<std::string> runtime;
    std::function<void()> make;
    fs::path expected;
  } cases[] = {
      {"in the runtime folder", run.string(), [&] { MakeFolder(run, fs::perms::owner_all); }, run / "hTonal"},
      {"made before", run.string(),
       [&] { MakeFolder(run / "hTonal", fs::perms::owner_all); }, run / "hTonal"},
      {"no runtime folder", std::nullopt, [] {}, temp / ("htonal-" + uid)},
      {"a runtime folder others may write to", run.string(),
       [&] { MakeFolder(run, fs::perms::all); }, temp / ("htonal-" + uid)},
      {"the name taken by a link", run.string(),
       [&] {
         MakeFolder(run, fs::perms::owner_all);
         MakeFolder(dir.path() / "elsewhere", fs::perms::owner_all);
         fs::create_directory_symlink(dir.path() / "elsewhere", run / "hTonal");
       },
       temp / ("htonal-" + uid)},
      {"the name taken by a folder open to others", run.string(),
       [&] { MakeFolder(run / "hTonal", fs::perms::owner_all | fs::perms::others_all); },
       temp / ("htonal-" + uid)},
  };
  for (const auto& c : cases) {
    std::error_code ec;
    // Only the run folder is cleared between cases; temp/htonal-<uid> made by the first fallback
    // case stays, so the later fallback cases find it already made.
    fs::remove_all(run, ec);
    c.make();
    ScopedEnv env("XDG_RUNTIME_DIR", c.runtime);
    EXPECT_EQ(PrivateTempFolder(), c.expected.string()) << c.what;
    struct stat st {};
    ASSERT_EQ(::lstat(c.expected.c_str(), &st), 0) << c.what;
    EXPECT_EQ(st.st_mode & 07777, 0700u) << c.what;
  }
  // With a fresh private runtime folder, the program's configured temporary path must be that same
  // folder, given through ProgramPath and ending in a slash.
  fs::remove_all(run);
  MakeFolder(run, fs::perms::owner_all);
  ScopedEnv env("XDG_RUNTIME_DIR", run.string());
  EXPECT_EQ(CurrentAppPaths().tempPath, ProgramPath((run / "hTonal").string()) + "/") << "the program's TempPath";
}

}  // namespace
}  // namespace htonal
