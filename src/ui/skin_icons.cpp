/*
 * Draws the skin icons with QPainter on a 16-unit grid. SkinPixmap gives every icon except the app
 * one a shaded square background, then combines shared parts; the "no" variants draw a red slash
 * over the lyric or list figure. DrawApp scales the grid to any size, AppIconImage renders it, and
 * AppIcon collects four sizes.
 */
#include "ui/skin_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace htonal {
namespace {

const QColor kInk(255, 255, 255);
const QColor kShade(13, 96, 117);
const QColor kStrike(220, 30, 30);

// A filled speaker polygon in grid units: the box from x 2 to 5, the cone widening to 9.
void DrawSpeaker(QPainter& p) {
  QPainterPath body;
  body.moveTo(2, 6);
  body.lineTo(5, 6);
  body.lineTo(9, 2);
  body.lineTo(9, 14);
  body.lineTo(5, 10);
  body.lineTo(2, 10);
  body.closeSubpath();
  p.fillPath(body, kInk);
}

void DrawWaves(QPainter& p) {
  p.setPen(QPen(kInk, 1.2));
  // Angles are in sixteenths of a degree: start -60 degrees, sweep 120, i.e. the arc facing right.
  p.drawArc(QRectF(7, 5, 5, 6), -60 * 16, 120 * 16);
  p.drawArc(QRectF(7, 3, 8, 10), -60 * 16, 120 * 16);
}

void DrawCross(QPainter& p) {
  p.setPen(QPen(kStrike, 1.6));
  p.drawLine(QPointF(11, 5.5), QPointF(15, 10.5));
  p.drawLine(QPointF(15, 5.5), QPointF(11, 10.5));
}

void DrawSlash(QPainter& p) {
  p.setPen(QPen(kStrike, 1.8));
  p.drawLine(QPointF(2, 14), QPointF(14, 2));
}

// A note with a lyric line under it.
void DrawLyric(QPainter& p) {
  p.setPen(QPen(kInk, 1.4));
  p.drawLine(QPointF(8.5, 2), QPointF(8.5, 9));
  p.drawLine(QPointF(8.5, 2), QPointF(12, 4));
  p.setBrush(kInk);
  p.drawEllipse(QRectF(4.5, 7, 4, 3));
  p.drawLine(QPointF(2, 13), QPointF(14, 13));
}

// Three rows with bullets.
void DrawList(QPainter& p) {
  for (int row = 0; row < 3; ++row) {
    int y = 3 + row * 4;
    p.fillRect(QRect(2, y, 2, 2), kInk);
    p.fillRect(QRect(6, y, 8, 2), kInk);
  }
}

// Two arrows turning into each other.
void DrawChange(QPainter& p) {
  p.setPen(QPen(kInk, 1.4));
  p.drawLine(QPointF(3, 5), QPointF(12, 5));
  p.drawLine(QPointF(9, 2.5), QPointF(12, 5));
  p.drawLine(QPointF(4, 11), QPointF(13, 11));
  p.drawLine(QPointF(4, 11), QPointF(7, 13.5));
}

// A round badge with a note: the program's icon.
void DrawApp(QPainter& p, int size) {
  // E.g. size 48 scales by 3, so the 16-unit drawing fills the image.
  p.scale(size / 16.0, size / 16.0);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(19, 141, 172));
  p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
  p.setBrush(QColor(255, 128, 192));
  p.drawEllipse(QRectF(4, 9, 4, 3.5));
  // One stroke for stem and flag, so the corner stays clean at theme sizes.
  p.setPen(QPen(kInk, 1.4, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin));
  const QPointF stemAndFlag[] = {{7.6, 10.5}, {7.6, 3.5}, {11.5, 5.5}};
  p.drawPolyline(stemAndFlag, 3);
}

QPixmap Blank(int size) {
  QPixmap pm(size, size);
  // A transparent start keeps the antialiased edges blending with whatever lies under the icon.
  pm.fill(Qt::transparent);
  return pm;
}

}  // namespace

QPixmap SkinPixmap(SkinIcon icon) {
  QPixmap pm = Blank(16);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  // The app icon keeps its transparent background outside its circle.
  if (icon != SkinIcon::kApp) p.fillRect(QRect(0, 0, 16, 16), kShade);
  switch (icon) {
    case SkinIcon::kSound: DrawSpeaker(p); DrawWaves(p); break;
    case SkinIcon::kMute: DrawSpeaker(p); DrawCross(p); break;
    case SkinIcon::kLyric: DrawLyric(p); break;
    case SkinIcon::kNoLyric: DrawLyric(p); DrawSlash(p); break;
    case SkinIcon::kList: DrawList(p); break;
    case SkinIcon::kNoList: DrawList(p); DrawSlash(p); break;
    case SkinIcon::kChange: DrawChange(p); break;
    case SkinIcon::kApp: DrawApp(p, 16); break;
  }
  return pm;
}

QIcon AppIcon() {
  QIcon icon;
  // Each image keeps its alpha, and QIcon picks the closest size when asked.
  for (int size : {16, 32, 48, 64}) icon.addPixmap(QPixmap::fromImage(AppIconImage(size)));
  return icon;
}

QImage AppIconImage(int size) {
  // Premultiplied ARGB filled with transparency, so only the badge is opaque.
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  DrawApp(p, size);
  // Ends painting before the image is returned, so every stroke is in the pixels handed out.
  p.end();
  return image;
}

}  // namespace htonal
