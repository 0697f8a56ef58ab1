/*
 * The tooltip lyric as a LyricView. ShowLyricFrame forwards the current line while open and in
 * tooltip mode, or empty text while the main window moves. SetLyricTooltip hides the balloon when
 * the main window is not shown, blanks the text when the icon is covered, and trims it to 255 GBK
 * bytes. It resizes on a change and places the balloon with the shared balloon helpers. Open and
 * Close switch open_.
 */
#include "ui/lyric_tip.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include "platform/gbk_text.h"
#include "ui/balloon_tip.h"
#include "ui/qt_text.h"

namespace htonal {
namespace {

constexpr std::size_t kMaxTipBytes = 255;

}  // namespace

// Parentless top-level tooltip window, unlike BalloonTip.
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
  // A minimised or hidden main window hides the balloon.
  return main->isVisible() && !main->isMinimized();
}

bool LyricTip::AnchorCovered() const {
  if (!anchor_) return true;
  const QRect box(anchor_->mapToGlobal(QPoint(0, 0)), anchor_->size());
  // Tests the anchor's bottom-centre pixel; any other widget there, even a child of the anchor,
  // counts as covering. A deleted anchor counts as covered.
  return QApplication::widgetAt(box.center().x(), box.bottom()) != anchor_;
}

void LyricTip::Resize() { resize(BalloonSize(QFontMetrics(font()), text_)); }

void LyricTip::Place() {
  // The balloon lies beside the anchor's centre, never over it, so that the
  // covering test above sees the anchor and not the balloon.
  const QPoint at = AnchorPoint();
  const QScreen* screen = anchor_ ? anchor_->screen() : QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->geometry() : QRect(at, QSize(1 << 16, 1 << 16));
  const BalloonPlace place = PlaceBalloon(at, size(), area);
  stemLeft_ = place.stemLeft;
  stemTop_ = place.stemTop;
  const QPoint topLeft = place.topLeft;
  setMask(QRegion(BalloonPath(size(), stemLeft_, stemTop_).toFillPolygon().toPolygon()));
  if (pos() != topLeft) move(topLeft);
}

void LyricTip::SetLyricTooltip(std::string_view gbk) {
  if (!MainWindowShown()) {
    hide();
    return;
  }
  if (AnchorCovered()) gbk = {};
  // E.g. a 300-byte line is cut to at most 255 bytes without splitting a two-byte character.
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
  // Frames in other modes, or while closed, are ignored.
  if (frame.mode != kModeTooltip || !open_) return;
  SetLyricTooltip(mainMoving_ && mainMoving_() ? std::string_view() : frame.currentText);
}

void LyricTip::Open(std::string_view currentText) {
  open_ = true;
  SetLyricTooltip(currentText);
}

void LyricTip::Close() {
  open_ = false;
  // Clearing text_ makes the next Open see a change, so it resizes and repaints.
  text_.clear();
  hide();
}

void LyricTip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  PaintBalloon(painter, size(), stemLeft_, stemTop_, text_);
}

}  // namespace htonal
