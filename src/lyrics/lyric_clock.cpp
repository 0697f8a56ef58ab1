/*
 * Turns a play position into the current lyric line and the progress through it, then builds what
 * the active window mode shows. Each line's interval runs from its start to the next line's start,
 * both shifted by the document offset, with the sentinels counting as 0 and the song length.
 * FindCurrentLine picks the line, and LineFraction within that interval drives three things: the
 * desktop fill, the list scroll step and the interlude dots. UpdateLyricDisplay is the per-tick
 * path: it stores the position and line in state.clock, composes a frame and hands it to the view.
 * ComposeLyricFrame compares the line with clock.shownLine, so that field must be updated only
 * after composing.
 */
#include "lyrics/lyric_clock.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "lyrics/lyric_builder.h"

namespace htonal {
namespace {

// A line is usable only if the entry after it exists, because its interval ends at that entry's
// start.
bool ValidLine(const LyricDocument& doc, int32_t line) {
  return doc.lastLine > 0 && line >= 1 && line <= doc.lastLine &&
         line + 1 < static_cast<int32_t>(doc.lines.size());
}

// The interval of a line: from its start (the start sentinel counts as 0) to
// the next line's start (the end sentinel counts as the song length), shifted
// by the offset.
int64_t LineStart(const LyricDocument& doc, int32_t line, int32_t songLengthMs) {
  if (line <= 1) return doc.offsetMs;
  if (line > doc.lastLine) return static_cast<int64_t>(songLengthMs) + doc.offsetMs;
  return static_cast<int64_t>(doc.lines[line].startMs) + doc.offsetMs;
}

int64_t LineEnd(const LyricDocument& doc, int32_t line, int32_t songLengthMs) {
  return LineStart(doc, line + 1, songLengthMs);
}

// Tooltip and list text, where an interlude stays empty, unlike RowText, which substitutes the
// dots.
std::string_view DisplayText(const LyricDocument& doc, int32_t line) {
  if (line < 1 || line > doc.lastLine) return {};
  return doc.Text(line).displayText;
}

std::string_view RowText(const LyricDocument& doc, int32_t line) {
  if (line < 1 || line > doc.lastLine) return {};
  if (IsInterlude(doc, line)) return kInterludeText;
  return doc.Text(line).displayText;
}

DesktopRow MakeRow(const LyricDocument& doc, int32_t line) {
  DesktopRow row;
  row.line = line;
  row.text = RowText(doc, line);
  if (line < 1 || line > doc.lastLine || IsInterlude(doc, line)) {
    row.body = row.text;
    return row;
  }
  const LineText& t = doc.Text(line);
  row.headLength = t.headLength;
  // Body is text minus headLength bytes in front and tailLength at the end: 10 bytes with head 2
  // and tail 3 give bytes 2..6.
  row.body = row.text.substr(static_cast<std::size_t>(t.headLength),
                             row.text.size() - static_cast<std::size_t>(t.headLength + t.tailLength));
  return row;
}

}  // namespace

int32_t FindCurrentLine(const LyricDocument& doc, int32_t positionMs, int32_t songLengthMs) {
  // The search below reads lines[1..lastLine], so the array must hold both sentinels.
  if (doc.lastLine <= 0 || static_cast<int32_t>(doc.lines.size()) < doc.lastLine + 2) return 0;
  // The exact ends are fixed so position 0 and the song's end never depend on the offset.
  if (positionMs == 0) return 1;
  if (positionMs == songLengthMs) return doc.lastLine;
  // Shifting the position instead of each line's time: offset 500 at 6000 ms searches 5500.
  const int64_t q = static_cast<int64_t>(positionMs) - doc.offsetMs;
  auto first = doc.lines.begin() + 1;
  auto last = doc.lines.begin() + doc.lastLine + 1;  // the end sentinel bounds the search
  auto it = std::upper_bound(first, last, q,
                             [](int64_t v, const LyricLine& l) { return v < l.startMs; });
  int32_t i = static_cast<int32_t>(it - doc.lines.begin());
  return std::max(1, i - 1);
}

double LineFraction(const LyricDocument& doc, int32_t line, int32_t positionMs, int32_t songLengthMs) {
  if (!ValidLine(doc, line)) return 0;
  int64_t t0 = LineStart(doc, line, songLengthMs);
  int64_t t1 = LineEnd(doc, line, songLengthMs);
  // An empty interval, such as two lines with the same time, would divide by zero.
  if (t1 == t0) return 0;
  // A line that starts after the song's end has t1 < t0; the quotient of two
  // negative spans is still its progress.
  double f = static_cast<double>(positionMs - t0) / static_cast<double>(t1 - t0);
  return std::clamp(f, 0.0, 1.0);
}

bool IsInterlude(const LyricDocument& doc, int32_t line) {
  return line > 1 && line < doc.lastLine && ValidLine(doc, line) && doc.Text(line).displayText.empty();
}

namespace {
// The interlude's filled bytes of its ten: 10 x (p - t0) / (t1 - t0), 0..10.
double InterludeFill(const LyricDocument& doc, int32_t line, int32_t positionMs, int32_t songLengthMs) {
  int64_t t0 = LineStart(doc, line, songLengthMs);
  int64_t t1 = LineEnd(doc, line, songLengthMs);
  if (t1 == t0) return 0;
  double filled = 10.0 * static_cast<double>(positionMs - t0) / static_cast<double>(t1 - t0);
  return std::clamp(filled, 0.0, 10.0);
}
}  // namespace

FillPoint FillBoundaryPoint(const LyricDocument& doc, int32_t line, int32_t positionMs,
                            int32_t songLengthMs) {
  if (!ValidLine(doc, line)) return {};
  const UnitRecords& units = doc.Text(line).units;
  if (units.empty()) return {};
  const std::size_t count = units.size();
  // Progress is spread evenly over the line's units. With 4 units at fraction 0.6, u = 2.4 and k =
  // 3; a unit with unitStart 2 and charUnits 1 gives frac 0.4.
  double u = LineFraction(doc, line, positionMs, songLengthMs) * static_cast<double>(count);
  // At fraction 1, u equals count, so k is capped to stay on the last unit.
  std::size_t k = std::min(static_cast<std::size_t>(u) + 1, count);
  const UnitRecord& unit = units[k - 1];
  double frac = (u - unit.unitStart) / unit.charUnits;
  return {unit.byteStart, unit.charBytes, std::clamp(frac, 0.0, 1.0)};
}

double FillBoundary(const LyricDocument& doc, int32_t line, int32_t positionMs, int32_t songLengthMs) {
  if (IsInterlude(doc, line)) return InterludeFill(doc, line, positionMs, songLengthMs);
  FillPoint f = FillBoundaryPoint(doc, line, positionMs, songLengthMs);
  return f.byteStart + f.charBytes * f.frac;
}

int32_t FillWidthPixels(const LyricDocument& doc, int32_t line, int32_t positionMs,
                        int32_t songLengthMs, int32_t cellPx) {
  if (IsInterlude(doc, line)) {
    return static_cast<int32_t>(cellPx * InterludeFill(doc, line, positionMs, songLengthMs));
  }
  FillPoint f = FillBoundaryPoint(doc, line, positionMs, songLengthMs);
  // Whole cells before the current character, plus its partial width truncated. byteStart 4,
  // charBytes 2, frac 0.4 and 18 px give 72 + 14 = 86.
  return cellPx * f.byteStart + static_cast<int32_t>(cellPx * f.charBytes * f.frac);
}

int32_t ListStep(const LyricDocument& doc, int32_t line, int32_t positionMs, int32_t songLengthMs) {
  // Truncated, so a line reaches 20 only at its very end.
  return static_cast<int32_t>(LineFraction(doc, line, positionMs, songLengthMs) * 20);
}

int32_t PositionToListProgress(const LyricDocument& doc, int32_t positionMs, int32_t songLengthMs) {
  int32_t line = FindCurrentLine(doc, positionMs, songLengthMs);
  if (line == 0) return 0;
  return 20 * (line - 1) + ListStep(doc, line, positionMs, songLengthMs);
}

int32_t ListProgressToPosition(const LyricDocument& doc, int32_t progress, int32_t songLengthMs) {
  if (doc.lastLine <= 0) return 0;
  int64_t v = std::llabs(static_cast<int64_t>(progress));
  // Capped at lastLine + 1, where t1 = t0, so large progress maps to the song length plus the
  // offset.
  int64_t line = std::min<int64_t>(v / 20 + 1, doc.lastLine + 1);
  int32_t i = static_cast<int32_t>(line);
  int64_t t0 = LineStart(doc, i, songLengthMs);
  int64_t t1 = i > doc.lastLine ? t0 : LineEnd(doc, i, songLengthMs);
  int64_t p = t0 + std::llround(static_cast<double>((t1 - t0) * (v % 20)) / 20.0);
  return static_cast<int32_t>(std::clamp<int64_t>(p, INT32_MIN, INT32_MAX));
}

LyricFrame ComposeLyricFrame(const LyricState& state, const LyricDisplaySettings& settings,
                             int32_t line, int32_t positionMs) {
  const LyricDocument& doc = state.document;
  const int32_t length = settings.songLengthMs;
  LyricFrame frame;
  frame.mode = settings.mode;
  frame.line = line;
  // Reads the line shown on the previous update, before UpdateLyricDisplay overwrites it.
  frame.lineChanged = line != state.clock.shownLine;
  switch (settings.mode) {
    case kModeTooltip:
      frame.currentText = DisplayText(doc, line);
      break;
    case kModeList: {
      int32_t step = ListStep(doc, line, positionMs, length);
      frame.currentText = DisplayText(doc, line);
      frame.highlightTop = positionMs == length ? -kListAnchorPx : kListAnchorPx - step;
      frame.listTop = kListAnchorPx - kListRowPx * (line - 1) - step;
      break;
    }
    case kModeDesktopSingle:
      if (frame.lineChanged) frame.rows[0] = MakeRow(doc, line);
      frame.fillRow = 0;
      frame.fillPx = FillWidthPixels(doc, line, positionMs, length);
      break;
    case kModeDesktopDouble: {
      // Lines 2, 4, 6 ... take the first row, the others the second.
      int32_t row = (line - 1) % 2 == 1 ? 0 : 1;
      int32_t other;
      if (line <= 1) {
        row = 0;
        other = 3;
        line = 2;
      } else if (line == doc.lastLine) {
        other = line - 1;
      } else {
        other = line + 1;
      }
      if (frame.lineChanged) {
        frame.rows[row] = MakeRow(doc, line);
        frame.rows[1 - row] = MakeRow(doc, other);
      }
      if (frame.line <= 1) {
        frame.fillRow = -1;
        frame.fillPx = 0;
      } else {
        frame.fillRow = row;
        frame.fillPx = FillWidthPixels(doc, line, positionMs, length);
      }
      break;
    }
    default:
      break;
  }
  return frame;
}

void UpdateLyricDisplay(LyricState& state, const LyricDisplaySettings& settings, LyricView* view,
                        int32_t positionMs) {
  LyricDocument& doc = state.document;
  if (!doc.loaded || doc.lastLine <= 0) return;
  LyricClock& clock = state.clock;
  clock.position = positionMs;
  clock.currentLine = FindCurrentLine(doc, positionMs, settings.songLengthMs);
  // With the switch off, the clock still follows the position, but shownLine stays unchanged.
  if (!settings.lyricsOn) return;
  LyricFrame frame = ComposeLyricFrame(state, settings, clock.currentLine, positionMs);
  if (frame.lineChanged) {
    clock.shownLine = clock.currentLine;
    // Desktop modes leave currentText empty, so their shown text comes from the filled row. Those
    // rows are set exactly when lineChanged is true.
    std::string_view shown = settings.mode >= kModeDesktopSingle && frame.fillRow >= 0
                                 ? frame.rows[frame.fillRow].text
                                 : frame.currentText;
    // Copied, because the views point into the document, which a rebuild replaces.
    clock.shownText.assign(shown);
    clock.shownLength = static_cast<int32_t>(shown.size());
  }
  if (view != nullptr) view->ShowLyricFrame(frame);
}

}  // namespace htonal
