// Two real htonal processes: a second start hands its song to the first one,
// which plays it; the first closes cleanly on SIGTERM with exit code 0.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "test_support.h"

// Handed to posix_spawn, so the shell starts with this process's environment, to which env adds
// the variables below.
extern char** environ;

namespace htonal {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class Htonal {
 public:
  Htonal(const fs::path& home, const std::vector<std::string>& args) {
    // Everything points into the one home folder: working directory, runtime directory (where the
    // socket appears), temporary and config folders. Audio goes to a WAV file the test can
    // measure, and Qt runs offscreen. exec makes the spawned pid the program itself.
    std::string cmd = "cd '" + home.string() + "' && exec env XDG_RUNTIME_DIR='" + home.string() + "' TMPDIR='" +
                      home.string() + "' XDG_CONFIG_HOME='" + home.string() + "' HTONAL_AUDIO_SINK='wav:" +
                      (home / "heard.wav").string() + "' QT_QPA_PLATFORM=offscreen " HTONAL_BINARY;
    for (const std::string& a : args) cmd += " '" + a + "'";
    // Output from every instance is appended to one log in the home folder.
    cmd += " >>'" + (home / "log.txt").string() + "' 2>&1";
    const char* argv[] = {"/bin/sh", "-c", cmd.c_str(), nullptr};
    posix_spawn(&pid_, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ);
  }
  ~Htonal() {
    if (pid_ > 0) {
      // A process that was never waited for is killed and reaped, so no instance outlives a failed
      // test.
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  // The exit code, or -1 when it has not ended within the time.
  int Wait(std::chrono::milliseconds limit) {
    for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
      int status = 0;
      // WNOHANG polls without blocking; the loop sleeps 20 ms between polls until the limit.
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        // Marks the process as reaped, so the destructor does not signal a pid that may have been
        // reused.
        pid_ = -1;
        // A death by signal is reported as 128 plus the signal number, as shells do, so it never
        // equals 0.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(20ms);
    }
    return -1;
  }
  void Terminate() { kill(pid_, SIGTERM); }

 private:
  pid_t pid_ = -1;
};

bool WaitFor(const std::function<bool()>& ready, std::chrono::milliseconds limit) {
  for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
    if (ready()) return true;
    std::this_thread::sleep_for(20ms);
  }
  // One last check after the deadline, so a condition met during the final sleep still counts.
  return ready();
}

std::uintmax_t SizeOf(const fs::path& p) {
  std::error_code ec;
  auto n = fs::file_size(p, ec);
  // A missing file reads as 0, so polling can begin before the first instance writes the file.
  return ec ? 0 : n;
}

TEST(HtonalProcess, SecondStartPlaysItsSongInTheFirst) {
  test::TempDir home;
  std::string song = home.Write("song one.wav", test::SineWav(5000, {440, 440}));
  home.Write("notes.txt", "not a song");
  Htonal first(home.path(), {});
  // The first instance listens on this socket in XDG_RUNTIME_DIR, which the constructor set to
  // home.
  const fs::path socket = home.path() / ("hTonal-" + std::to_string(getuid()));
  ASSERT_TRUE(WaitFor([&] { return fs::exists(socket); }, 20s)) << "the first instance never listened";

  Htonal ignored(home.path(), {(home.path() / "notes.txt").string()});
  // A start with a file that is not audio still hands over and exits with 0; the pause then gives
  // the first instance time to act before the check that nothing was played.
  EXPECT_EQ(ignored.Wait(20s), 0);
  std::this_thread::sleep_for(500ms);
  EXPECT_FALSE(fs::exists(home.path() / "heard.wav")) << "a text file was played";

  Htonal second(home.path(), {song});
  EXPECT_EQ(second.Wait(20s), 0);
  // The first instance opens the song and plays it in real time: what it plays grows.
  ASSERT_TRUE(WaitFor([&] { return SizeOf(home.path() / "heard.wav") > 44100; }, 10s));
  std::uintmax_t before = SizeOf(home.path() / "heard.wav");
  std::this_thread::sleep_for(400ms);
  // The file keeps growing after the first check, so playback is still running.
  EXPECT_GT(SizeOf(home.path() / "heard.wav"), before);

  first.Terminate();
  EXPECT_EQ(first.Wait(20s), 0);
}

}  // namespace
}  // namespace htonal
