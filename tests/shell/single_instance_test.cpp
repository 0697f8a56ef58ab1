// Two real processes: the lock, the hand-over and a lock left by a killed one.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "platform/registry.h"
#include "platform/single_instance.h"
#include "shell/app_paths.h"
#include "shell/child_process.h"
#include "shell/settings.h"
#include "test_support.h"

namespace htonal {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

using test::Slurp;
using test::WaitForText;

// The stand-in program, started with its instance name and more environment
// ("NAME=value"); stdout goes to `out`, stderr to `out` + ".err".
class Probe : public test::ChildProcess {
 public:
  Probe(const std::string& instanceName, const std::vector<std::string>& args, const fs::path& out,
        std::vector<std::string> env = {})
      : ChildProcess(HTONAL_PROBE_BINARY, args, out, WithName(instanceName, std::move(env))) {}

 private:
  static std::vector<std::string> WithName(const std::string& instanceName, std::vector<std::string> env) {
    env.push_back("HTONAL_INSTANCE_NAME=" + instanceName);
    return env;
  }
};

std::string UniqueName() { return "hTonalTest" + std::to_string(::getpid()) + "-" + std::to_string(rand()); }

TEST(SingleInstance, SecondStartHandsItsChinesePathToTheFirst) {
  test::TempDir dir;
  std::string song = dir.Write("歌曲 一 乚儈.mp3", "x");
  std::string name = UniqueName();
  Probe first(name, {}, dir.path() / "first.out");
  ASSERT_TRUE(WaitForText(dir.path() / "first.out", "first\n"));
  Probe second(name, {"\"" + song + "\""}, dir.path() / "second.out");
  EXPECT_EQ(second.Wait(10s), 0);
  EXPECT_EQ(Slurp(dir.path() / "second.out"), "handed over\n");
  EXPECT_EQ(first.Wait(10s), 0);
  EXPECT_EQ(Slurp(dir.path() / "first.out"), "first\nreceived " + song + "\n");
}

// Characters that GBK lacks (Hangul, an emoji) reach the first instance as
// the program names such files: each as its four-byte sequence, so the file
// can be opened there.
TEST(SingleInstance, ANameBeyondGbkArrivesWithItsFourByteSequences) {
  test::TempDir dir;
  std::string song = dir.Write("노래 😀.wav", "x");
  const std::string expected =
      ProgramPath(dir.path().string()) + "/\x82\x38\xDD\x35\x82\x39\xFC\x33 \x94\x39\xFC\x36.wav";
  std::string name = UniqueName();
  Probe first(name, {}, dir.path() / "first.out", {"HTONAL_PROBE_GBK=1"});
  ASSERT_TRUE(WaitForText(dir.path() / "first.out", "first\n"));
  Probe second(name, {song}, dir.path() / "second.out");
  EXPECT_EQ(second.Wait(10s), 0);
  EXPECT_EQ(Slurp(dir.path() / "second.out"), "handed over\n");
  EXPECT_EQ(first.Wait(10s), 0);
  EXPECT_EQ(Slurp(dir.path() / "first.out"), "first\nreceived " + expected + "\n");
}

TEST(SingleInstance, ASecondStartWithoutAnAudioFileChangesNothing) {
  test::TempDir dir;
  std::string name = UniqueName();
  Probe first(name, {}, dir.path() / "first.out");
  ASSERT_TRUE(WaitForText(dir.path() / "first.out", "first\n"));
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {dir.Write("a.txt", "x")}, {"/UNREG"}}) {
    Probe second(name, args, dir.path() / "second.out");
    EXPECT_EQ(second.Wait(10s), 0);
    EXPECT_EQ(Slurp(dir.path() / "second.out"), "");
    EXPECT_EQ(Slurp(dir.path() / "second.out.err"), "") << "it ends quietly";
  }
  first.Kill();
  EXPECT_EQ(Slurp(dir.path() / "first.out"), "first\n");
}

