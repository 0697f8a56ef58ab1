/*
 * Maps menu ids to changes of AppContext. DispatchMainCommand routes id ranges and groups to
 * helpers for play modes, lyric sync, sound, options and lyric-space items, and
 * DispatchPlaylistCommand handles the playlist menu. Anything needing a dialog or window goes
 * through CommandUi. Several commands repeat their item's enabled condition as a guard, so a
 * trigger that arrives anyway does nothing.
 */
#include "mainwin/command_dispatch.h"

#include "lyrics/lyric_builder.h"
#include "lyrics/lyric_compiler.h"
#include "lyrics/lyric_offset.h"
#include "lyrics/lyric_paths.h"
#include "lyrics/lyric_reader.h"
#include "mainwin/menu_model.h"
#include "platform/codepage.h"
#include "playback/playlist_commands.h"

namespace htonal {
namespace {

using namespace menu_id;

// true allows several files; a cancelled dialog gives an empty list and nothing opens.
void OpenFiles(AppContext& app, CommandUi& ui) {
  std::vector<std::string> files = ui.ChooseAudioFiles(true);
  if (!files.empty()) OpenChosenFiles(app.player, files);
}

void ShiftOffset(AppContext& app, int32_t deltaMs) { ShiftLyricOffset(app.lyrics.document, deltaMs); }

void ChooseFileNameOrder(AppContext& app, int16_t order) {
  // Choosing the order already in force returns early, so ReorderKey runs only on a real change.
  if (app.settings.fileNameContFlag == order) return;
  app.settings.fileNameContFlag = order;
  app.player.ReorderKey();
}

// The lyric space's commands, each under the condition its menu item is
// enabled with.
void DispatchLyricSpace(AppContext& app, CommandUi& ui, int id) {
  const bool loggedIn = app.account.loggedIn != 0;
  switch (id) {
    case kConnect:
      // Search mode 0 imports into the playing song and so needs an open song; mode 1 needs only a
      // login.
      if (app.player.state.open) ui.OpenSearchWindow(0);
      break;
    case kDownload:
      if (loggedIn) ui.OpenSearchWindow(1);
      break;
    case kUpload:
      if (loggedIn) ui.OpenUploadWindow();
      break;
    case kRateGood: case kRateBad:
      // Rating needs both a connection and the name of a lyric brought from the lyric space.
      if (app.IsConnected() && !app.pendingRatingName.empty()) ui.RateLyric(id == kRateGood);
      break;
    default: break;
  }
}

void DispatchPlayModes(AppContext& app, CommandUi& ui, int id) {
  Player& player = app.player;
  // The three ifs are exclusive because each compares id with a different constant; each toggles
  // the mode as the player currently holds it.
  if (id == kListPlay) player.SetListPlay(!player.state.mode.listPlay);
  if (id == kLoopPlay) {
    player.SetLoopPlay(!player.state.mode.loopPlay);
    // The colour is read back from the player after the toggle, so the strip shows the state the
    // player actually took.
    ui.ShowLoopColour(player.state.mode.loopPlay);
  }
  if (id == kPartialPlay) player.TogglePartialPlay();
}

void DispatchLyricSync(AppContext& app, CommandUi& ui, int id) {
  LyricDocument& doc = app.lyrics.document;
  switch (id) {
    // Each menu step moves the lyric offset by half a second; the wheel uses 100 ms or 10 ms
    // steps.
    case kEarlier: ShiftOffset(app, -500); break;
    case kLater: ShiftOffset(app, 500); break;
    case kResetOffset: ResetLyricOffset(doc); break;
    case kApplyOffset:
      // Applying an offset needs a loaded lyric and uses the song's length.
      if (doc.loaded) ApplyOffsetToTimes(doc, app.player.state.lengthMs);
      break;
    case kSearchFolder: ChooseSearchFolder(app, ui); break;
    case kAssociate: AssociateLyricFile(app, ui); break;
    default: break;
  }
}

void DispatchSound(AppContext& app, int id) {
  Player& player = app.player;
  switch (id) {
    case kVolumeUp: player.VolumeUp(); break;
    case kVolumeDown: player.VolumeDown(); break;
    case kMute: player.ToggleMute(); break;
    case kStereo: player.SelectChannel(kChannelBoth); break;
    case kLeft: player.SelectChannel(kChannelLeft); break;
    case kRight: player.SelectChannel(kChannelRight); break;
    default: break;
  }
}

void DispatchOptions(AppContext& app, CommandUi& ui, int id) {
  Settings& s = app.settings;
  switch (id) {
    // The flags are stored as 0 or 1 integers, so each toggle maps any non-zero value to 0.
    case kUseRegistry: s.useRegistryFlag = s.useRegistryFlag ? 0 : 1; break;
    case kAutoRun: s.autoRunFlag = s.autoRunFlag ? 0 : 1; break;
    case kTopmost:
      app.topmost = !app.topmost;
      ui.ApplyTopmost(app.topmost);
      // When the main window stops being topmost, the floating lyric window is asked to keep
      // itself on top.
      if (!app.topmost && app.lyricWindows) app.lyricWindows->KeepOnTop();
      break;
    case kArtistFirst: ChooseFileNameOrder(app, 0); break;
    case kTitleFirst: ChooseFileNameOrder(app, 1); break;
    default: break;
  }
}

}  // namespace

void ChooseSearchFolder(AppContext& app, CommandUi& ui) {
  // ChooseFolder returns the initial folder on cancel, so a cancel keeps the path but still runs
  // the lookup below for an open song.
  app.settings.lyricFileFindPath =
      ui.ChooseFolder(Utf8ToGbk("选择歌词文件搜索路径..."), app.settings.lyricFileFindPath);
  Player& player = app.player;
  if (!player.state.open) return;
  // The old lyric is marked unloaded and its window hidden before the lookup, so no window keeps
  // showing the previous lyric while the document is rebuilt.
  if (app.lyrics.document.loaded) {
    app.lyrics.document.loaded = 0;
    app.HideLyricWindow();
  }
  player.state.lyricPath = FindLyricPath(app.playlist.CurrentPath(), app.settings.lyricFileFindPath);
  BuildLyricDocumentFromText(app.lyrics.document, ReadLyricFile(player.state.lyricPath),
                             player.state.lengthMs, 1);
  app.lyrics.clock.shownLine = 0;
  app.OpenLyricWindow();
}

void AssociateLyricFile(AppContext& app, CommandUi& ui) {
  if (!app.player.state.open) return;
  std::string path = ui.ChooseLyricFile();
  if (!path.empty()) app.player.LoadLyricFile(path);
}

void DispatchMainCommand(AppContext& app, CommandUi& ui, int id) {
  // My Music items use consecutive ids and the first one maps to entry 1. For example,
  // kFirstMyMusic gives 1 and kFirstMyMusic + 2 gives 3.
  if (id >= kFirstMyMusic && id <= kLastMyMusic) {
    PlayMyMusicEntry(app.player, id - (kFirstMyMusic - 1));
    return;
  }
  switch (id) {
    case kOpenFile: OpenFiles(app, ui); return;
    case kClearList: ClearPlaylist(app.player); return;
    case kListPlay: case kLoopPlay: case kPartialPlay: DispatchPlayModes(app, ui, id); return;
    case kTipMode: case kListMode: case kSingleMode: case kDoubleMode:
      // Relies on the four mode items having consecutive ids from kTipMode: tooltip 0, list 1,
      // then the two desktop modes 2 and 3.
      app.ChangeLyricMode(id - kTipMode);
      return;
    case kEarlier: case kLater: case kResetOffset: case kApplyOffset: case kSearchFolder: case kAssociate:
      DispatchLyricSync(app, ui, id);
      return;
    case kVolumeUp: case kVolumeDown: case kMute: case kStereo: case kLeft: case kRight:
      DispatchSound(app, id);
      return;
    case kUseRegistry: case kAutoRun: case kTopmost: case kArtistFirst: case kTitleFirst:
      DispatchOptions(app, ui, id);
      return;
    case kBrowseLyric:
      if (app.lyrics.document.loaded) ui.OpenLyricBrowser();
      return;
    case kEditor: ui.OpenLyricEditor(); return;
    case kLogin: ui.OpenLoginWindow(); return;
    case kConnect: case kDownload: case kUpload: case kRateGood: case kRateBad:
      DispatchLyricSpace(app, ui, id);
      return;
    case kUpdate: ui.OpenUpdateWindow(); return;
    case kHelp: ui.OpenHelpWindow(); return;
    case kExit: ui.CloseMainWindow(); return;
    default: return;
  }
}

void DispatchPlaylistCommand(AppContext& app, CommandUi& ui, int id) {
  Player& player = app.player;
  switch (id) {
    case kAdd: {
      std::vector<std::string> files = ui.ChooseAudioFiles(true);
      if (!files.empty()) AddFiles(player, files);
      return;
    }
    case kInsert: {
      // Insertion needs a selected row, counted from 1. The dialog allows one file, and only the
      // first file is used.
      if (app.playlist.selectedIndex < 1) return;
      std::vector<std::string> files = ui.ChooseAudioFiles(false);
      if (!files.empty()) InsertFile(player, files.front());
      return;
    }
    case kMoveUp: MoveSelectedUp(player, app.listShown); return;
    case kMoveDown: MoveSelectedDown(player, app.listShown); return;
    case kDelete: DeleteSelected(player); return;
    default: return;
  }
}

}  // namespace htonal
