// The scrolling list (mode 1): every line of the lyric in a framed window,
// scrolled a little every tick so that the current line passes under the
// highlight. Dragging the list pauses the song; letting go seeks to the line
// under the highlight, with the partial-play rules.
#pragma once

#include <QLabel>

#include "lyricwin/cell_text_label.h"
#include "lyricwin/floating_lyric_window.h"

namespace htonal {

class ListLyricWindow : public FloatingLyricWindow {
 public:
  explicit ListLyricWindow(AppContext& app);

  void ShowLyricFrame(const LyricFrame& frame) override;
  // A list drag in progress ends as if released where it stands.
  void EndDrag() override;

  CellTextLabel* ListLabel() const { return list_; }
  CellTextLabel* HighlightLabel() const { return highlight_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateFrame();
  void PressList(QMouseEvent* event);
  void DragListTo(int windowY);
  void ReleaseList();

  CellTextLabel* list_ = nullptr;
  CellTextLabel* highlight_ = nullptr;
  bool listDragging_ = false;
  bool listMoved_ = false;
  int grabY_ = 0;
};

}  // namespace htonal