TEST(SingleInstance, UnregisterRemovesTheSettingsWithoutAWindow) {
  test::TempDir dir;
  std::string config = (dir.path() / "config").string();
  test::ScopedConfigHome scopedHome(config);
  AppPaths paths = MakeAppPaths("/opt/htonal/htonal", "/tmp");
  Settings on;
  on.useRegistryFlag = 1;
  on.autoRunFlag = 1;
  SaveSettings(on, paths);
  ASSERT_TRUE(std::filesystem::exists(UserRegistryFile()));
  ASSERT_TRUE(std::filesystem::exists(AutostartEntryFile()));
  Probe unreg(UniqueName(), {"/Unreg"}, dir.path() / "unreg.out");
  EXPECT_EQ(unreg.Wait(10s), 0);
  EXPECT_EQ(Slurp(dir.path() / "unreg.out"), "settings deleted\n");
  EXPECT_FALSE(std::filesystem::exists(config + "/hTonal/registry"));
  EXPECT_FALSE(std::filesystem::exists(config + "/autostart/hTonal.desktop"));
}

TEST(SingleInstance, ALockLeftByAKilledInstanceDoesNotBlock) {
  test::TempDir dir;
  std::string name = UniqueName();
  {
    Probe killed(name, {}, dir.path() / "killed.out");
    ASSERT_TRUE(WaitForText(dir.path() / "killed.out", "first\n"));
    killed.Kill();
  }
  Probe next(name, {}, dir.path() / "next.out");
  EXPECT_TRUE(WaitForText(dir.path() / "next.out", "first\n"));
  std::string song = dir.Write("b.wav", "x");
  Probe second(name, {song}, dir.path() / "second.out");
  EXPECT_EQ(second.Wait(10s), 0);
  EXPECT_EQ(next.Wait(10s), 0);
  EXPECT_EQ(Slurp(dir.path() / "next.out"), "first\nreceived " + song + "\n");
}

// ---- Where the lock and the socket live, and who can reach them

// The folders of one desktop login: its own runtime folder, and the
// temporary folder that every user shares.
struct Login {
  Login(const fs::path& root, const std::string& tag) : runtime(root / ("run-" + tag)), temp(root / "tmp") {
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    fs::create_directories(temp);
    fs::permissions(temp, fs::perms::all | fs::perms::sticky_bit);
  }
  std::vector<std::string> Env(const std::vector<std::string>& more = {}) const {
    std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + runtime.string(), "TMPDIR=" + temp.string()};
    env.insert(env.end(), more.begin(), more.end());
    return env;
  }
  fs::path runtime, temp;
};

std::string Stem(const std::string& name) { return name + "-" + std::to_string(::geteuid()); }

bool IsSocket(const fs::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// A socket file that nobody listens on any more.
void LeaveDeadSocket(const fs::path& p) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", p.c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << p;
  ::close(fd);
}

// Another user, where the test may play one (root can hand files to anyone).
constexpr uid_t kOtherUser = 65534;
bool CanActAsOtherUser() { return ::geteuid() == 0; }

TEST(SingleInstance, TheLockAndTheSocketLiveInTheRuntimeFolderNotInTheSharedOne) {
  test::TempDir dir;
  Login login(dir.path(), "a");
  std::string name = UniqueName();
  Probe first(name, {}, dir.path() / "first.out", login.Env());
  ASSERT_TRUE(WaitForText(dir.path() / "first.out", "first\n"));
  EXPECT_TRUE(IsSocket(login.runtime / Stem(name)));
  EXPECT_TRUE(fs::exists(login.runtime / (Stem(name) + ".lock")));
  EXPECT_TRUE(fs::is_empty(login.temp)) << "nothing of ours in the folder every user shares: "
                                        << fs::directory_iterator(login.temp)->path();
  std::string song = dir.Write("a.mp3", "x");
  Probe second(name, {song}, dir.path() / "second.out", login.Env());
  EXPECT_EQ(second.Wait(10s), 0);
  EXPECT_EQ(first.Wait(10s), 0);
  EXPECT_EQ(Slurp(dir.path() / "first.out"), "first\nreceived " + song + "\n");
}

// Two logins of one user with their own runtime folders are two sessions: a
// start in one hands its file to the instance of that one only.
TEST(SingleInstance, TwoLoginsWithTheirOwnRuntimeFoldersStayApart) {
  test::TempDir dir;
  Login one(dir.path(), "one"), two(dir.path(), "two");
  std::string name = UniqueName();
  Probe firstOne(name, {}, dir.path() / "one.out", one.Env());
  ASSERT_TRUE(WaitForText(dir.path() / "one.out", "first\n"));
  Probe firstTwo(name, {}, dir.path() / "two.out", two.Env());
  ASSERT_TRUE(WaitForText(dir.path() / "two.out", "first\n"));
  std::string song = dir.Write("one.wav", "x");
  Probe second(name, {song}, dir.path() / "second.out", one.Env());
  EXPECT_EQ(second.Wait(10s), 0);
  EXPECT_EQ(firstOne.Wait(10s), 0);
  EXPECT_EQ(Slurp(dir.path() / "one.out"), "first\nreceived " + song + "\n");
  firstTwo.Kill();
  EXPECT_EQ(Slurp(dir.path() / "two.out"), "first\n");
}

