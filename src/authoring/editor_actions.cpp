/*
 * Carries out the lyric editor's play and apply buttons on the shared AppContext. PlayFromEditor
 * closes the current song and switches off loop and partial play. It then opens the chosen file at
 * the front of the playlist, may seek to just before the caret line's tag, and sends Play to the
 * MCI device. Last, it compiles the edited text into the lyric document, which is the only step
 * ApplyEditorLyric takes after dropping a loaded lyric.
 */
#include "authoring/editor_actions.h"

#include <algorithm>

#include "authoring/editor_tags.h"
#include "lyrics/lyric_builder.h"
#include "lyrics/lyric_compiler.h"
#include "platform/file_system.h"
#include "playback/player_units.h"

namespace htonal {
namespace {

// An empty host callback is skipped instead of throwing bad_function_call.
void Call(const std::function<void()>& f) {
  if (f) f();
}

// Play modes that would move the song elsewhere are switched off, and the
// marks span the whole song again; nothing is resumed.
void PlainPlayModes(AppContext& app, const EditorHost& host) {
  PlayerState& s = app.player.state;
  if (s.mode.loopPlay) {
    s.mode.loopPlay = false;
    if (host.showLoopColour) host.showLoopColour(false);
  }
  if (s.mode.partialPlay) {
    s.mode.partialPlay = false;
    s.startMark = 0;
    s.endMark = kBarUnits;
    app.view.ShowRange(0, kBarUnits);
  }
}

void OpenAtFront(AppContext& app, std::string_view audioPath) {
  app.playlist.AddToFront(audioPath);
  app.player.state.mode.listPlay = false;
  // The entry just added at the front is taken as index 1; current and selected both point at it
  // before the open.
  app.playlist.currentIndex = 1;
  app.playlist.selectedIndex = 1;
  app.view.FillPlaylist(1);
  app.player.OpenSong(audioPath, app.player.songParentWindow, false);
}

// The edited text becomes the current lyric and shows.
void ShowEditedLyric(AppContext& app, const EditorHost& host, std::string_view lyricText) {
  // The song length used here is the one read by the open just before, and resetting the shown
  // line to 0 starts the display over.
  BuildLyricDocument(app.lyrics.document, CompileLyrics(lyricText), app.player.state.lengthMs, 1);
  app.lyrics.clock.shownLine = 0;
  if (!app.lyricWindowShown) {
    app.lyricWindowShown = true;
    Call(host.showLyricIcon);
  }
  app.OpenLyricWindow();
}

}  // namespace

bool IsExistingAudioChoice(std::string_view audioPath) {
  if (audioPath.empty()) return false;
  FileAttributes a = GetFileAttributes(audioPath);
  return a.exists && !a.isFolder;
}

bool CanTagWhilePlaying(const AppContext& app, std::string_view audioPath, std::string_view lyricText) {
  // Paths compare exactly: the file system tells case apart.
  return !audioPath.empty() && audioPath == app.playlist.CurrentPath() &&
         app.player.state.playState == kStatePlaying && !IsBlankText(lyricText);
}

int32_t ReadPlayPosition(AppContext& app) {
  return ReadTenMsReply(app.device->SendString("Status AudioMCI Position").text);
}

void PlayFromEditor(AppContext& app, const EditorHost& host, std::string_view audioPath,
                    std::string_view lyricText, std::optional<std::string_view> currentLine) {
  if (!IsExistingAudioChoice(audioPath)) return;
  // The thumb is kept only when playing from a line of the song that is already current.
  const bool keepThumb = currentLine.has_value() && audioPath == app.playlist.CurrentPath();
  app.player.CloseSong(keepThumb);
  PlainPlayModes(app, host);
  OpenAtFront(app, audioPath);
  if (currentLine) {
    std::optional<int32_t> tag = ReadLineTagTime(*currentLine);
    // One second before the tag, floored at 0: a 2500 ms tag starts at 1500, a 400 ms tag or no
    // readable tag gives 0 and no seek.
    int32_t start = tag ? std::max(*tag - 1000, 0) : 0;
    if (start > 0 && app.player.state.open) app.player.Seek(start);
  }
  app.device->SendString("Play AudioMCI");
  app.player.state.playState = kStatePlaying;
  ShowEditedLyric(app, host, lyricText);
}

void ApplyEditorLyric(AppContext& app, const EditorHost& host, std::string_view lyricText) {
  if (app.player.state.playState == kStateIdle) return;
  if (app.lyrics.document.loaded) {
    app.lyrics.document.loaded = 0;
    app.HideLyricWindow();
  }
  ShowEditedLyric(app, host, lyricText);
}

}  // namespace htonal
