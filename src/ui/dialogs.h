// The file and folder dialogs of the main window and the tool windows. Each
// disables its owner (and an extra window, when given) while it is open.
#pragma once

#include <QWidget>

#include <string>
#include <string_view>
#include <vector>

namespace htonal {

// The open-audio dialog "选择音频文件": the audio filters with "音频文件"
// preselected, starting in audioFileInitPath, which becomes the chosen
// files' folder. Several files (at most 20) or one; empty when cancelled.
std::vector<std::string> ChooseAudioFilesDialog(QWidget* owner, std::string& audioFileInitPath, bool multi);

enum class LyricPickPurpose { kAssociate, kImport };
// The lyric file dialog ("关联歌词文件" / "导入歌词"), starting in the lyric
// search folder, with "确定(&D)" on its accept button; "" when cancelled.
std::string PickLyricFile(QWidget* owner, LyricPickPurpose purpose, std::string_view lyricFileFindPath);

// The folder dialog titled with the prompt, the initial folder selected and
// the selected folder's path shown as it changes; the initial folder when cancelled.
std::string BrowseForFolder(QWidget* owner, QWidget* extra, std::string_view prompt, std::string_view initialFolder);

// The filter lines of the open-audio dialog, in order.
QStringList AudioFilters();

}  // namespace htonal
