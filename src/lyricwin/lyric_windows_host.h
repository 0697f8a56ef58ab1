// The lyric windows as the program sees them: the tooltip of the main window
// (mode 0) and at most one floating window, the scrolling list (mode 1) or
// the desktop lyric (modes 2 and 3), made for the loaded lyric.
#pragma once

#include <QPointer>

#include <memory>

#include "shell/app_context.h"
#include "lyricwin/floating_lyric_window.h"
#include "ui/lyric_tip.h"

namespace htonal {

class LyricWindowsHost : public LyricWindows {
 public:
  LyricWindowsHost(AppContext& app, LyricTip& tip) : app_(app), tip_(tip) {}
  ~LyricWindowsHost() override;

  LyricView* View(int32_t mode) override;
  // OpenLyricWindow: the window of the mode unless one exists; the tooltip
  // shows the current line at once.
  void Show(int32_t mode) override;
  // HideLyricWindow: the tooltip emptied; a drag ended, the top remembered,
  // the window gone.
  void Hide() override;
  // CloseLyricWindow: the tooltip emptied and the window gone.
  void Close() override;
  void KeepOnTop() override;

  LyricTip& tip() { return tip_; }
  FloatingLyricWindow* Window() const { return window_; }

 private:
  void DestroyWindow();

  AppContext& app_;
  LyricTip& tip_;
  FloatingLyricWindow* window_ = nullptr;
  // Windows let go while one of their own events may still be running.
  std::vector<QPointer<FloatingLyricWindow>> retired_;
};

}  // namespace htonal
