// What the desktop lyric window and the scrolling list share: a borderless,
// always-on-top tool window without a taskbar entry, rounded, horizontally
// centred at the remembered top, moved only vertically within the screen, and
// the mouse wheel that shifts the lyric offset.
#pragma once

#include <QRegion>
#include <QWidget>

#include "shell/app_context.h"
#include "lyricwin/lyric_window_geometry.h"

namespace htonal {

class FloatingLyricWindow : public QWidget, public LyricView {
 public:
  FloatingLyricWindow(AppContext& app, int32_t mode, lyricwin::Size size);

  int32_t Mode() const { return mode_; }
  // Ends a drag as a release of the left button would.
  virtual void EndDrag() { dragging_ = false; }
  bool Dragging() const { return dragging_; }
  // The top is kept in the settings for the next window.
  void RememberTop();
  void KeepOnTop();
  QRegion RoundedRegion() const;

 protected:
  AppContext& app() { return app_; }
  // Dragging: the window follows the cursor vertically, centred, above the bottom gap.
  void BeginDrag(QPoint globalPos);
  void DragTo(QPoint globalPos);
  void wheelEvent(QWheelEvent* event) override;

 private:
  AppContext& app_;
  int32_t mode_;
  bool dragging_ = false;
  int grabY_ = 0;
  lyricwin::WheelNotches notches_;
};

QColor Colour(lyricwin::Rgb c);
// The screen the lyric windows are placed on.
QRect LyricScreenGeometry();

}  // namespace htonal
