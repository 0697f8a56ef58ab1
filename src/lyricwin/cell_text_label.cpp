/*
 * Draws GBK text with each byte in a fixed-width cell. SetText splits the text into rows and
 * renders each row once into a pixmap on the background colour. paintEvent fills the exposed area
 * and copies only the rows that touch it, each placed at RowLeft. GlyphRegion redraws every row
 * onto a transparent image and thresholds its alpha into a one-bit mask for shaping a window.
 * DrawCellText is shared by all these paths, so painted pixels and the shape line up.
 */
#include "lyricwin/cell_text_label.h"

#include <QBitmap>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>

#include "platform/gbk_text.h"
#include "ui/qt_text.h"

namespace htonal {
namespace {

// Rows of a text separated by CR LF (a lone LF also ends a row).
std::vector<std::string_view> SplitRows(std::string_view text) {
  // For example, "a\r\nb" gives "a" and "b"; "a\r\n" gives only "a" (a trailing empty row is
  // dropped); "" gives one empty row, so a label always has at least one row.
  std::vector<std::string_view> rows;
  std::size_t begin = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != '\n') continue;
    std::string_view row = text.substr(begin, i - begin);
    if (!row.empty() && row.back() == '\r') row.remove_suffix(1);
    if (i < text.size() || !row.empty() || rows.empty()) rows.push_back(row);
    begin = i + 1;
  }
  return rows;
}

// Glyph pixels are those at least this opaque: the anti-aliased rim that
// would blend with the see-through colour stays outside.
constexpr int kGlyphAlpha = 96;

}  // namespace

void DrawCellText(QPainter& painter, int x, int y, int cellPx, int rowPx, std::string_view gbk) {
  for (std::size_t i = 0; i < gbk.size();) {
    // CharSize gives a character's byte count. Each byte takes one cell, so with cellPx 18 a
    // double-byte character gets 36 px and the next starts 36 px further right.
    const std::size_t n = CharSize(gbk, i);
    const int width = cellPx * static_cast<int>(n);
    const std::string_view ch = gbk.substr(i, n);
    // A single space is not drawn but still advances x by its cell.
    if (ch != " ") painter.drawText(QRect(x, y, width, rowPx), Qt::AlignCenter, Q(ch));
    x += width;
    i += n;
  }
}

CellTextLabel::CellTextLabel(QWidget* parent, const CellTextStyle& style)
    : QWidget(parent), style_(style), font_(SongFont(style.fontPx)) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  // A fill label grows every tick: only the newly uncovered strip is painted.
  setAttribute(Qt::WA_StaticContents);
}

QPixmap CellTextLabel::RenderRow(std::string_view gbk, const QColor& background) const {
  // The width is the byte count times cellPx, matching DrawCellText's advance. max(1, …) keeps an
  // empty row's pixmap valid.
  QPixmap pixmap(std::max(1, style_.cellPx * static_cast<int>(gbk.size())), style_.rowPx);
  pixmap.fill(background);
  QPainter painter(&pixmap);
  painter.setFont(font_);
  painter.setPen(style_.text);
  DrawCellText(painter, 0, 0, style_.cellPx, style_.rowPx, gbk);
  return pixmap;
}

void CellTextLabel::SetText(std::string_view gbk) {
  // The !rows_.empty() test lets a first SetText("") still build its row, since text_ also starts
  // empty.
  if (gbk == text_ && !rows_.empty()) return;
  text_.assign(gbk);
  rows_.clear();
  for (std::string_view row : SplitRows(text_)) rows_.push_back({std::string(row), RenderRow(row, style_.background)});
  update();
}

int CellTextLabel::RowLeft(const Row& row) const {
  if (!style_.centred) return 0;
  // For example, a width of 400 with a 10-byte row at 18 px gives (400 − 180) / 2 = 110. A row
  // wider than the label gets a negative left.
  return (width() - style_.cellPx * static_cast<int>(row.gbk.size())) / 2;
}

void CellTextLabel::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRect exposed = event->rect();
  painter.fillRect(exposed, style_.background);
  // Only the rows touching the exposed rectangle are drawn: with a top of 40 and rowPx 36, drawing
  // starts at row 1. With no rows, last is −1 and the loop does not run.
  const int first = std::max(0, exposed.top() / style_.rowPx);
  const int last = std::min(RowCount() - 1, exposed.bottom() / style_.rowPx);
  for (int r = first; r <= last; ++r) {
    const Row& row = rows_[static_cast<std::size_t>(r)];
    // Empty rows are skipped; the background fill above already covers them.
    if (!row.gbk.empty()) painter.drawPixmap(RowLeft(row), r * style_.rowPx, row.pixmap);
  }
}

QRegion CellTextLabel::GlyphRegion() const {
  if (rows_.empty() || width() <= 0 || height() <= 0) return {};
  QImage image(size(), QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    painter.setFont(font_);
    painter.setPen(style_.text);
    for (std::size_t r = 0; r < rows_.size(); ++r) {
      DrawCellText(painter, RowLeft(rows_[r]), static_cast<int>(r) * style_.rowPx, style_.cellPx, style_.rowPx,
                   rows_[r].gbk);
    }
  }
  // In the mono image, index 0 (color0) lies outside the region and index 1 (color1) inside; the
  // QBitmap built from it becomes the region.
  QImage bits(image.size(), QImage::Format_MonoLSB);
  bits.setColorCount(2);
  bits.setColor(0, QColor(Qt::color0).rgb());
  bits.setColor(1, QColor(Qt::color1).rgb());
  bits.fill(0);
  bool any = false;
  for (int y = 0; y < image.height(); ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if (qAlpha(line[x]) >= kGlyphAlpha) {
        bits.setPixel(x, y, 1);
        any = true;
      }
    }
  }
  // When no pixel reaches the threshold, an empty region is returned.
  if (!any) return {};
  return QRegion(QBitmap::fromImage(bits));
}

}  // namespace htonal
