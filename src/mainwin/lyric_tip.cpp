/*
 * Shows the current lyric line in a balloon-shaped, input-transparent top-level window hung beside
 * the centre of an anchor widget. Open and ShowLyricFrame both feed SetLyricTooltip. It hides the
 * balloon while the main window is hidden or minimised and empties the text while something covers
 * the anchor. It trims the text to whole characters and resizes only when the text changes, then
 * places and shows the balloon. Place chooses the stem corner so the balloon stays on screen, and
 * it masks the window with the path paintEvent draws.
 */
#include "mainwin/lyric_tip.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include "platform/gbk_text.h"
#include "ui/qt_text.h"

namespace htonal {
namespace {

const QColor kTipText(0, 128, 128);
const QColor kTipBackground(220, 255, 255);
constexpr std::size_t kMaxTipBytes = 255;
constexpr int kStemHeight = 10;
constexpr int kPadding = 5;

// The balloon with its stem tip at the corner given by the flags.
QPainterPath BalloonPath(QSize size, bool stemLeft, bool stemTop) {
  const qreal w = size.width(), h = size.height();
  // The body leaves kStemHeight rows for the stem at the top or bottom. The 0.5 offsets put the
  // one-pixel outline on pixel centres.
  const QRectF body(0.5, stemTop ? kStemHeight + 0.5 : 0.5, w - 1, h - kStemHeight - 1);
  QPainterPath path;
  path.addRoundedRect(body, 5, 5);
  QPolygonF stem;
  const qreal tipY = stemTop ? 0 : h, baseY = stemTop ? body.top() + 2 : body.bottom() - 2;
  const qreal tipX = stemLeft ? 0 : w;
  // The stem's base spans 8 to 20 pixels in from the tip's side. For a 200-pixel balloon with the
  // tip on the right, that is x 192 to 180.
  const qreal near = stemLeft ? 8 : w - 8, far = stemLeft ? 20 : w - 20;
  stem << QPointF(tipX, tipY) << QPointF(near, baseY) << QPointF(far, baseY);
  QPainterPath stemPath;
  stemPath.addPolygon(stem);
  return path.united(stemPath);
}

}  // namespace

LyricTip::LyricTip(QWidget* anchor, std::function<bool()> mainMoving)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowTransparentForInput),
      anchor_(anchor),
      mainMoving_(std::move(mainMoving)) {
  setFont(SongFont(14));
  setAttribute(Qt::WA_ShowWithoutActivating);
  // Like a system tooltip the balloon is no target for the mouse.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

QPoint LyricTip::AnchorPoint() const {
  if (!anchor_) return {};
  return anchor_->mapToGlobal(anchor_->rect().center());
}

bool LyricTip::MainWindowShown() const {
  if (!anchor_) return false;
  const QWidget* main = anchor_->window();
  return main->isVisible() && !main->isMinimized();
}

bool LyricTip::AnchorCovered() const {
  // Without an anchor the tip counts as covered. Otherwise the widget at the anchor's
  // bottom-centre pixel decides, and any other widget there counts as covering it.
  if (!anchor_) return true;
  const QRect box(anchor_->mapToGlobal(QPoint(0, 0)), anchor_->size());
  return QApplication::widgetAt(box.center().x(), box.bottom()) != anchor_;
}

void LyricTip::Resize() {
  const QFontMetrics metrics(font());
  // The extra 2 pixels beyond the padding leave room for the outline, and the height adds the
  // stem.
  resize(metrics.horizontalAdvance(text_) + 2 * kPadding + 2, metrics.height() + 2 * kPadding + kStemHeight);
}

void LyricTip::Place() {
  // The balloon lies beside the anchor's centre, never over it, so that the
  // covering test above sees the anchor and not the balloon.
  const QPoint at = AnchorPoint();
  const QScreen* screen = anchor_ ? anchor_->screen() : QGuiApplication::primaryScreen();
  // Without any screen, a 65536-pixel square from the anchor lets the balloon always extend right
  // and down.
  const QRect area = screen ? screen->geometry() : QRect(at, QSize(1 << 16, 1 << 16));
  // Example: screen right 1919, anchor x 1800, width 150. Since 1800 + 1 + 150 = 1951 exceeds
  // 1920, the stem goes right and the balloon spans x 1650 to 1799.
  stemLeft_ = at.x() + 1 + width() <= area.right() + 1;
  stemTop_ = at.y() + height() <= area.bottom() + 1;
  const QPoint topLeft(stemLeft_ ? at.x() + 1 : at.x() - width(), stemTop_ ? at.y() : at.y() - height());
  setMask(QRegion(BalloonPath(size(), stemLeft_, stemTop_).toFillPolygon().toPolygon()));
  // Moves only when the position differs.
  if (pos() != topLeft) move(topLeft);
}

void LyricTip::SetLyricTooltip(std::string_view gbk) {
  if (!MainWindowShown()) {
    hide();
    return;
  }
  // A covered anchor gives empty text, which hides the balloon below while open_ stays true, so it
  // reappears once the anchor is uncovered.
  if (AnchorCovered()) gbk = {};
  // The cut at kMaxTipBytes falls on a character boundary, so a multi-byte GBK character is never
  // split.
  const QString text = Q(gbk.substr(0, CharBoundaryPrefix(gbk, kMaxTipBytes)));
  if (text != text_) {
    text_ = text;
    Resize();
    update();
  }
  if (text_.isEmpty()) {
    hide();
    return;
  }
  Place();
  if (!isVisible()) show();
}

void LyricTip::ShowLyricFrame(const LyricFrame& frame) {
  if (frame.mode != kModeTooltip || !open_) return;
  // While mainMoving_ reports true, the balloon gets empty text and hides until the next frame.
  SetLyricTooltip(mainMoving_ && mainMoving_() ? std::string_view() : frame.currentText);
}

void LyricTip::Open(std::string_view currentText) {
  open_ = true;
  SetLyricTooltip(currentText);
}

void LyricTip::Close() {
  open_ = false;
  // Clearing text_ makes the next Open see any non-empty text as changed, so the balloon is
  // resized and repainted.
  text_.clear();
  hide();
}

void LyricTip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(kTipText);
  painter.setBrush(kTipBackground);
  painter.drawPath(BalloonPath(size(), stemLeft_, stemTop_));
  const int bodyTop = stemTop_ ? kStemHeight : 0;
  painter.drawText(QRect(0, bodyTop, width(), height() - kStemHeight), Qt::AlignCenter, text_);
}

}  // namespace htonal
