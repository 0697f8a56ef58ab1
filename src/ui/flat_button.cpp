/*
 * A QLabel that acts as a button. Enter, leave, press and release move look_ between flat, raised
 * and sunken, and SetLook repaints only on a change. paintEvent draws the label and then, unless
 * flat, a one-pixel bevel. The action runs when the left button is released inside the label.
 */
#include "ui/flat_button.h"

#include <QMouseEvent>
#include <QPainter>

namespace htonal {

FlatButton::FlatButton(const QString& caption, QWidget* parent, std::function<void()> action)
    : QLabel(caption, parent), action_(std::move(action)) {
  setAlignment(Qt::AlignCenter);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(19, 141, 172));
  pal.setColor(QPalette::WindowText, Qt::white);
  setPalette(pal);
  setTextFormat(Qt::PlainText);
}

void FlatButton::SetLook(Look look) {
  // Repeated events with the same look cause no repaint.
  if (look_ == look) return;
  look_ = look;
  update();
}

void FlatButton::enterEvent(QEnterEvent*) { SetLook(Look::kRaised); }

void FlatButton::leaveEvent(QEvent*) { SetLook(Look::kFlat); }

void FlatButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) SetLook(Look::kSunken);
}

void FlatButton::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // Qt's implicit mouse grab delivers the release here even when the pointer has left; outside,
  // the look goes flat and nothing runs.
  const bool over = rect().contains(event->position().toPoint());
  SetLook(over ? Look::kRaised : Look::kFlat);
  if (over && action_) action_();
}

void FlatButton::paintEvent(QPaintEvent* event) {
  QLabel::paintEvent(event);
  if (look_ == Look::kFlat) return;
  const QColor light = look_ == Look::kRaised ? Qt::white : Qt::black;
  const QColor dark = look_ == Look::kRaised ? Qt::black : Qt::white;
  QPainter p(this);
  // The last pixel column and row, so the frame lies inside the widget.
  const int r = width() - 1, b = height() - 1;
  p.setPen(light);
  p.drawLine(0, 0, r, 0);
  p.drawLine(0, 0, 0, b);
  p.setPen(dark);
  p.drawLine(0, b, r, b);
  p.drawLine(r, 0, r, b);
}

}  // namespace htonal
