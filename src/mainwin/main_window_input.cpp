// The main window's mouse, keys and drops: the one control procedure shared
// by its labels (an event filter), and the window's own events.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QToolTip>

#include <algorithm>

#include "lyrics/lyric_offset.h"
#include "mainwin/main_window.h"
#include "mainwin/window_rules.h"
#include "platform/file_system.h"
#include "playback/playlist_commands.h"
#include "ui/qt_text.h"

namespace htonal {
namespace {

using namespace layout;

QMouseEvent* Mouse(QEvent* e) { return static_cast<QMouseEvent*>(e); }
bool IsPress(QEvent* e, Qt::MouseButton b) {
  return e->type() == QEvent::MouseButtonPress && Mouse(e)->button() == b;
}
bool IsRelease(QEvent* e, Qt::MouseButton b) {
  return e->type() == QEvent::MouseButtonRelease && Mouse(e)->button() == b;
}
bool CtrlHeld(QEvent* e) { return Mouse(e)->modifiers() & Qt::ControlModifier; }
QPoint GlobalOf(QEvent* e) { return Mouse(e)->globalPosition().toPoint(); }

constexpr int kOffsetStepMs = 200;

}  // namespace

int MainWindow::ClientX(QPoint globalPos) const { return mapFromGlobal(globalPos).x(); }

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  for (int i = 0; i < kButtonCount; ++i) {
    if (watched == buttons_[i]) return OnButton(i, event);
  }
  if (watched == labels_[kThumbLabel]) return OnThumb(event);
  if (watched == labels_[kTrackLabel] || watched == labels_[kRangeLabel] || watched == labels_[kFrameLabel]) {
    return OnBar(watched, event);
  }
  if (watched == labels_[kVolumeFillLabel] || watched == labels_[kVolumeTrackLabel] ||
      watched == labels_[kKnobLabel]) {
    return OnVolume(watched, event);
  }
  if (watched == icons_[kSoundIcon]) return OnIcon(kSoundIcon, event);
  if (watched == icons_[kLyricIcon]) return OnIcon(kLyricIcon, event);
  if (watched == icons_[kListIcon]) return OnIcon(kListIcon, event);
  if (watched == icons_[kAppIcon] || watched == labels_[kTitleLabel] || watched == labels_[kTimeLabel]) {
    return OnMover(event);
  }
  if (watched == labels_[kSongNameLabel] || watched == labels_[kBarLeftEnd] || watched == labels_[kBarRightEnd]) {
    return OnStill(event);
  }
  return false;
}

// Buttons: the hover frame, the pressed frame, the action on release.

void MainWindow::ShowHoverFrame(const QWidget* button, bool pressed) {
  const QPoint at = button->pos();
  QLabel* const* lines = hoverLines_.data();
  // Lines 0 and 1 are white, 2 and 3 black; raised puts white on top and left.
  QLabel* topLeftH = pressed ? lines[2] : lines[0];
  QLabel* topLeftV = pressed ? lines[3] : lines[1];
  QLabel* bottomRightH = pressed ? lines[0] : lines[2];
  QLabel* bottomRightV = pressed ? lines[1] : lines[3];
  topLeftH->setGeometry(at.x(), at.y(), kButtonSize, 1);
  topLeftV->setGeometry(at.x(), at.y(), 1, kButtonSize);
  bottomRightH->setGeometry(at.x(), at.y() + kButtonSize, kButtonSize, 1);
  bottomRightV->setGeometry(at.x() + kButtonSize, at.y(), 1, kButtonSize);
  for (QLabel* line : hoverLines_) line->show();
}

void MainWindow::HideHoverFrame() {
  for (QLabel* line : hoverLines_) {
    line->move(-50, -50);
    line->hide();
  }
}

bool MainWindow::OnButton(int id, QEvent* event) {
  QWidget* button = buttons_[id];
  switch (event->type()) {
    case QEvent::Enter: ShowHoverFrame(button, false); return false;
    case QEvent::Leave: HideHoverFrame(); return false;
    default: break;
  }
  if (IsPress(event, Qt::LeftButton)) {
    ShowHoverFrame(button, true);
    return true;
  }
  if (IsRelease(event, Qt::LeftButton)) {
    ShowHoverFrame(button, false);
    if (button->rect().contains(Mouse(event)->position().toPoint())) RunButton(id);
    return true;
  }
  return false;
}

