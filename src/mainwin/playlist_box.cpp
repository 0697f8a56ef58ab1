/*
 * Shows the playlist's rows in a list box and keeps the playlist's 1-based selectedIndex in step
 * with the widget's 0-based current row. A private delegate paints each row: the selected row on
 * its own background, and the row matching playlist.currentIndex in the current-song text colour.
 * Fill rebuilds every row with signals blocked and sets the selection itself. The mouse and key
 * overrides turn a left double click into RowActivated and a right release into MenuRequested, and
 * leave the main window's arrow keys unhandled.
 */
#include "mainwin/playlist_box.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include "mainwin/main_layout.h"
#include "ui/qt_text.h"

namespace htonal {
namespace {

QColor Colour(layout::Rgb c) { return QColor(c.r, c.g, c.b); }

class RowDelegate : public QStyledItemDelegate {
 public:
  RowDelegate(Playlist& playlist, QObject* parent) : QStyledItemDelegate(parent), playlist_(playlist) {}

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const bool selected = option.state & QStyle::State_Selected;
    p->fillRect(option.rect, Colour(selected ? layout::kRowSelected : layout::kRowNormal));
    // index.row() is 0-based and currentIndex 1-based, so row 0 is current when currentIndex is 1,
    // and currentIndex 0 marks no row.
    const bool current = index.row() + 1 == playlist_.currentIndex;
    p->setPen(Colour(current ? layout::kRowCurrentText : layout::kRowText));
    p->setFont(option.font);
    p->drawText(option.rect.adjusted(4, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, index.data().toString());
  }
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    return {layout::kPlaylistBox.w, layout::kPlaylistRowHeight};
  }

 private:
  Playlist& playlist_;
};

}  // namespace

PlaylistBox::PlaylistBox(Playlist& playlist, QWidget* parent) : QListWidget(parent), playlist_(playlist) {
  setItemDelegate(new RowDelegate(playlist, this));
  setFont(SongFont(12));
  setFrameShape(QFrame::NoFrame);
  setUniformItemSizes(true);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setSelectionMode(QAbstractItemView::SingleSelection);
  QPalette pal = palette();
  pal.setColor(QPalette::Base, Colour(layout::kRowNormal));
  setPalette(pal);
  // Converts to 1-based: row -1, meaning no current row, gives selectedIndex 0.
  connect(this, &QListWidget::currentRowChanged, this, [this](int row) { playlist_.selectedIndex = row + 1; });
}

void PlaylistBox::Fill(int32_t selectIndex) {
  // Blocks currentRowChanged while the rows are rebuilt and reselected, so the handler never
  // writes selectedIndex mid-fill; the next lines set it directly instead.
  QSignalBlocker quiet(this);
  clear();
  for (int32_t i = 1; i <= playlist_.Count(); ++i) {
    auto* item = new QListWidgetItem(Q(playlist_.RowText(i)), this);
    item->setToolTip(Q(playlist_.Entry(i)));
  }
  // An out-of-range index falls to 0: with 5 rows, 7 gives 0, and setCurrentRow(-1) then leaves no
  // row current.
  playlist_.selectedIndex = selectIndex >= 1 && selectIndex <= playlist_.Count() ? selectIndex : 0;
  setCurrentRow(playlist_.selectedIndex - 1);
}

// With ScrollPerItem the scroll bar's value counts rows, so topIndex is a 0-based row.
void PlaylistBox::ScrollToTop(int32_t topIndex) { verticalScrollBar()->setValue(topIndex); }

int32_t PlaylistBox::TopIndex() const { return verticalScrollBar()->value(); }

void PlaylistBox::keyPressEvent(QKeyEvent* event) {
  // The arrows belong to the main window's keys: Left and Right always, Up and Down with Ctrl.
  const int key = event->key();
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  if (key == Qt::Key_Left || key == Qt::Key_Right || (ctrl && (key == Qt::Key_Up || key == Qt::Key_Down))) {
    event->ignore();
    return;
  }
  QListWidget::keyPressEvent(event);
}

void PlaylistBox::mouseDoubleClickEvent(QMouseEvent* event) {
  QListWidgetItem* item = itemAt(event->position().toPoint());
  // row() is 0-based; the signal carries the 1-based playlist index.
  if (event->button() == Qt::LeftButton && item) emit RowActivated(row(item) + 1);
}

void PlaylistBox::mousePressEvent(QMouseEvent* event) {
  // Skipping the base handler also keeps a right click from changing the selection.
  if (event->button() == Qt::RightButton) return;  // the menu opens on release
  QListWidget::mousePressEvent(event);
}

void PlaylistBox::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    emit MenuRequested(event->globalPosition().toPoint());
    return;
  }
  QListWidget::mouseReleaseEvent(event);
}

}  // namespace htonal
