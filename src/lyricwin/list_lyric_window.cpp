/*
 * Holds a tall list label with every display line and a one-row highlight label for the current
 * line, both at the same left edge, with frame strips and two lines raised above them. Each frame
 * moves the highlight to highlightTop and the list to listTop, except while the user drags the
 * list. An event filter on the list turns press, move and release into a list drag. The press asks
 * the player for BeginListDrag, a move clamps the list top, and the release turns the list's
 * offset from the anchor into a position for EndListDrag. EndDrag finishes any list drag before
 * the window drag ends.
 */
#include "lyricwin/list_lyric_window.h"

#include <QMouseEvent>

namespace htonal {

using namespace lyricwin;

namespace {

CellTextStyle ListStyle(Rgb text, int rowPx) {
  // List rows are centred in the label, on the list label background.
  return {kListCellPx, kListFontPx, rowPx, true, Colour(text), Colour(kListLabelBackground)};
}

QWidget* Strip(QWidget* parent, QRect box, Rgb colour) {
  auto* strip = new QWidget(parent);
  QPalette pal = strip->palette();
  pal.setColor(QPalette::Window, Colour(colour));
  strip->setPalette(pal);
  strip->setAutoFillBackground(true);
  strip->setGeometry(box);
  return strip;
}

}  // namespace

ListLyricWindow::ListLyricWindow(AppContext& app)
    : FloatingLyricWindow(app, kModeList, ListWindowSize(app.lyrics.document.longestDisplay)) {
  const LyricDocument& doc = app.lyrics.document;
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Colour(kListBackground));
  setPalette(pal);
  setAutoFillBackground(true);
  // The mask is set once because the window's size is fixed.
  setMask(RoundedRegion());

  const int left = ListLabelLeft(width(), doc.longestDisplay);
  list_ = new CellTextLabel(this, ListStyle(kListText, kListRowPx));
  list_->SetText(doc.allDisplayText);
  list_->setGeometry(left, kListAnchorPx, ListLabelWidth(doc.longestDisplay), ListLabelHeight(doc.lastLine));
  // The filter routes the list's own mouse events to eventFilter instead of the label.
  list_->installEventFilter(this);
  highlight_ = new CellTextLabel(this, ListStyle(kSungColour, kListRowPx));
  highlight_->setGeometry(left, kListAnchorPx, ListLabelWidth(doc.longestDisplay), kListRowPx);
  // Mouse-transparent, the highlight lets presses over it reach what lies beneath.
  highlight_->setAttribute(Qt::WA_TransparentForMouseEvents);
  CreateFrame();
  app.lyrics.clock.shownLine = 0;
}

void ListLyricWindow::CreateFrame() {
  // Frame strips f px thick line the four sides. Two 1 px lines sit at h/2 − 10 and h/2 + 9,
  // around the middle.
  const int w = width(), h = height(), f = kListFramePx;
  // The strips and lines lie above the list, which slides under them.
  for (QWidget* strip : {Strip(this, {0, 0, f, h}, kListStrip), Strip(this, {0, 0, w, f}, kListStrip),
                         Strip(this, {w - f, 0, f, h}, kListStrip), Strip(this, {0, h - f, w, f}, kListStrip),
                         Strip(this, {f, h / 2 - 10, w - 2 * f, 1}, kListUpperLine),
                         Strip(this, {f, h / 2 + 9, w - 2 * f, 1}, kListLowerLine)}) {
    // Raising each strip after the labels exist puts the frame above both the list and the
    // highlight.
    strip->raise();
  }
}

void ListLyricWindow::ShowLyricFrame(const LyricFrame& frame) {
  if (frame.mode != kModeList) return;
  if (frame.lineChanged) highlight_->SetText(frame.currentText);
  if (highlight_->y() != frame.highlightTop) highlight_->move(highlight_->x(), frame.highlightTop);
  // While dragging, the list stays where the user put it instead of following the clock.
  if (!listDragging_ && list_->y() != frame.listTop) list_->move(list_->x(), frame.listTop);
  if (!isVisible()) show();
}

bool ListLyricWindow::eventFilter(QObject* watched, QEvent* event) {
  // Events for any other object pass on untouched.
  if (watched != list_) return false;
  // Only a mouse event is a QMouseEvent: the cast waits for the type.
  auto mouse = [event] { return static_cast<QMouseEvent*>(event); };
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      // Every press, move and release on the list is consumed, including those of other buttons.
      if (mouse()->button() == Qt::LeftButton) PressList(mouse());
      return true;
    case QEvent::MouseMove:
      // The move is mapped into window coordinates. DragListTo subtracts grabY_, so the grabbed
      // point stays under the cursor: grabbed 50 px into the list with the cursor at window y 120
      // gives a top of 70 before clamping.
      if (listDragging_) DragListTo(mapFromGlobal(mouse()->globalPosition().toPoint()).y());
      return true;
    case QEvent::MouseButtonRelease:
      if (mouse()->button() == Qt::LeftButton) ReleaseList();
      return true;
    default:
      return false;
  }
}

void ListLyricWindow::PressList(QMouseEvent* event) {
  // When the player refuses the drag, listDragging_ stays false and later moves and releases do
  // nothing.
  if (!app().player.BeginListDrag()) return;
  listDragging_ = true;
  listMoved_ = false;
  // The press position is in list_ coordinates because the event belongs to list_.
  grabY_ = static_cast<int>(event->position().y());
}

void ListLyricWindow::DragListTo(int windowY) {
  listMoved_ = true;
  list_->move(list_->x(), ClampListTop(windowY - grabY_, app().lyrics.document.lastLine));
}

void ListLyricWindow::ReleaseList() {
  if (!listDragging_) return;
  listDragging_ = false;
  AppContext& a = app();
  // kListAnchorPx − list_->y() is how far the list has scrolled above the anchor: with an anchor
  // of 100 and a list top of −260, that gives 360 px.
  const int32_t position = ListProgressToPosition(a.lyrics.document, kListAnchorPx - list_->y(),
                                                  a.player.state.lengthMs);
  // The player shows the lyric where the song now stands, which puts the
  // list back in step with the position.
  a.player.EndListDrag(position, listMoved_);
}

// The list drag is ended first, so the player hears of the release before the window's own drag
// state clears.
void ListLyricWindow::EndDrag() {
  ReleaseList();
  FloatingLyricWindow::EndDrag();
}

}  // namespace htonal
