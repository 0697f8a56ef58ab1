/*
 * Shared balloon geometry and painting, plus a widget built on them. PlaceBalloon picks the side
 * of the anchor. BalloonPath builds the outline, BalloonSize measures one line, and PaintBalloon
 * draws outline and text. BalloonTip::ShowText resizes only on new text. Follow places the widget,
 * stores place_ and masks it with the same path, so paintEvent draws with the side Follow chose
 * and nothing outside the outline shows.
 */
#include "ui/balloon_tip.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include "ui/qt_text.h"

namespace htonal {
namespace {

const QColor kTipText(0, 128, 128);
const QColor kTipBackground(220, 255, 255);
constexpr int kStemHeight = 10;
constexpr int kPadding = 5;

}  // namespace

BalloonPlace PlaceBalloon(QPoint anchor, QSize size, const QRect& area) {
  BalloonPlace place;
  // Horizontal case, e.g. anchor x 100, width 80, screen right 1919: 101 + 80 = 181 <= 1920, so
  // the stem is left and x is 101. At anchor x 1900: 1981 > 1920, so the stem is right and x is
  // 1820, ending the body at the anchor.
  place.stemLeft = anchor.x() + 1 + size.width() <= area.right() + 1;
  // The same test vertically: the balloon hangs below the anchor when it fits, else it sits above
  // it.
  place.stemTop = anchor.y() + size.height() <= area.bottom() + 1;
  place.topLeft = QPoint(place.stemLeft ? anchor.x() + 1 : anchor.x() - size.width(),
                         place.stemTop ? anchor.y() : anchor.y() - size.height());
  return place;
}

QPainterPath BalloonPath(QSize size, bool stemLeft, bool stemTop) {
  const qreal w = size.width(), h = size.height();
  // Inset by half a pixel so the one-pixel pen falls on pixel centres; the body's height leaves
  // kStemHeight free above or below it for the stem.
  const QRectF body(0.5, stemTop ? kStemHeight + 0.5 : 0.5, w - 1, h - kStemHeight - 1);
  QPainterPath path;
  path.addRoundedRect(body, 5, 5);
  QPolygonF stem;
  // The stem's base lies 2 px inside the body, so the union has no gap at the rounded edge.
  const qreal tipY = stemTop ? 0 : h, baseY = stemTop ? body.top() + 2 : body.bottom() - 2;
  const qreal tipX = stemLeft ? 0 : w;
  // The stem's base spans 8 to 20 px from the side it is on, mirrored for a right stem.
  const qreal near = stemLeft ? 8 : w - 8, far = stemLeft ? 20 : w - 20;
  stem << QPointF(tipX, tipY) << QPointF(near, baseY) << QPointF(far, baseY);
  QPainterPath stemPath;
  stemPath.addPolygon(stem);
  return path.united(stemPath);
}

QSize BalloonSize(const QFontMetrics& metrics, const QString& text) {
  // E.g. a text advance of 100 gives width 100 + 10 + 2 = 112; the height is one line plus padding
  // plus the stem.
  return {metrics.horizontalAdvance(text) + 2 * kPadding + 2, metrics.height() + 2 * kPadding + kStemHeight};
}

void PaintBalloon(QPainter& painter, QSize size, bool stemLeft, bool stemTop, const QString& text) {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(kTipText);
  painter.setBrush(kTipBackground);
  painter.drawPath(BalloonPath(size, stemLeft, stemTop));
  const int bodyTop = stemTop ? kStemHeight : 0;
  // Centred in the body only, excluding the stem's strip.
  painter.drawText(QRect(0, bodyTop, size.width(), size.height() - kStemHeight), Qt::AlignCenter, text);
}

// Parented to the anchor's window, so it moves, hides and is deleted with that window.
BalloonTip::BalloonTip(QWidget* anchor)
    : QWidget(anchor->window(), Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                    Qt::WindowTransparentForInput),
      anchor_(anchor) {
  setFont(SongFont(14));
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

QPoint BalloonTip::AnchorPoint() const {
  if (!anchor_) return {};
  // A deleted anchor leaves the QPointer null, and then the point is (0, 0).
  return anchor_->mapToGlobal(QPoint(anchor_->width() / 2, anchor_->height()));
}

void BalloonTip::ShowText(const QString& text) {
  // Resize and repaint only when the text changes; the size is set before Follow uses it.
  if (text != text_) {
    text_ = text;
    resize(BalloonSize(QFontMetrics(font()), text_));
    update();
  }
  if (text_.isEmpty()) {
    hide();
    return;
  }
  Follow();
  if (!isVisible()) show();
}

void BalloonTip::Follow() {
  const QPoint at = AnchorPoint();
  const QScreen* screen = anchor_ ? anchor_->screen() : QGuiApplication::primaryScreen();
  // Without a screen a 65536-square area from the anchor makes the balloon always go right and
  // down.
  const QRect area = screen ? screen->geometry() : QRect(at, QSize(1 << 16, 1 << 16));
  place_ = PlaceBalloon(at, size(), area);
  // The mask clips the rectangular window to the balloon's outline, so the stem's corners are
  // see-through.
  setMask(QRegion(BalloonPath(size(), place_.stemLeft, place_.stemTop).toFillPolygon().toPolygon()));
  if (pos() != place_.topLeft) move(place_.topLeft);
}

void BalloonTip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  PaintBalloon(painter, size(), place_.stemLeft, place_.stemTop, text_);
}

}  // namespace htonal
