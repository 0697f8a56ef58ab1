// The two command dispatchers: a menu id in, the change of the program's
// state out. What needs a window (dialogs, closing, the topmost flag, the
// range strip's colour) goes through CommandUi, so the dispatch itself has
// no toolkit in it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shell/app_context.h"

namespace htonal {

class CommandUi {
 public:
  virtual ~CommandUi() = default;
  // The open-audio dialog: several files (multi) or one; empty when cancelled.
  virtual std::vector<std::string> ChooseAudioFiles(bool multi) = 0;
  // The lyric file dialog for an association; "" when cancelled.
  virtual std::string ChooseLyricFile() = 0;
  // The folder dialog; the initial folder when cancelled.
  virtual std::string ChooseFolder(std::string_view prompt, std::string_view initialFolder) = 0;
  virtual void ShowLoopColour(bool loop) = 0;
  virtual void ApplyTopmost(bool on) = 0;
  virtual void CloseMainWindow() = 0;
  // The lyric authoring windows: the editor (unless one is open) and the
  // modal browse window. Without a window (the tests' fakes) nothing opens.
  virtual void OpenLyricEditor() {}
  virtual void OpenLyricBrowser() {}
  // The modal login window of the lyric space.
  virtual void OpenLoginWindow() {}
  // The modal update and help windows.
  virtual void OpenUpdateWindow() {}
  virtual void OpenHelpWindow() {}
  // The lyric space's search window (mode 0 imports into the playing song,
  // 1 downloads for a point), its upload window, and the rating of the lyric
  // imported last.
  virtual void OpenSearchWindow(int16_t /*mode*/) {}
  virtual void OpenUploadWindow() {}
  virtual void RateLyric(bool /*good*/) {}
};

void DispatchMainCommand(AppContext& app, CommandUi& ui, int id);
void DispatchPlaylistCommand(AppContext& app, CommandUi& ui, int id);

// "选择搜索路径(&P)...": the new folder, then the open song's lyric looked up again.
void ChooseSearchFolder(AppContext& app, CommandUi& ui);
// "关联歌词文件(&J)...": a chosen lyric file becomes the open song's lyric.
void AssociateLyricFile(AppContext& app, CommandUi& ui);

}  // namespace htonal