void MainWindow::RunButton(int id) {
  Player& player = app_.player;
  switch (id) {
    case kOpenButton: DispatchMainCommand(app_, *this, menu_id::kOpenFile); break;
    case kPlayButton: player.TogglePause(); break;
    case kRestartButton: player.RestartAtStartMark(); break;
    case kEndButton: player.JumpToEndMark(); break;
    case kPreviousButton: player.PlayPrevious(); break;
    case kNextButton: player.PlayNext(); break;
    case kCloseButton: player.StopAndForget(); break;
    case kMinimizeButton: showMinimized(); break;
    case kExitButton: close(); break;
    default: break;
  }
}

// The thumb: drag with the end-mark rule, double click to seek.

bool MainWindow::OnThumb(QEvent* event) {
  Player& player = app_.player;
  if (IsPress(event, Qt::LeftButton)) {
    if (player.BeginThumbDrag()) grabOffset_ = static_cast<int>(Mouse(event)->position().x());
    return true;
  }
  if (event->type() == QEvent::MouseMove && player.thumbDragging()) {
    const PlayerState& s = player.state;
    player.DragThumbTo(ThumbDragBar(ClientX(GlobalOf(event)), 0, grabOffset_, s.startMark, s.endMark));
    if (app_.LyricMode() == kModeTooltip) lyricWindows_->tip().Clear();
    return true;
  }
  if (IsRelease(event, Qt::LeftButton)) {
    player.EndThumbDrag();
    return true;
  }
  if (event->type() == QEvent::MouseButtonDblClick && Mouse(event)->button() == Qt::LeftButton) {
    player.SeekToBar(ClientX(GlobalOf(event)) - kBarLeft);
    return true;
  }
  return false;
}

// The bar: seek on a click, A-B marks on Ctrl + button up, the time as tip.

bool MainWindow::OnBar(QObject* watched, QEvent* event) {
  Player& player = app_.player;
  const bool marks = player.state.mode.partialPlay && player.state.open;
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    std::string tip = BarTip(ClientX(help->globalPos()) - kBarLeft, player.state.lengthMs, player.state.open);
    if (tip.empty()) {
      QToolTip::hideText();
    } else {
      QToolTip::showText(help->globalPos(), Q(tip), static_cast<QWidget*>(watched));
    }
    return true;
  }
  const bool onFrame = watched == labels_[kFrameLabel];
  if (event->type() == QEvent::MouseButtonPress && marks && CtrlHeld(event)) {
    ctrlMarkPending_ = true;  // the mark is set when the button comes up
    return true;
  }
  if (event->type() == QEvent::MouseButtonRelease && ctrlMarkPending_) {
    ctrlMarkPending_ = false;
    if (!marks || !CtrlHeld(event)) return true;
    int32_t bar = ClientX(GlobalOf(event)) - kBarLeft;  // on the frame: x in the frame - 8
    if (Mouse(event)->button() == Qt::LeftButton) player.SetStartMark(bar);
    if (Mouse(event)->button() == Qt::RightButton) player.SetEndMark(bar);
    return true;
  }
  if (IsPress(event, Qt::LeftButton)) {
    // The frame only takes the clicks on its margin; they do not seek.
    if (!onFrame && player.state.open) player.SeekToBar(ClientX(GlobalOf(event)) - kBarLeft);
    return true;
  }
  return false;
}

// The volume: a click on the fill or track, a drag of the knob.

