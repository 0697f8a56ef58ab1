// The playlist panel's list box: five owner-drawn rows of 16 px, the current
// song in red, the selected row on violet, each row's full path as its tip.
#pragma once

#include <QListWidget>

#include "playback/playlist.h"

namespace htonal {

class PlaylistBox : public QListWidget {
  Q_OBJECT
 public:
  PlaylistBox(Playlist& playlist, QWidget* parent);

  // Rows from the playlist, one selected (1-based; 0 for none).
  void Fill(int32_t selectIndex);
  // Shows the rows from topIndex (0-based) on.
  void ScrollToTop(int32_t topIndex);
  // The row shown at the top now (0-based).
  int32_t TopIndex() const;
  Playlist& playlist() { return playlist_; }

 signals:
  void RowActivated(int32_t index);          // a double click, 1-based
  void MenuRequested(const QPoint& global);  // right button released over the box

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  Playlist& playlist_;
};

}  // namespace htonal
