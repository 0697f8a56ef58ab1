// The tooltip lyric mode until the lyric windows arrive: the current line in
// a small tip anchored under the main window's lyric icon. The other modes
// have no window yet, so they show nothing.
#pragma once

#include <QLabel>
#include <QPointer>

#include "app/app_context.h"

namespace htonal {

class LyricTip : public QLabel, public LyricView {
 public:
  // anchor: the widget the tip hangs under (the lyric icon).
  explicit LyricTip(QWidget* anchor);
  void ShowLyricFrame(const LyricFrame& frame) override;
  void Open();   // shown from now on, with the last text
  void Close();  // hidden until opened again
  void Clear();  // no text while the thumb is dragged
  bool IsOpen() const { return open_; }

 private:
  void Place();
  QPointer<QWidget> anchor_;
  bool open_ = false;
};

class LyricWindowsHost : public LyricWindows {
 public:
  explicit LyricWindowsHost(QWidget* anchor) : tip_(anchor) {}
  LyricView* View(int32_t mode) override { return mode == kModeTooltip ? &tip_ : nullptr; }
  void Show(int32_t mode) override;
  void Hide() override { tip_.Close(); }
  LyricTip& tip() { return tip_; }

 private:
  LyricTip tip_;
};

}  // namespace htonal
