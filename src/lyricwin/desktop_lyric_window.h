// The desktop lyric window (modes 2 and 3): the current line in large
// characters over the desktop, each row shown twice at one place, a base
// label with the whole text and above it a fill label with the sung body,
// clipped to the clock's fill width. Only the characters show until the mouse
// touches one: the window is shaped to its glyphs (see-through background).
#pragma once

#include <array>

#include "lyricwin/cell_text_label.h"
#include "lyricwin/floating_lyric_window.h"

namespace htonal {

class DesktopLyricWindow : public FloatingLyricWindow {
 public:
  DesktopLyricWindow(AppContext& app, int32_t mode);

  // DrawDesktopLyric: texts and places with the line, the fill every tick.
  void ShowLyricFrame(const LyricFrame& frame) override;

  // Row 0 is the first (upper) row, row 1 the second (mode 3 only).
  CellTextLabel* BaseLabel(int row) const { return base_[row]; }
  CellTextLabel* FillLabel(int row) const { return fill_[row]; }
  int RowCount() const { return Mode() == kModeDesktopDouble ? 2 : 1; }
  bool BackgroundShown() const { return backgroundShown_; }
  // The window's shape while the background is see-through.
  const QRegion& TextRegion() const { return textRegion_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void LayOutRow(int row, const DesktopRow& text);
  void SetFill(int row, int px);
  void SetShape(const QRegion& shape);
  void ShapeToText();
  void ShowBackground(bool shown);
  bool OverText(QPoint local) const;

  std::array<CellTextLabel*, 2> base_{};
  std::array<CellTextLabel*, 2> fill_{};
  QRegion textRegion_;
  bool backgroundShown_ = false;
};

}  // namespace htonal
