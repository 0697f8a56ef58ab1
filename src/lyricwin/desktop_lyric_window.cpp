/*
 * Each row has a base label with the whole text and a fill label, raised above it, holding the
 * sung body. The fill label starts at zero width and is widened every frame, so the sung colour
 * uncovers the text from the left. On a line change the rows are laid out again and textRegion_ is
 * rebuilt from the base glyphs. While the background is hidden, the window mask is that region cut
 * to the rounded shape, and the key colour fills the rest. A press, or hovering over text, shows
 * the full rounded shape at hover opacity. Leaving the window, or releasing outside it, brings
 * back the text shape.
 */
#include "lyricwin/desktop_lyric_window.h"

#include <QMouseEvent>

namespace htonal {

using namespace lyricwin;

namespace {

CellTextStyle DesktopStyle(Rgb text) {
  // The row height equals the font size. The label background is the same key colour as the
  // window, so label and window merge.
  return {kDesktopCellPx, kDesktopFontPx, kDesktopFontPx, false, Colour(text), Colour(kKeyColour)};
}

}  // namespace

DesktopLyricWindow::DesktopLyricWindow(AppContext& app, int32_t mode)
    : FloatingLyricWindow(app, mode, DesktopWindowSize(mode, app.lyrics.document.longestDisplay)) {
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Colour(kKeyColour));
  setPalette(pal);
  setAutoFillBackground(true);
  setMouseTracking(true);
  for (int row = 0; row < RowCount(); ++row) {
    base_[row] = new CellTextLabel(this, DesktopStyle(kBaseColour));
    fill_[row] = new CellTextLabel(this, DesktopStyle(kSungColour));
    for (CellTextLabel* label : {base_[row], fill_[row]}) {
      // The window takes every mouse event: a press anywhere drags it.
      label->setAttribute(Qt::WA_TransparentForMouseEvents);
      // The labels have zero width until the first frame lays them out.
      label->setGeometry(0, kDesktopRowTop[row], 0, kDesktopFontPx);
    }
    // Raising the fill label puts the sung colour over the base text in the same place.
    fill_[row]->raise();
  }
  app.lyrics.clock.shownLine = 0;
  // textRegion_ is still empty here, so the window is masked to the rounded region.
  ShapeToText();
}

void DesktopLyricWindow::LayOutRow(int row, const DesktopRow& text) {
  // The box is sized from the text's byte count, one cell per byte.
  const Box box = DesktopBaseBox(Mode(), row, width(), static_cast<int32_t>(text.text.size()));
  base_[row]->SetText(text.text);
  base_[row]->setGeometry(box.x, box.y, box.w, box.h);
  fill_[row]->SetText(text.body);
  // The fill label begins past the head at DesktopFillLeft and starts with zero width; SetFill
  // widens it.
  fill_[row]->setGeometry(DesktopFillLeft(box, text.headLength), box.y, 0, box.h);
}

void DesktopLyricWindow::SetFill(int row, int px) {
  CellTextLabel* fill = fill_[row];
  // Resizing only on change keeps each tick cheap. WA_StaticContents then repaints only the newly
  // uncovered strip.
  if (fill->width() != px) fill->resize(px, kDesktopFontPx);
}

void DesktopLyricWindow::ShowLyricFrame(const LyricFrame& frame) {
  if (frame.mode != Mode()) return;
  if (frame.lineChanged) {
    for (int row = 0; row < RowCount(); ++row) LayOutRow(row, frame.rows[row]);
    textRegion_ = QRegion();
    // GlyphRegion is in label coordinates, so each row's region is shifted by its label's
    // position.
    for (int row = 0; row < RowCount(); ++row) textRegion_ += base_[row]->GlyphRegion().translated(base_[row]->pos());
    // While the background is shown the shape is left alone; ShowBackground(false) applies the new
    // region later.
    if (!backgroundShown_) ShapeToText();
  }
  // At most two resizes a tick: the growing fill, and the other row's
  // cleared when the line changes.
  for (int row = 0; row < RowCount(); ++row) SetFill(row, row == frame.fillRow ? frame.fillPx : 0);
  // A window without a character would show nothing but its see-through background.
  const bool anyText = !textRegion_.isEmpty();
  if (anyText && !isVisible()) show();
  // An empty window is hidden only while its background is hidden.
  if (!anyText && isVisible() && !backgroundShown_) hide();
}

void DesktopLyricWindow::SetShape(const QRegion& shape) {
  // Skipping an unchanged mask avoids a setMask and a full repaint on every frame.
  if (shape == mask()) return;
  setMask(shape);
  // Painting stays inside the mask, so what lies outside it is left over
  // from earlier lines: a wider mask would show that unless all is painted anew.
  update();
}

void DesktopLyricWindow::ShapeToText() {
  // An empty text region falls back to the rounded region, so the mask is never empty.
  SetShape(textRegion_.isEmpty() ? RoundedRegion() : (textRegion_ & RoundedRegion()));
  setWindowOpacity(1.0);
}

void DesktopLyricWindow::ShowBackground(bool shown) {
  if (shown == backgroundShown_) return;
  backgroundShown_ = shown;
  if (shown) {
    SetShape(RoundedRegion());
    // kHoverOpacity is on a 0–255 scale.
    setWindowOpacity(kHoverOpacity / 255.0);
  } else {
    ShapeToText();
  }
}

bool DesktopLyricWindow::OverText(QPoint local) const {
  for (int row = 0; row < RowCount(); ++row) {
    // Hover is tested against each base label's box (the whole text), not against glyph pixels.
    if (base_[row]->geometry().contains(local)) return true;
  }
  return false;
}

void DesktopLyricWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  ShowBackground(true);
  BeginDrag(event->globalPosition().toPoint());
}

void DesktopLyricWindow::mouseMoveEvent(QMouseEvent* event) {
  if (Dragging()) {
    DragTo(event->globalPosition().toPoint());
    return;
  }
  if (OverText(event->position().toPoint())) ShowBackground(true);
}

void DesktopLyricWindow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  EndDrag();
  // A release inside the window keeps the background; leaveEvent removes it later.
  if (!rect().contains(event->position().toPoint())) ShowBackground(false);
}

void DesktopLyricWindow::leaveEvent(QEvent*) {
  // During a drag the cursor can leave the window, so the background stays until release.
  if (!Dragging()) ShowBackground(false);
}

}  // namespace htonal
