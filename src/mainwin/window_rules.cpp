/*
 * Pure arithmetic for the main window on screen coordinates and layout constants, with no widgets
 * involved.
 */
#include "mainwin/window_rules.h"

#include <algorithm>

#include "mainwin/main_layout.h"
#include "playback/player_units.h"

namespace htonal {

Point ClampWindowPosition(Point wanted, int windowHeight, int screenLeft, int screenTop, int screenBottom) {
  Point p = wanted;
  // The bottom limit is applied before the left and top ones, so a window taller than the screen
  // keeps its top at screenTop.
  p.y = std::min(p.y, screenBottom - layout::kBottomMargin - windowHeight);
  p.x = std::max(p.x, screenLeft);
  p.y = std::max(p.y, screenTop);
  return p;
}

int32_t ThumbDragBar(int cursorX, int windowLeft, int grabOffset, int32_t startMark, int32_t endMark) {
  // The thumb is 10 px wide and stands 5 px left of its bar unit.
  int32_t bar = cursorX - windowLeft - grabOffset - layout::kBarLeft + 5;
  return std::clamp(bar, startMark, endMark);
}

int32_t FrameClickBar(int xInFrame) { return xInFrame - layout::kFrameToBar; }

// Two volume units per pixel: x 20 gives 40, x 51 or more gives 100, and a negative x gives 0.
int32_t VolumeFromStripClick(int xInStrip) { return xInStrip > 50 ? 100 : std::max(0, 2 * xInStrip); }

int32_t VolumeFromKnobDrag(int cursorX, int windowLeft, int grabOffset) {
  return std::clamp(2 * (cursorX - windowLeft - grabOffset - layout::kVolumeLeft), 0, 100);
}

std::string SongNameTip(std::string_view gbkName) {
  constexpr int kPxPerByte = 7, kLabelPx = 154;
  // At 22 bytes the name is 154 px and gets no tip; at 23 bytes it is 161 px and does.
  return static_cast<int>(gbkName.size()) * kPxPerByte > kLabelPx ? std::string(gbkName) : std::string();
}

std::string BarTip(int32_t bar, int32_t lengthMs, bool songOpen) {
  if (!songOpen) return "";
  return MinutesSeconds(TimeFromBar(std::clamp(bar, 0, kBarUnits), lengthMs));
}

}  // namespace htonal
