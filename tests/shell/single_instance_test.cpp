// Two real processes: the lock, the hand-over and a lock left by a killed one.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "platform/registry.h"
#include "shell/app_paths.h"
#include "shell/settings.h"
#include "test_support.h"

extern char** environ;

namespace htonal {
namespace {

using namespace std::chrono_literals;

std::string Slurp(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

class Probe {
 public:
  Probe(const std::string& instanceName, const std::vector<std::string>& args, const std::filesystem::path& out) {
    std::string cmd = "exec env HTONAL_INSTANCE_NAME='" + instanceName + "' " HTONAL_PROBE_BINARY;
    for (const std::string& a : args) cmd += " '" + a + "'";
    cmd += " >'" + out.string() + "' 2>&1";
    const char* argv[] = {"/bin/sh", "-c", cmd.c_str(), nullptr};
    posix_spawn(&pid_, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ);
  }
  // The exit code, or -1 when it did not end in time (it is then killed).
  int Wait(std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        Kill();
        return -1;
      }
      std::this_thread::sleep_for(20ms);
    }
    pid_ = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  void Kill() {
    if (pid_ == 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }
  ~Probe() { Kill(); }

 private:
  pid_t pid_ = 0;
};

bool WaitForText(const std::filesystem::path& file, const std::string& text) {
  for (auto end = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < end;) {
    if (Slurp(file).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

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

}  // namespace
}  // namespace htonal
