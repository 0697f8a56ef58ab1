// The tooltip lyric (mode 0): a tracking balloon whose stem points at the
// centre of the main window's lyric icon and shows the current line. It hides
// while the main window moves, while something covers the icon, and while
// the main window is hidden or minimised.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>
#include <string_view>

#include "lyrics/lyric_clock.h"

namespace htonal {

class LyricTip : public QWidget, public LyricView {
 public:
  // anchor: the lyric icon; mainMoving tells whether the main window is being moved.
  LyricTip(QWidget* anchor, std::function<bool()> mainMoving);

  // The tick: the current line, or nothing while the main window moves.
  void ShowLyricFrame(const LyricFrame& frame) override;
  // Shows or updates the balloon with a text, hides it with "".
  void SetLyricTooltip(std::string_view gbk);
  void Open(std::string_view currentText);  // from now on shown, at once with this text
  void Close();                             // hidden until opened again
  void Clear() { SetLyricTooltip({}); }     // no text for now (a thumb drag)
  bool IsOpen() const { return open_; }
  QString text() const { return text_; }
  // The screen point the stem points at.
  QPoint AnchorPoint() const;
  bool AnchorCovered() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool MainWindowShown() const;
  void Resize();
  void Place();

  QPointer<QWidget> anchor_;
  std::function<bool()> mainMoving_;
  bool open_ = false;
  QString text_;
  bool stemLeft_ = true;  // the stem is at the balloon's left edge, else its right
  bool stemTop_ = true;   // the stem is at its top, else its bottom
};

}  // namespace htonal
