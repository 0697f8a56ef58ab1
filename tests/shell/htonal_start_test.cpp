// The real htonal on a console: the starts that show no window (removing the
// settings, handing a file to the running instance) need no display.
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/registry.h"
#include "shell/app_paths.h"
#include "shell/child_process.h"
#include "shell/settings.h"
#include "test_support.h"

namespace htonal {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using test::Slurp;

const std::vector<std::string> kNoDisplay = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};

// One user's folders, all inside the test's own folder, so that no instance
// of the user's real hTonal is ever reached.
struct Home {
  Home() {
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    fs::create_directories(temp);
  }
  std::vector<std::string> Env(const std::vector<std::string>& more = {}) const {
    std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + runtime.string(), "TMPDIR=" + temp.string(),
                                    "XDG_CONFIG_HOME=" + config.string(), "HTONAL_AUDIO_SINK=wav:" + heard.string()};
    env.insert(env.end(), more.begin(), more.end());
    return env;
  }
  test::TempDir dir;
  fs::path runtime = dir.path() / "run", temp = dir.path() / "tmp", config = dir.path() / "config";
  fs::path heard = dir.path() / "heard.wav";
};

std::uintmax_t SizeOf(const fs::path& p) {
  std::error_code ec;
  auto n = fs::file_size(p, ec);
  return ec ? 0 : n;
}

bool WaitFor(const std::function<bool()>& ready, std::chrono::milliseconds limit) {
  for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
    if (ready()) return true;
    std::this_thread::sleep_for(20ms);
  }
  return ready();
}

TEST(HtonalStart, UnregisterRemovesTheSettingsWithoutADisplay) {
  for (const char* word : {"/UNREG", "/unregister"}) {
    SCOPED_TRACE(word);
    Home home;
    {
      test::ScopedConfigHome scopedHome(home.config);
      Settings on;
      on.useRegistryFlag = 1;
      on.autoRunFlag = 1;
      SaveSettings(on, MakeAppPaths("/opt/htonal/htonal", "/tmp"));
      ASSERT_TRUE(fs::exists(UserRegistryFile()));
      ASSERT_TRUE(fs::exists(AutostartEntryFile()));
    }
    test::ChildProcess unreg(HTONAL_BINARY, {word}, home.dir.path() / "unreg.out", home.Env(), kNoDisplay);
    EXPECT_EQ(unreg.Wait(20s), 0);
    EXPECT_FALSE(fs::exists(home.config / "hTonal" / "registry"));
    EXPECT_FALSE(fs::exists(home.config / "autostart" / "hTonal.desktop"));
    EXPECT_EQ(Slurp(home.dir.path() / "unreg.out"), "");
    EXPECT_EQ(Slurp(home.dir.path() / "unreg.out.err"), "");
  }
}

// A start from a console hands its song to the instance on the desktop, which
// plays all of it: a 3 s, 8 kHz mono song whose name GBK cannot write.
TEST(HtonalStart, ASecondStartWithoutADisplayHandsItsSongToTheFirst) {
  Home home;
  const std::string source = home.dir.Write("source.wav", test::SineWav(3000, {440}));
  const fs::path song = home.dir.path() / "노래 😀.wav";
  const std::string resample = "ffmpeg -nostdin -loglevel error -y -i '" + source + "' -ar 8000 '" + song.string() + "'";
  ASSERT_EQ(std::system(resample.c_str()), 0);
  test::ChildProcess first(HTONAL_BINARY, {}, home.dir.path() / "first.out",
                           home.Env({"QT_QPA_PLATFORM=offscreen"}));
  const fs::path socket = home.runtime / ("hTonal-" + std::to_string(::geteuid()));
  ASSERT_TRUE(WaitFor([&] { return fs::exists(socket); }, 20s)) << "the first instance never listened";

  test::ChildProcess second(HTONAL_BINARY, {song.string()}, home.dir.path() / "second.out", home.Env(), kNoDisplay);
  EXPECT_EQ(second.Wait(20s), 0);
  EXPECT_EQ(Slurp(home.dir.path() / "second.out"), "");
  EXPECT_EQ(Slurp(home.dir.path() / "second.out.err"), "");
  // What was heard is in the recording while the instance runs on: the whole
  // song, 8000 stereo frames of 16 bits a second after the 44-byte header.
  constexpr std::uintmax_t kWholeSong = 44 + 3 * 8000 * 2 * 2;
  EXPECT_TRUE(WaitFor([&] { return SizeOf(home.heard) >= kWholeSong; }, 20s)) << SizeOf(home.heard);
  first.Terminate();
  EXPECT_EQ(first.Wait(20s), 0);
}

}  // namespace
}  // namespace htonal
