// The player's 100-ms tick: the position query through the device interface,
// the bar mapping, the time text and the lyric update, on a 500-line lyric.
#include <benchmark/benchmark.h>

#include <string>

#include "lyrics/lyric_builder.h"
#include "lyrics/lyric_compiler.h"
#include "playback/player.h"

namespace htonal {
namespace {

constexpr int32_t kLengthMs = 250000;

// Answers like the real device: the length, and a position that advances.
class ClockDevice : public MciDevice {
 public:
  // Every position query moves the clock 100 ms and wraps at kLengthMs, so after 249900 the next
  // answer is 0; length queries get kLengthMs and any other command gets an empty reply.
  MciReply SendString(std::string_view command) override {
    if (command == "Status AudioMCI Position") {
      position_ = (position_ + 100) % kLengthMs;
      return {0, std::to_string(position_)};
    }
    if (command == "Status AudioMCI Length") return {0, std::to_string(kLengthMs)};
    return {};
  }

 private:
  // Starts at 0, so the first position reply is 100.
  int32_t position_ = 0;
};

// One object serves as the player's view, its hooks and the lyric view, so it is handed to Player
// twice; its callbacks do no work beyond keeping values alive.
class QuietWindows : public PlayerView, public PlayerHooks, public LyricView {
 public:
  void SetPlayButtonText(std::string_view) override {}
  void MoveThumb(int32_t bar) override { benchmark::DoNotOptimize(bar); }
  void SetTimeText(std::string_view text) override { benchmark::DoNotOptimize(text.data()); }
  void SetSongName(std::string_view) override {}
  void Repaint() override {}
  void StartPositionTimer() override {}
  void StopPositionTimer() override {}
  void ShowVolume(int32_t) override {}
  void ShowMute(bool) override {}
  void ShowRange(int32_t, int32_t) override {}
  void HideDownloadStrips() override {}
  void FillPlaylist(int32_t) override {}
  void ScrollPlaylist(int32_t) override {}
  void RepaintPlaylist() override {}
  int32_t PlaylistTopRow() override { return 0; }
  LyricDisplaySettings LyricDisplay() override { return {kModeDesktopDouble, true, 0}; }
  LyricView* CurrentLyricView() override { return this; }
  void OpenLyricWindow() override {}
  void HideLyricWindow() override {}
  std::string LyricSearchFolder() override { return ""; }
  int16_t FileNameOrder() override { return 0; }
  bool IsConnected() override { return false; }
  void StartSongLyricFetch(const std::string&, int32_t, int16_t) override {}
  void ForgetPendingRating() override {}
  void ShowLyricFrame(const LyricFrame& frame) override { benchmark::DoNotOptimize(frame.fillPx); }
};

// Builds 500 timed lines, one every 490 ms, each with the same GBK text bytes followed by "~" and
// " la la"; the seconds field is squeezed into 10..59 and the hundredths into 10..99, so both
// always take two digits, e.g. i = 3 gives ms = 1470 and the tag "[0:11.57]".
std::string FiveHundredLines() {
  std::string text;
  for (int i = 0; i < 500; ++i) {
    int ms = i * 490;
    text += "[" + std::to_string(ms / 60000) + ":" + std::to_string(10 + ms / 1000 % 60 % 50) + "." +
            std::to_string(10 + ms % 1000 / 10 % 90) + "]\xCE\xD2\xB0\xAE~\xC4\xE3 la la\r\n";
  }
  return text;
}

// The player state is set to open and playing by hand, with the same length the device reports, so
// each timed Tick sees a playing song.
void BM_PlayerTick(benchmark::State& state) {
  ClockDevice device;
  QuietWindows windows;
  LyricState lyrics;
  Playlist playlist;
  Player player(device, windows, windows, lyrics, playlist);
  // The document is built for kLengthMs, matching the device's length reply.
  BuildLyricDocument(lyrics.document, CompileLyrics(FiveHundredLines()), kLengthMs, 1);
  player.state.open = true;
  player.state.playState = kStatePlaying;
  player.state.lengthMs = kLengthMs;
  for (auto _ : state) player.Tick();
}
BENCHMARK(BM_PlayerTick)->Unit(benchmark::kNanosecond);

}  // namespace
}  // namespace htonal
