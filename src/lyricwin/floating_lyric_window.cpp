#include "lyricwin/floating_lyric_window.h"

#include <QGuiApplication>
#include <QPainterPath>
#include <QScreen>
#include <QWheelEvent>

#include "lyrics/lyric_offset.h"
#include "ui/skin_icons.h"

namespace htonal {

using namespace lyricwin;

QColor Colour(Rgb c) { return QColor(c.r, c.g, c.b); }

QRect LyricScreenGeometry() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

FloatingLyricWindow::FloatingLyricWindow(AppContext& app, int32_t mode, Size size)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), app_(app), mode_(mode) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  setWindowIcon(AppIcon());
  setFixedSize(size.w, size.h);
  const QRect screen = LyricScreenGeometry();
  const int32_t top = InitialTop(app_.settings.wFormTop, size.h, screen.height());
  app_.settings.wFormTop = top;
  move(screen.left() + CentredLeft(size.w, screen.width()), screen.top() + top);
}

QRegion FloatingLyricWindow::RoundedRegion() const {
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()), kCornerEllipse / 2.0, kCornerEllipse / 2.0);
  return QRegion(path.toFillPolygon().toPolygon());
}

void FloatingLyricWindow::RememberTop() { app_.settings.wFormTop = y() - LyricScreenGeometry().top(); }

void FloatingLyricWindow::KeepOnTop() {
  // The flag was never taken away; raising puts the window above the main
  // window again after that one left the topmost band.
  if (isVisible()) raise();
}

void FloatingLyricWindow::BeginDrag(QPoint globalPos) {
  dragging_ = true;
  grabY_ = globalPos.y() - y();
}

void FloatingLyricWindow::DragTo(QPoint globalPos) {
  if (!dragging_) return;
  const QRect screen = LyricScreenGeometry();
  const int32_t top = DraggedTop(globalPos.y() - grabY_ - screen.top(), height(), screen.height());
  move(screen.left() + CentredLeft(width(), screen.width()), screen.top() + top);
}

namespace {

// X11 turns the wheel into a horizontal one while Alt is held; Alt does not
// change the step, so that wheel counts as the vertical one.
int32_t VerticalDelta(const QWheelEvent& event) {
  const QPoint delta = event.angleDelta();
  if (delta.y() == 0 && (event.modifiers() & Qt::AltModifier)) return delta.x();
  return delta.y();
}

// The fine step wants the wheel's key state (Ctrl, Shift, mouse buttons) to
// be Ctrl alone; Alt is not part of that state.
bool CtrlAlone(const QWheelEvent& event) {
  const Qt::KeyboardModifiers keys = event.modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
  return keys == Qt::ControlModifier && event.buttons() == Qt::NoButton;
}

}  // namespace

void FloatingLyricWindow::wheelEvent(QWheelEvent* event) {
  event->accept();
  const int32_t notches = notches_.Add(VerticalDelta(*event));
  const bool ctrlAlone = CtrlAlone(*event);
  for (int32_t i = 0; i < std::abs(notches); ++i) {
    ShiftLyricOffset(app_.lyrics.document, WheelOffsetStep(notches, ctrlAlone));
  }
}

}  // namespace htonal
