// Recording stand-ins for the device, the window and the rest of the program,
// so the player's logic can be checked command by command.
#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "playback/player.h"

namespace htonal::test {

// Logs every command string and answers from the replies map by exact text, returning a default
// reply for any command not listed.
class RecordingDevice : public MciDevice {
 public:
  MciReply SendString(std::string_view command) override {
    commands.emplace_back(command);
    auto it = replies.find(std::string(command));
    return it != replies.end() ? it->second : MciReply{};
  }
  // Hands back the commands sent so far and empties the log, so each check sees only the commands
  // of the step under test.
  std::vector<std::string> Take() { return std::exchange(commands, {}); }
  std::vector<std::string> commands;
  // The length query answers 183040 by default, so every opened song is 183040 ms (3:03) long
  // unless a test overrides the entry.
  std::map<std::string, MciReply> replies = {{"Status AudioMCI Length", {0, "183040"}}};
};

// Keeps the last value each view call passed in; the -1 starting values show that a call never
// happened.
class RecordingView : public PlayerView {
 public:
  void SetPlayButtonText(std::string_view t) override { button = t; }
  void MoveThumb(int32_t bar) override { thumb = bar; }
  void SetTimeText(std::string_view t) override { timeText = t; }
  void SetSongName(std::string_view n) override { songName = n; }
  void Repaint() override { ++repaints; }
  void StartPositionTimer() override { timer = true; }
  void StopPositionTimer() override { timer = false; }
  void ShowVolume(int32_t v) override { volume = v; }
  void ShowMute(bool m) override { muted = m; }
  void ShowRange(int32_t s, int32_t e) override { range = {s, e}; }
  void HideDownloadStrips() override {}
  void FillPlaylist(int32_t select) override { filledSelecting = select; }
  void ScrollPlaylist(int32_t top) override { topRow = top; }
  void RepaintPlaylist() override {}
  // A row still unset at -1 reads as 0.
  int32_t PlaylistTopRow() override { return std::max(topRow, 0); }

  std::string button, timeText, songName;
  int32_t thumb = -1, volume = -1, repaints = 0, filledSelecting = -1, topRow = -1;
  bool timer = false, muted = false;
  std::pair<int32_t, int32_t> range{-1, -1};
};

class RecordingHooks : public PlayerHooks {
 public:
  // Fixed display settings; CurrentLyricView returns null, so the player runs without a lyric
  // view.
  LyricDisplaySettings LyricDisplay() override { return {kModeDesktopSingle, true, 0}; }
  LyricView* CurrentLyricView() override { return nullptr; }
  void OpenLyricWindow() override { ++windowOpens; }
  void HideLyricWindow() override { ++windowHides; }
  std::string LyricSearchFolder() override { return searchFolder; }
  int16_t FileNameOrder() override { return order; }
  bool IsConnected() override { return connected; }
  // Each fetch is recorded as key|length|counter, for example "Title - Artist - 183|183040|1", so
  // a test can compare one string.
  void StartSongLyricFetch(const std::string& key, int32_t length, int16_t counter) override {
    fetches.push_back(key + "|" + std::to_string(length) + "|" + std::to_string(counter));
  }
  void ForgetPendingRating() override { ++ratingsForgotten; }

  std::string searchFolder;
  int16_t order = 0;
  // Off by default, so opening a song without a lyric file starts no online fetch unless a test
  // switches it on.
  bool connected = false;
  int windowOpens = 0, windowHides = 0, ratingsForgotten = 0;
  std::vector<std::string> fetches;
};

}  // namespace htonal::test
