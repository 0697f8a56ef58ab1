// A label that draws GBK text with every byte in a cell of its own: a
// half-width character fills one cell, a double-byte character two. Pixel
// positions thus follow byte positions whatever the face's own advances, so
// the clock's fill width (18 pixels a byte) ends exactly on a character's edge.
#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QRegion>
#include <QWidget>

#include <string>
#include <string_view>
#include <vector>

namespace htonal {

struct CellTextStyle {
  int cellPx = 18;
  int fontPx = 36;
  int rowPx = 36;        // rows are separated by CR LF in the text
  bool centred = false;  // each row centred in the label, else from its left edge
  QColor text;
  QColor background;
};

class CellTextLabel : public QWidget {
 public:
  CellTextLabel(QWidget* parent, const CellTextStyle& style);

  // Renders the rows once; painting then only copies them.
  void SetText(std::string_view gbk);
  const std::string& Text() const { return text_; }
  int RowCount() const { return static_cast<int>(rows_.size()); }
  // The pixels the glyphs cover (label coordinates), for a shaped window.
  QRegion GlyphRegion() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  struct Row {
    std::string gbk;
    QPixmap pixmap;
  };
  int RowLeft(const Row& row) const;
  QPixmap RenderRow(std::string_view gbk, const QColor& background) const;

  CellTextStyle style_;
  QFont font_;
  std::string text_;
  std::vector<Row> rows_;
};

// Draws one row of GBK text from (x, y), every byte in a cell of cellPx.
void DrawCellText(QPainter& painter, int x, int y, int cellPx, int rowPx, std::string_view gbk);

}  // namespace htonal
