// The ways songs reach the playlist and the operations on it that involve
// the player: the open-file dialog's result, dropped files, a path handed
// over on the command line or by a second instance, the "我的音乐" menu, a
// double click on a row, and the list box's context menu.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "playback/player.h"

namespace htonal {

inline constexpr std::size_t kMaxFilesPerDrop = 20;

// An existing file (not a folder) with an audio extension, named by a path
// that CheckPath accepts as it is.
bool IsPlayableFile(std::string_view path);

// The open-file dialog chose these files (one, or several in dialog order).
void OpenChosenFiles(Player& player, const std::vector<std::string>& paths);
// Files dropped on the main window: audio files, or one lyric file for the open song.
void DropFiles(Player& player, const std::vector<std::string>& paths);
// The command line's or a second instance's path: played like one dropped audio file.
void PlayHandedPath(Player& player, std::string_view path);
// "我的音乐" item k: list play off, then entry k.
void PlayMyMusicEntry(Player& player, int32_t k);
// A double click on row i: list play on, then entry i.
void PlayRow(Player& player, int32_t i);

// Context menu: add at the end, insert before the selection, move, delete.
void AddFiles(Player& player, const std::vector<std::string>& paths);
void InsertFile(Player& player, std::string_view path);
// With the list box hidden, the playing entry is moved.
void MoveSelectedUp(Player& player, bool listVisible);
void MoveSelectedDown(Player& player, bool listVisible);
void DeleteSelected(Player& player);
// "清空列表": stop, forget and empty the list.
void ClearPlaylist(Player& player);

}  // namespace htonal
