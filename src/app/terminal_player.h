// htonal-term: the player in a terminal. It plays its files as a list on the
// real audio device, shows the song, the time and the current lyric line
// filling in colour, and takes keys:
//   space pause/resume    n next    b previous    Left/Right seek -/+5 s
//   Up/Down volume        m mute    Ctrl+Left/Right lyric offset -/+0.2 s
//   [ / ] lyric 0.50 s earlier/later    0 restore the offset    q quit
// On a terminal the status is redrawn in place; otherwise every change is
// printed as a line, and keys may come from a pipe.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "lyrics/lyric_document.h"
#include "platform/mci.h"
#include "playback/player.h"
#include "playback/playlist.h"

namespace htonal {

class TerminalPlayer : public PlayerView, public PlayerHooks, public LyricView {
 public:
  TerminalPlayer(MciDevice& device, std::ostream& out, bool terminal);

  // Plays the files (GBK paths) until the list ends or "q"; reads keys from inputFd.
  int Run(const std::vector<std::string>& files, int inputFd);
  // One key (or escape sequence); false for quit.
  bool HandleKey(std::string_view key);

  // PlayerView
  void SetPlayButtonText(std::string_view text) override;
  void MoveThumb(int32_t) override {}
  void SetTimeText(std::string_view text) override;
  void SetSongName(std::string_view name) override;
  void Repaint() override {}
  void StartPositionTimer() override {}
  void StopPositionTimer() override {}
  void ShowVolume(int32_t volume) override;
  void ShowMute(bool muted) override;
  void ShowRange(int32_t, int32_t) override {}
  void HideDownloadStrips() override {}
  void FillPlaylist(int32_t) override {}
  void ScrollPlaylist(int32_t) override {}
  void RepaintPlaylist() override {}
  int32_t PlaylistTopRow() override { return 0; }

  // PlayerHooks
  LyricDisplaySettings LyricDisplay() override { return {kModeDesktopSingle, true, 0}; }
  LyricView* CurrentLyricView() override { return this; }
  void OpenLyricWindow() override {}
  void HideLyricWindow() override;
  std::string LyricSearchFolder() override { return ""; }
  int16_t FileNameOrder() override { return 0; }
  bool IsConnected() override { return false; }
  void StartSongLyricFetch(const std::string&, int32_t, int16_t) override {}
  void ForgetPendingRating() override {}

  // LyricView
  void ShowLyricFrame(const LyricFrame& frame) override;

  Player& player() { return player_; }

 private:
  void Note(const std::string& utf8);  // a status message
  void Draw();
  void ShiftOffset(int32_t deltaMs);
  void SeekBy(int32_t deltaMs);

  std::ostream& out_;
  bool terminal_;
  LyricState lyrics_;
  Playlist playlist_;
  Player player_;
  std::string songName_, timeText_, button_, message_;
  DesktopRow row_;
  int32_t fillPx_ = 0;
  bool drawn_ = false;
};

}  // namespace htonal
