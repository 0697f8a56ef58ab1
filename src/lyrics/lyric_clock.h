// The lyric clock: a play position becomes the current line and the progress
// through it, and the lyric window of the current mode is told what to show.
#pragma once

#include <cstdint>
#include <string_view>

#include "lyrics/lyric_document.h"

namespace htonal {

// LyricWindowMode
inline constexpr int32_t kModeTooltip = 0;
inline constexpr int32_t kModeList = 1;
inline constexpr int32_t kModeDesktopSingle = 2;
inline constexpr int32_t kModeDesktopDouble = 3;

inline constexpr int32_t kDesktopCellPx = 18;      // one GBK byte of the desktop font
inline constexpr const char* kInterludeText = "\xA1\xF1\xA1\xF1\xA1\xF1\xA1\xF1\xA1\xF1";  // "●●●●●"
inline constexpr int32_t kListRowPx = 20;
inline constexpr int32_t kListAnchorPx = 120;

// The line current at a position: 1 at 0 (nothing sung yet), lastLine at the
// song's end, else the last line whose startMs + offsetMs <= position.
// 0 when no lyric is built.
int32_t FindCurrentLine(const LyricDocument& doc, int32_t positionMs, int32_t songLengthMs);

// Where the fill stands inside a line: byteStart + charBytes * frac bytes.
struct FillPoint {
  int32_t byteStart = 0;
  int32_t charBytes = 0;
  double frac = 0;  // 0..1
};
FillPoint FillBoundaryPoint(const LyricDocument& doc, int32_t line, int32_t positionMs,
                            int32_t songLengthMs);
// Filled bytes of the line's shown body (of the ten bytes of an interlude's dots).
double FillBoundary(const LyricDocument& doc, int32_t line, int32_t positionMs, int32_t songLengthMs);

// The elapsed fraction (p - t0) / (t1 - t0) of a line's interval, kept
// within 0..1; 0 for an empty interval.
double LineFraction(const LyricDocument& doc, int32_t line, int32_t positionMs, int32_t songLengthMs);

// An interior line without text, shown as "●●●●●".
bool IsInterlude(const LyricDocument& doc, int32_t line);

// The desktop window's fill width in pixels: whole cells for the characters
// sung, the current one growing over its units; for an interlude its dots
// evenly over the interval; 0 for sentinels and untimed lines.
int32_t FillWidthPixels(const LyricDocument& doc, int32_t line, int32_t positionMs,
                        int32_t songLengthMs, int32_t cellPx = kDesktopCellPx);

// The scroll step inside a line, 0..20.
int32_t ListStep(const LyricDocument& doc, int32_t line, int32_t positionMs, int32_t songLengthMs);
// Progress in twentieths of a line, and back.
int32_t PositionToListProgress(const LyricDocument& doc, int32_t positionMs, int32_t songLengthMs);
int32_t ListProgressToPosition(const LyricDocument& doc, int32_t progress, int32_t songLengthMs);

// One row of the desktop window: the text shown, the body that the fill
// covers (the text without head and tail notes) and where the body begins.
// The texts are views into the document (or the interlude's dots), valid
// while the document is not rebuilt.
struct DesktopRow {
  int32_t line = 0;
  std::string_view text;
  std::string_view body;
  int32_t headLength = 0;
};

// What the lyric window of the current mode shows at one tick. Desktop rows
// are filled in only when lineChanged; otherwise only the fill moves.
struct LyricFrame {
  int32_t mode = kModeTooltip;
  int32_t line = 0;          // the current line
  bool lineChanged = false;  // texts and positions must be laid out again
  // Tooltip (mode 0) and list highlight (mode 1): the current line's display text.
  std::string_view currentText;
  // Scrolling list (mode 1): tops of the highlight label and of the list label.
  int32_t highlightTop = 0;
  int32_t listTop = 0;
  // Desktop (modes 2 and 3): rows[0] is the first row, rows[1] the second
  // (mode 3 only); the fill grows in fillRow (-1: none) to fillPx pixels.
  DesktopRow rows[2];
  int32_t fillRow = -1;
  int32_t fillPx = 0;
};

// The lyric windows implement this; the clock calls it on every update.
class LyricView {
 public:
  virtual ~LyricView() = default;
  virtual void ShowLyricFrame(const LyricFrame& frame) = 0;
};

struct LyricDisplaySettings {
  int32_t mode = kModeDesktopSingle;
  bool lyricsOn = true;  // the main window's lyric switch
  int32_t songLengthMs = 0;
};

// The per-tick entry point. Nothing happens without a loaded lyric; with the
// lyric switch off only the clock moves.
void UpdateLyricDisplay(LyricState& state, const LyricDisplaySettings& settings, LyricView* view,
                        int32_t positionMs);

// The frame for a line and position (what UpdateLyricDisplay hands the view).
LyricFrame ComposeLyricFrame(const LyricState& state, const LyricDisplaySettings& settings,
                             int32_t line, int32_t positionMs);

}  // namespace htonal
