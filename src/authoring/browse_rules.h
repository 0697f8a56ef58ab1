// The browse window's path label: what it shows first, when its buttons may
// act, and how a chosen folder changes it. Paths are GBK with "/" folders.
#pragma once

#include <string>
#include <string_view>

namespace htonal {

// The lyric file's name without folder; "" when the lyric did not come from
// a file (no path, or no such file).
std::string InitialBrowseLabel(std::string_view lyricPath);

// "选择路径" acts only on a label naming an .lrc file.
bool CanChooseBrowseFolder(std::string_view label);
// The label's folder part ("" for a bare file name), the dialog's initial folder.
std::string BrowseLabelFolder(std::string_view label);
// The label after the folder dialog returned `folder` (its initial folder when cancelled).
std::string BrowseLabelInFolder(std::string_view label, std::string_view folder);

// "保存" acts only on a label with a folder, naming an .lrc file.
bool CanSaveBrowseLabel(std::string_view label);
// The text as it is saved: its first 32768 bytes, no character split.
std::string BrowseSavedText(std::string_view text);

}  // namespace htonal
