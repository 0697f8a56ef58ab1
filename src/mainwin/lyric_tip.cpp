#include "mainwin/lyric_tip.h"

#include "ui/qt_text.h"

namespace htonal {

LyricTip::LyricTip(QWidget* anchor)
    : QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), anchor_(anchor) {
  setFont(SongFont(14));
  setMargin(3);
  setStyleSheet("QLabel { background: rgb(255,255,225); color: black; border: 1px solid black; }");
  setAttribute(Qt::WA_ShowWithoutActivating);
}

void LyricTip::Place() {
  if (!anchor_) return;
  adjustSize();
  move(anchor_->mapToGlobal(QPoint(0, anchor_->height() + 2)));
}

void LyricTip::ShowLyricFrame(const LyricFrame& frame) {
  if (frame.mode != kModeTooltip) return;
  QString text = Q(frame.currentText);
  if (text == this->text()) return;
  setText(text);
  if (!open_) return;
  Place();
  setVisible(!text.isEmpty());
}

void LyricTip::Open() {
  open_ = true;
  Place();
  setVisible(!text().isEmpty());
}

void LyricTip::Close() {
  open_ = false;
  setText(QString());  // the next song's line replaces it at the next tick
  hide();
}

void LyricTip::Clear() {
  setText(QString());
  hide();
}

void LyricWindowsHost::Show(int32_t mode) {
  if (mode == kModeTooltip) {
    tip_.Open();
  } else {
    tip_.Close();
  }
}

}  // namespace htonal
