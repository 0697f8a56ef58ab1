/*
 * Carries out playlist actions that involve the player. Chosen, dropped or handed-over files go to
 * the front of the list and the first one plays. Rows and menu items play one entry. Context-menu
 * edits change the list and refill the list box, and they stop the player when the playing entry
 * leaves the list. After an add or a move, a song that had finished reruns the end-of-song step
 * against the changed list.
 */
#include "playback/playlist_commands.h"

#include "lyrics/lyric_paths.h"
#include "platform/file_system.h"

namespace htonal {
namespace {

// Plays entry 1, which AddToFront has just filled; the open song closes first, and list play turns
// on only when more than one file was added.
void PlayFirstAfterAdding(Player& player, bool listPlay, PlayerView& view) {
  player.CloseSong(false);
  player.state.mode.listPlay = listPlay;
  player.playlist().currentIndex = 1;
  player.playlist().selectedIndex = 1;
  view.FillPlaylist(1);
  player.PlayEntry(1);
}

void RerunEndIfFinished(Player& player) {
  if (player.state.playState == kStateFinished) player.EndOfSongStep();
}

}  // namespace

bool IsPlayableFile(std::string_view path) {
  return IsAudioFile(path) && CheckPath(path, false) == path;
}

void OpenChosenFiles(Player& player, const std::vector<std::string>& paths) {
  if (paths.empty()) return;
  // Adding in reverse leaves the chosen paths in dialog order at the front, the first chosen as
  // entry 1.
  for (auto it = paths.rbegin(); it != paths.rend(); ++it) player.playlist().AddToFront(*it);
  PlayFirstAfterAdding(player, paths.size() > 1, player.view());
}

void DropFiles(Player& player, const std::vector<std::string>& paths) {
  // A single unplayable drop is taken as a lyric file: one with the LRC extension loads into the
  // open song, and anything else is ignored.
  if (paths.size() == 1 && !IsPlayableFile(paths[0])) {
    if (FileExtension(paths[0]) == "LRC" && player.state.open) player.LoadLyricFile(paths[0]);
    return;
  }
  std::size_t taken = 0;
  for (const std::string& path : paths) {
    // At most kMaxFilesPerDrop playable files are taken, and unplayable ones do not count. Each
    // goes to the front in drop order, so the last one taken becomes entry 1 and plays.
    if (taken == kMaxFilesPerDrop) break;
    if (!IsPlayableFile(path)) continue;
    player.playlist().AddToFront(path);
    ++taken;
  }
  if (taken > 0) PlayFirstAfterAdding(player, taken > 1, player.view());
}

void PlayHandedPath(Player& player, std::string_view path) {
  if (!IsPlayableFile(path)) return;
  // The path is already known playable, so DropFiles takes its audio branch and never the lyric
  // one.
  DropFiles(player, {std::string(path)});
}

void PlayMyMusicEntry(Player& player, int32_t k) {
  player.state.mode.listPlay = false;
  player.playlist().currentIndex = k;
  // The current index is set even when entry k is empty, and then nothing plays.
  if (player.playlist().Entry(k).empty()) return;
  player.view().RepaintPlaylist();
  player.PlayEntry(k);
}

void PlayRow(Player& player, int32_t i) {
  player.state.mode.listPlay = true;
  player.playlist().currentIndex = i;
  if (!player.playlist().Entry(i).empty()) player.PlayEntry(i);
}

void AddFiles(Player& player, const std::vector<std::string>& paths) {
  Playlist& list = player.playlist();
  for (const std::string& path : paths) {
    // Adding stops once 30 entries are held; duplicates are skipped by Append.
    if (list.Count() >= Playlist::kCapacity) break;
    if (IsPlayableFile(path)) list.Append(path);
  }
  player.view().FillPlaylist(list.selectedIndex);
  RerunEndIfFinished(player);
}

void InsertFile(Player& player, std::string_view path) {
  Playlist& list = player.playlist();
  // An insert needs a selected row to go before.
  if (list.selectedIndex < 1 || !IsPlayableFile(path)) return;
  bool droppedCurrent = false;
  if (!list.InsertBefore(list.selectedIndex, path, droppedCurrent)) return;
  // The playing entry was pushed off the end, so the player is stopped through StopAndForget.
  if (droppedCurrent) player.StopAndForget();
  player.view().FillPlaylist(list.selectedIndex);
}

namespace {
void MoveSelected(Player& player, bool listVisible, bool up) {
  Playlist& list = player.playlist();
  // With the list hidden, the selection is set to the playing entry so that it is the one that
  // moves.
  if (!listVisible) list.selectedIndex = list.currentIndex;
  bool moved = up ? list.MoveUp(list.selectedIndex) : list.MoveDown(list.selectedIndex);
  if (!moved) return;
  player.view().FillPlaylist(list.selectedIndex);
  RerunEndIfFinished(player);
}
}  // namespace

void MoveSelectedUp(Player& player, bool listVisible) { MoveSelected(player, listVisible, true); }
void MoveSelectedDown(Player& player, bool listVisible) { MoveSelected(player, listVisible, false); }

void DeleteSelected(Player& player) {
  Playlist& list = player.playlist();
  bool removedCurrent = false;
  if (!list.Remove(list.selectedIndex, removedCurrent)) return;
  // The deleted entry was the playing one, so the player stops.
  if (removedCurrent) player.StopAndForget();
  player.view().FillPlaylist(list.selectedIndex);
}

void ClearPlaylist(Player& player) {
  // The player stops before the list empties, while the current index still names its entry.
  player.StopAndForget();
  player.playlist().Clear();
  player.view().FillPlaylist(0);
}

}  // namespace htonal