// A runtime folder that is missing, not a folder, or not ours alone is not
// used: the lock and the socket go to a 0700 folder of ours, and the hand-over
// works there.
TEST(SingleInstance, UnusableRuntimeFoldersFallBackToAFolderOfOurOwn) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& runtime, const std::string& stem)> make;
    bool needsOtherUser;
  } cases[] = {
      {"missing", [](const fs::path&, const std::string&) {}, false},
      {"a file", [](const fs::path& r, const std::string&) { std::ofstream(r) << "x"; }, false},
      {"shared by all, with another user's lock and socket in it",
       [](const fs::path& r, const std::string& stem) {
         fs::create_directories(r);
         fs::permissions(r, fs::perms::all | fs::perms::sticky_bit);
         std::ofstream(r / (stem + ".lock")) << "garbage";
         LeaveDeadSocket(r / stem);
         if (CanActAsOtherUser()) {
           ASSERT_EQ(::chown((r / (stem + ".lock")).c_str(), kOtherUser, kOtherUser), 0);
           ASSERT_EQ(::chown((r / stem).c_str(), kOtherUser, kOtherUser), 0);
           ASSERT_EQ(::chown(r.c_str(), kOtherUser, kOtherUser), 0);
         }
       },
       false},
      {"another user's",
       [](const fs::path& r, const std::string&) {
         fs::create_directories(r);
         fs::permissions(r, fs::perms::owner_all);
         ASSERT_EQ(::chown(r.c_str(), kOtherUser, kOtherUser), 0);
       },
       true},
      {"ours, but no lock can be made there",
       [](const fs::path& r, const std::string& stem) {
         fs::create_directories(r / (stem + ".lock") / "x");
         fs::permissions(r, fs::perms::owner_all);
       },
       false},
  };
  for (const auto& c : cases) {
    if (c.needsOtherUser && !CanActAsOtherUser()) continue;
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    fs::path temp = dir.path() / "tmp";
    fs::create_directories(temp);
    fs::path runtime = dir.path() / "run";
    std::string name = UniqueName();
    c.make(runtime, Stem(name));
    std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + runtime.string(), "TMPDIR=" + temp.string()};
    Probe first(name, {}, dir.path() / "first.out", env);
    ASSERT_TRUE(WaitForText(dir.path() / "first.out", "first\n"));
    fs::path own = temp / ("htonal-" + std::to_string(::geteuid()));
    EXPECT_TRUE(IsSocket(own / Stem(name)));
    EXPECT_EQ(fs::status(own).permissions(), fs::perms::owner_all);
    std::string song = dir.Write("b.mp3", "x");
    Probe second(name, {song}, dir.path() / "second.out", env);
    EXPECT_EQ(second.Wait(10s), 0);
    EXPECT_EQ(first.Wait(10s), 0);
    EXPECT_EQ(Slurp(dir.path() / "first.out"), "first\nreceived " + song + "\n");
  }
}

std::string HostName() {
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  return host;
}

// A lock file that no live process holds, whatever it says, does not keep the
// program from starting: an empty one after a power cut, garbage, another
// machine's name, or the number of a live process that is not its owner.
TEST(SingleInstance, ALockThatNoLiveProcessHoldsIsTakenOver) {
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const std::string cases[] = {
      "",
      "garbage",
      std::string("\0\0\0\0", 4),
      "999999999\nhtonal\nanother-host\n",
      std::to_string(::getpid()) + "\n" + self + "\n" + HostName() + "\n",
  };
  for (const std::string& lock : cases) {
    SCOPED_TRACE(lock);
    test::TempDir dir;
    Login login(dir.path(), "a");
    std::string name = UniqueName();
    std::ofstream(login.runtime / (Stem(name) + ".lock"), std::ios::binary) << lock;
    Probe first(name, {}, dir.path() / "first.out", login.Env());
    ASSERT_TRUE(WaitForText(dir.path() / "first.out", "first\n"));
    std::string song = dir.Write("c.mp3", "x");
    Probe second(name, {song}, dir.path() / "second.out", login.Env());
    EXPECT_EQ(second.Wait(10s), 0);
    EXPECT_EQ(first.Wait(10s), 0);
    EXPECT_EQ(Slurp(dir.path() / "first.out"), "first\nreceived " + song + "\n");
  }
}

