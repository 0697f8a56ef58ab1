// The player and the terminal player on the real audio device (null output).
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "platform/mci_gstreamer.h"
#include "playback/player.h"
#include "player_fakes.h"
#include "test_support.h"

namespace htonal {
namespace {

// The song is a 1500 ms sine file with a lyric of two timed lines beside it. It plays through the
// null audio device, so the real open, timing and close path runs without sound.
TEST(PlayerOnTheDevice, PlaysASongToItsEndWithTheLyric) {
  test::TempDir dir;
  std::string song = ProgramPath(dir.Write("a.wav", test::SineWav(1500, {440, 660})));
  dir.Write("a.lrc", "[00:00.50]one\r\n[00:01.00]two");
  auto device = CreateAudioDevice("null");
  test::RecordingView view;
  test::RecordingHooks hooks;
  LyricState lyrics;
  Playlist playlist;
  Player player(*device, view, hooks, lyrics, playlist);
  auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(player.OpenSong(song, 0, true));
  EXPECT_EQ(player.state.lengthMs, 1500);
  std::vector<int32_t> bars;
  // Polls every 100 ms, as the position timer would, and gives up after 6 seconds so a song that
  // never finishes fails rather than hangs. Each bar reading is kept to check that the bar never
  // moves backwards.
  while (player.state.playState == kStatePlaying &&
         std::chrono::steady_clock::now() - start < std::chrono::seconds(6)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    player.Tick();
    bars.push_back(player.state.barPosition);
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(player.state.playState, kStateFinished);
  EXPECT_EQ(player.state.barPosition, kBarUnits);
  EXPECT_TRUE(std::is_sorted(bars.begin(), bars.end()));
  EXPECT_GT(seconds, 1.3);  // real time, not faster
  EXPECT_LT(seconds, 4.0);
  EXPECT_EQ(lyrics.clock.currentLine, 3);
  player.CloseSong(false);
  // After closing, the alias no longer exists, so a status query on it is refused with the
  // invalid-device-name error.
  EXPECT_EQ(device->SendString("Status AudioMCI Position").code, kMciErrInvalidDeviceName);
}

TEST(TerminalPlayerBinary, PlaysTheListWithItsLyrics) {
  test::TempDir dir;
  std::string a = dir.Write("a.wav", test::SineWav(800, {440}));
  std::string b = dir.Write("b.wav", test::SineWav(800, {660}));
  dir.Write("a.lrc", "[00:00.10]la la");
  std::string out = (dir.path() / "out").string();
  // Each path is wrapped in single quotes for the shell. The third argument names a file that does
  // not exist, and output and errors go to the same file.
  std::string cmd = "HTONAL_AUDIO_SINK=null " + std::string(HTONAL_TERM_BINARY) + " '" + a + "' '" + b +
                    "' '" + dir.path().string() + "/none.mp3' </dev/null >" + out + " 2>&1";
  int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::ifstream f(out);
  std::stringstream s;
  s << f.rdbuf();
  // The skipped entry is reported before any song plays. b.wav has no lyric file beside it, so
  // only a.wav prints a lyric line.
  EXPECT_EQ(s.str(), "skipped (not a playable file): " + dir.path().string() +
                         "/none.mp3\nsong: a.wav\nlyric: la la\nsong: b.wav\n");
}

}  // namespace
}  // namespace htonal
