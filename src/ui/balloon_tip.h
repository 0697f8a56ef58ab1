// The program's tooltip balloon: a rounded body with a stem whose tip touches
// an anchor point. The tooltip lyric draws its current line in one; a tool
// window shows its messages in a BalloonTip anchored at its main button.
#pragma once

#include <QPainterPath>
#include <QPointer>
#include <QWidget>

namespace htonal {

// Where a balloon of a size goes so that its stem's tip is at `anchor` and
// its body beside it, turned towards the inside of `area` (the screen).
struct BalloonPlace {
  QPoint topLeft;
  bool stemLeft = true;  // the stem is at the balloon's left edge, else its right
  bool stemTop = true;   // the stem is at its top, else its bottom
};
BalloonPlace PlaceBalloon(QPoint anchor, QSize size, const QRect& area);

// The outline of a balloon widget of this size.
QPainterPath BalloonPath(QSize size, bool stemLeft, bool stemTop);
// The size that holds one line of text in the font.
QSize BalloonSize(const QFontMetrics& metrics, const QString& text);
// The balloon (teal frame and text on pale cyan) with the text in its body.
void PaintBalloon(QPainter& painter, QSize size, bool stemLeft, bool stemTop, const QString& text);

// A message balloon of a window, anchored at the bottom centre of one of its
// controls. It belongs to that control's window and goes with it.
class BalloonTip : public QWidget {
 public:
  explicit BalloonTip(QWidget* anchor);

  // A new message replaces the shown one; "" hides the balloon.
  void ShowText(const QString& text);
  QString text() const { return text_; }
  // The screen point the stem touches.
  QPoint AnchorPoint() const;
  // Placed at the anchor again (after its window moved).
  void Follow();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPointer<QWidget> anchor_;
  QString text_;
  BalloonPlace place_;
};

}  // namespace htonal
