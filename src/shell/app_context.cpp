/*
 * Carries the context's start-up and shutdown order and the rules for opening, closing and
 * switching the lyric window. Every window call goes through the attached LyricWindows and does
 * nothing while none is attached. Showing needs an attached set of windows, the main window's
 * switch on and a loaded lyric.
 */
#include "shell/app_context.h"

#include <utility>

namespace htonal {

// The player is built from the device, the relay view, this context as its hooks, the lyric and
// the playlist, so all of these must be declared before it.
AppContext::AppContext(AppPaths appPaths, std::unique_ptr<MciDevice> audioDevice)
    : paths(std::move(appPaths)), device(std::move(audioDevice)), player(*device, view, *this, lyrics, playlist) {}

void AppContext::LoadState(SettingsEnvironment& environment) {
  LoadSettings(settings, paths, environment);
  playlist.LoadHistoryText(settings.historyAudioList);
}

void AppContext::Shutdown() {
  // Closing the song sends "Close AudioMCI"; the thumb stays where it is.
  if (player.state.open) player.CloseSong(true);
  CloseLyricWindow();
  // The history is read from the playlist just before saving, so the saved settings hold the list
  // as it is at close.
  settings.historyAudioList = playlist.HistoryText();
  SaveSettings(settings, paths);
}

void AppContext::ChangeLyricMode(int32_t mode) {
  // Asking for the current mode, or for one outside kModeTooltip..kModeDesktopDouble, changes
  // nothing and leaves the window open.
  if (mode == LyricMode() || mode < kModeTooltip || mode > kModeDesktopDouble) return;
  CloseLyricWindow();
  settings.showLyricWindowFlag = static_cast<int16_t>(mode);
  lyrics.clock.shownLine = 0;  // the new window lays its texts out afresh
  OpenLyricWindow();
}

void AppContext::SetLyricWindowShown(bool shown) {
  // Set before opening, because OpenLyricWindow checks this flag.
  lyricWindowShown = shown;
  if (shown) {
    lyrics.clock.shownLine = 0;
    OpenLyricWindow();
  } else {
    CloseLyricWindow();
  }
}

void AppContext::CloseLyricWindow() {
  if (lyricWindows) lyricWindows->Close();
}

LyricDisplaySettings AppContext::LyricDisplay() { return {LyricMode(), lyricWindowShown, player.state.lengthMs}; }

LyricView* AppContext::CurrentLyricView() { return lyricWindows ? lyricWindows->View(LyricMode()) : nullptr; }

void AppContext::OpenLyricWindow() {
  if (lyricWindows && lyricWindowShown && lyrics.document.loaded) lyricWindows->Show(LyricMode());
}

void AppContext::HideLyricWindow() {
  if (lyricWindows) lyricWindows->Hide();
}

}  // namespace htonal