bool MainWindow::OnVolume(QObject* watched, QEvent* event) {
  Player& player = app_.player;
  const bool knob = watched == labels_[kKnobLabel];
  if (IsPress(event, Qt::LeftButton)) {
    if (knob) {
      knobDragging_ = true;
      grabOffset_ = static_cast<int>(Mouse(event)->position().x());
    } else {
      player.SetVolume(VolumeFromStripClick(ClientX(GlobalOf(event)) - kVolumeLeft));
    }
    return true;
  }
  if (event->type() == QEvent::MouseMove && knob && knobDragging_) {
    player.SetVolume(VolumeFromKnobDrag(ClientX(GlobalOf(event)), 0, grabOffset_));
    return true;
  }
  if (IsRelease(event, Qt::LeftButton)) {
    knobDragging_ = false;
    return true;
  }
  return false;
}

// The icon toggles act on left button up.

bool MainWindow::OnIcon(IconId id, QEvent* event) {
  if (IsPress(event, Qt::LeftButton)) return true;
  if (!IsRelease(event, Qt::LeftButton)) return false;
  switch (id) {
    case kSoundIcon: app_.player.ToggleMute(); break;
    case kLyricIcon: {
      const bool show = !app_.lyricWindowShown;
      app_.SetLyricWindowShown(show);
      SetIcon(kLyricIcon, show ? SkinIcon::kLyric : SkinIcon::kNoLyric);
      break;
    }
    case kListIcon: SetListShown(!app_.listShown); break;
    default: break;
  }
  return true;
}

// The application icon, the title and the time move the window like the background.

bool MainWindow::OnMover(QEvent* event) {
  if (IsPress(event, Qt::LeftButton)) {
    BeginWindowMove(GlobalOf(event));
    return true;
  }
  if (event->type() == QEvent::MouseMove && moving_) {
    MoveWindowTo(GlobalOf(event) - moveOffset_);
    return true;
  }
  if (IsRelease(event, Qt::LeftButton)) {
    moving_ = false;
    return true;
  }
  return false;
}

// The song name and the bar's end lines are controls of their own, not
// background: the left button does nothing there (a press would otherwise
// reach the window and start a move). The right button still opens the menu.

bool MainWindow::OnStill(QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease: return Mouse(event)->button() == Qt::LeftButton;
    default: return false;
  }
}

void MainWindow::BeginWindowMove(QPoint globalPos) {
  moving_ = true;
  moveOffset_ = globalPos - pos();
}

// The window's own events: the background and the labels without a role.

void MainWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) BeginWindowMove(event->globalPosition().toPoint());
  if (event->button() == Qt::RightButton) PrepareMainMenu();
}

void MainWindow::mouseMoveEvent(QMouseEvent* event) {
  if (moving_ && (event->buttons() & Qt::LeftButton)) MoveWindowTo(event->globalPosition().toPoint() - moveOffset_);
}

void MainWindow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) moving_ = false;
  if (event->button() == Qt::RightButton) menus_->mainMenu().popup(event->globalPosition().toPoint());
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
  heldKeys_.Press(event->key(), event->timestamp(), event->isAutoRepeat());
  QWidget::keyPressEvent(event);
}

// The keys act on release, once per press: a held key's repeats do nothing.
void MainWindow::keyReleaseEvent(QKeyEvent* event) {
  if (!heldKeys_.Release(event->key(), event->timestamp(), event->isAutoRepeat())) return;
  if (!(event->modifiers() & Qt::ControlModifier)) return QWidget::keyReleaseEvent(event);
  Player& player = app_.player;
  switch (event->key()) {
    case Qt::Key_Up: MoveSelectedUp(player, app_.listShown); break;
    case Qt::Key_Down: MoveSelectedDown(player, app_.listShown); break;
    case Qt::Key_Left: ShiftLyricOffset(app_.lyrics.document, -kOffsetStepMs); break;
    case Qt::Key_Right: ShiftLyricOffset(app_.lyrics.document, kOffsetStepMs); break;
    default: return QWidget::keyReleaseEvent(event);
  }
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
  std::vector<std::string> paths;
  for (const QUrl& url : event->mimeData()->urls()) {
    if (url.isLocalFile()) paths.push_back(AbsolutePath(ProgramPath(url.toLocalFile().toStdString())));
  }
  event->acceptProposedAction();
  DropFiles(app_.player, paths);
}

}  // namespace htonal