// Several starts at the same moment find a lock left by a power cut: one of
// them becomes the first instance and every other one hands its file to it.
TEST(SingleInstance, StartsRacingOverAStaleLockAgreeOnOneFirstInstance) {
  test::TempDir dir;
  Login login(dir.path(), "a");
  std::string name = UniqueName();
  std::ofstream(login.runtime / (Stem(name) + ".lock")) << "";
  constexpr int kStarts = 4;
  std::vector<std::unique_ptr<Probe>> probes;
  std::vector<std::string> songs;
  for (int i = 0; i < kStarts; ++i) {
    songs.push_back(dir.Write("s" + std::to_string(i) + ".mp3", "x"));
    probes.push_back(std::make_unique<Probe>(name, std::vector<std::string>{songs.back()},
                                             dir.path() / ("p" + std::to_string(i) + ".out"),
                                             login.Env({"HTONAL_PROBE_PATHS=" + std::to_string(kStarts - 1)})));
  }
  int firsts = 0;
  for (int i = 0; i < kStarts; ++i) {
    EXPECT_EQ(probes[i]->Wait(20s), 0) << i;
    std::string out = Slurp(dir.path() / ("p" + std::to_string(i) + ".out"));
    if (out.starts_with("first\n")) {
      ++firsts;
      for (int j = 0; j < kStarts; ++j) {
        if (j == i) continue;
        EXPECT_NE(out.find("received " + songs[j] + "\n"), std::string::npos) << out;
      }
    } else {
      EXPECT_EQ(out, "handed over\n") << i;
    }
  }
  EXPECT_EQ(firsts, 1);
}

// Starts that come while the first instance still builds its window are
// answered at once, and their files reach the window in order once it is up.
TEST(SingleInstance, FilesHandedOverWhileTheWindowIsBuiltArriveInOrder) {
  test::TempDir dir;
  Login login(dir.path(), "a");
  std::string name = UniqueName();
  Probe first(name, {}, dir.path() / "first.out",
              login.Env({"HTONAL_PROBE_WINDOW_MS=3000", "HTONAL_PROBE_PATHS=2"}));
  ASSERT_TRUE(WaitForText(dir.path() / "first.out", "first\n"));
  std::string a = dir.Write("歌一.mp3", "x"), b = dir.Write("歌二.wav", "x");
  for (const std::string& song : {a, b}) {
    Probe second(name, {song}, dir.path() / "second.out", login.Env());
    EXPECT_EQ(second.Wait(10s), 0);
    EXPECT_EQ(Slurp(dir.path() / "second.out"), "handed over\n");
  }
  EXPECT_EQ(first.Wait(20s), 0);
  EXPECT_EQ(Slurp(dir.path() / "first.out"), "first\nreceived " + a + "\nreceived " + b + "\n");
}

// An environment variable set for the object's life.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// The lock is held by a live process that never answers: the second start
// does not lose the file without a word.
TEST(SingleInstance, ASecondStartThatGetsNoAnswerSaysSoAndFails) {
  test::TempDir dir;
  Login login(dir.path(), "a");
  std::string name = UniqueName();
  ScopedEnv runtime("XDG_RUNTIME_DIR", login.runtime.string());
  ScopedEnv temp("TMPDIR", login.temp.string());
  SingleInstance silent(name);
  ASSERT_EQ(silent.TakeLock(), LockResult::kTaken);
  std::string song = dir.Write("歌 三.mp3", "x");
  Probe second(name, {song}, dir.path() / "second.out", login.Env({"HTONAL_PROBE_PATIENCE_MS=1000"}));
  EXPECT_EQ(second.Wait(10s), 1);
  EXPECT_EQ(Slurp(dir.path() / "second.out"), "not handed over\n");
  EXPECT_EQ(Slurp(dir.path() / "second.out.err"),
            "htonal: \"" + song + "\" was not opened: the running hTonal did not take it\n");
}

}  // namespace
}  // namespace htonal
