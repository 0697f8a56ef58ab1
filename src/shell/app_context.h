// The process-wide state of the running program and its wiring: the settings,
// the paths, the lyric, the playlist, the audio device and the player. The
// windows get this context by reference and change its state directly. No
// toolkit in here: the windows attach themselves through small interfaces.
#pragma once

#include <memory>
#include <string>

#include "lyrics/lyric_clock.h"
#include "lyricspace/accounts.h"
#include "lyricspace/network_date.h"
#include "lyricspace/space_config.h"
#include "platform/mci.h"
#include "playback/player.h"
#include "playback/playlist.h"
#include "shell/app_paths.h"
#include "shell/settings.h"
#include "shell/update_check.h"

namespace htonal {

// The lyric windows as the rest of the program sees them: the tooltip, the
// scrolling list and the desktop lyric.
class LyricWindows {
 public:
  virtual ~LyricWindows() = default;
  virtual LyricView* View(int32_t mode) = 0;  // nullptr for a mode without a window
  // Opens the window of the mode for the loaded lyric unless one exists.
  virtual void Show(int32_t mode) = 0;
  // Before a song closes or another lyric loads: a drag ends, the window's
  // top is remembered, the window goes.
  virtual void Hide() = 0;
  // Before a mode change and when lyrics are switched off: the tooltip
  // empties and the window goes.
  virtual void Close() = 0;
  // The main window left the topmost band: the lyric windows stay above.
  virtual void KeepOnTop() = 0;
};

// The background fetch of an open song's lyric from the lyric space. The
// main window attaches the one that runs it; without one nothing is fetched.
class SongLyricFetch {
 public:
  virtual ~SongLyricFetch() = default;
  virtual void Start(const std::string& songKey, int32_t lengthMs, int16_t openCounter) = 0;
};

// A PlayerView that forwards to the main window once it exists: the player is
// built before its window, and outlives it during shutdown.
class PlayerViewRelay : public PlayerView {
 public:
  PlayerView* target = nullptr;
  void SetPlayButtonText(std::string_view t) override { if (target) target->SetPlayButtonText(t); }
  void MoveThumb(int32_t bar) override { if (target) target->MoveThumb(bar); }
  void SetTimeText(std::string_view t) override { if (target) target->SetTimeText(t); }
  void SetSongName(std::string_view n) override { if (target) target->SetSongName(n); }
  void Repaint() override { if (target) target->Repaint(); }
  void StartPositionTimer() override { if (target) target->StartPositionTimer(); }
  void StopPositionTimer() override { if (target) target->StopPositionTimer(); }
  void ShowVolume(int32_t v) override { if (target) target->ShowVolume(v); }
  void ShowMute(bool m) override { if (target) target->ShowMute(m); }
  void ShowRange(int32_t s, int32_t e) override { if (target) target->ShowRange(s, e); }
  void HideDownloadStrips() override { if (target) target->HideDownloadStrips(); }
  void FillPlaylist(int32_t select) override { if (target) target->FillPlaylist(select); }
  void ScrollPlaylist(int32_t top) override { if (target) target->ScrollPlaylist(top); }
  void RepaintPlaylist() override { if (target) target->RepaintPlaylist(); }
  int32_t PlaylistTopRow() override { return target ? target->PlaylistTopRow() : 0; }
};

class AppContext : public PlayerHooks {
 public:
  AppContext(AppPaths appPaths, std::unique_ptr<MciDevice> audioDevice);
  AppContext(const AppContext&) = delete;
  AppContext& operator=(const AppContext&) = delete;

  AppPaths paths;
  Settings settings;
  LyricState lyrics;
  Playlist playlist;
  PlayerViewRelay view;
  LyricWindows* lyricWindows = nullptr;
  SongLyricFetch* songLyricFetch = nullptr;

  // The main window's switches (not stored).
  bool listShown = false;
  bool lyricWindowShown = true;
  bool topmost = false;
  // The lyric space: where it is, the logged-in user and the standard date.
  SpaceConfig spaceConfig = LoadSpaceConfig();
  AccountSession account;
  NetworkDateState networkDate;
  // The update check's busy flag: one check at a time.
  UpdateChecker updateCheck;
  std::string pendingRatingName;  // the lyric-space lyric that may be rated
  // LyricEditorOpenFlag: 1 while the lyric editor exists (at most one does);
  // the modal tool windows disable it while they are open.
  int16_t lyricEditorOpenFlag = 0;

  // Declared after everything it refers to.
  std::unique_ptr<MciDevice> device;
  Player player;

  // The main window's initialisation: settings, then the playlist from the history.
  void LoadState(SettingsEnvironment& environment);
  // The close request: the device, the lyric window, the history, the settings.
  void Shutdown();

  int32_t LyricMode() const { return settings.showLyricWindowFlag; }
  void CloseLyricWindow();
  // Chooses another lyric window mode: closes the current window, shows the new one.
  void ChangeLyricMode(int32_t mode);
  // The main window's lyric switch.
  void SetLyricWindowShown(bool shown);

  // PlayerHooks
  LyricDisplaySettings LyricDisplay() override;
  LyricView* CurrentLyricView() override;
  void OpenLyricWindow() override;
  void HideLyricWindow() override;
  std::string LyricSearchFolder() override { return settings.lyricFileFindPath; }
  int16_t FileNameOrder() override { return settings.fileNameContFlag; }
  bool IsConnected() override { return ConnectionKind(spaceConfig) != 0; }
  void StartSongLyricFetch(const std::string& songKey, int32_t lengthMs, int16_t openCounter) override {
    if (songLyricFetch) songLyricFetch->Start(songKey, lengthMs, openCounter);
  }
  void ForgetPendingRating() override { pendingRatingName.clear(); }
};

}  // namespace htonal
