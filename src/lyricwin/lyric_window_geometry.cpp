/*
 * Turns lyric lengths and screen sizes into window sizes, label boxes and positions with plain
 * integer arithmetic. Most functions stand alone; ListLabelLeft centres the width that
 * ListLabelWidth gives. WheelNotches keeps a running remainder between calls, so fractional wheel
 * deltas add up to whole notches.
 */
#include "lyricwin/lyric_window_geometry.h"

#include <algorithm>

#include "lyrics/lyric_clock.h"

namespace htonal::lyricwin {

// The two-line layout is 60 pixels wider and 56 taller than the one-line layout. For example, 20
// units in double mode give kDesktopCellPx*20 + 100 by 132; any other mode gives kDesktopCellPx*20
// + 40 by 76.
Size DesktopWindowSize(int32_t mode, int32_t longestDisplay) {
  if (mode == kModeDesktopDouble) return {kDesktopCellPx * longestDisplay + 100, 132};
  return {kDesktopCellPx * longestDisplay + 40, 76};
}

Size ListWindowSize(int32_t longestDisplay) { return {kListCellPx * longestDisplay + 40, kListHeight}; }

// Example: on a 1080-pixel screen with a 76-pixel window, lowest is 1080 - 76 - 100 = 904. A
// remembered top of -1 or 950 gives 904, while 300 is kept.
int32_t InitialTop(int32_t rememberedTop, int32_t windowHeight, int32_t screenHeight) {
  const int32_t lowest = screenHeight - windowHeight - kScreenBottomGap;
  if (rememberedTop < 0 || rememberedTop > lowest) return lowest;
  return rememberedTop;
}

// Integer division; a window wider than the screen gets a negative left edge.
int32_t CentredLeft(int32_t windowWidth, int32_t screenWidth) { return (screenWidth - windowWidth) / 2; }

int32_t DraggedTop(int32_t wantedTop, int32_t windowHeight, int32_t screenHeight) {
  // max before min: a window taller than the screen still starts at 0.
  return std::max(0, std::min(wantedTop, screenHeight - windowHeight - kDragBottomGap));
}

// row indexes kDesktopRowTop, so it must be 0 or 1. In double mode row 0 starts kDesktopRowMargin
// from the left edge and row 1 ends the same margin from the right edge; any other mode centres
// the label.
Box DesktopBaseBox(int32_t mode, int32_t row, int32_t windowWidth, int32_t byteLength) {
  const int32_t width = kDesktopCellPx * byteLength;
  int32_t left = (windowWidth - width) / 2;
  if (mode == kModeDesktopDouble) left = row == 0 ? kDesktopRowMargin : windowWidth - kDesktopRowMargin - width;
  return {left, kDesktopRowTop[row], width, kDesktopFontPx};
}

int32_t DesktopFillLeft(const Box& base, int32_t headLength) { return base.x + kDesktopCellPx * headLength; }

int32_t ListLabelLeft(int32_t windowWidth, int32_t longestDisplay) {
  return (windowWidth - ListLabelWidth(longestDisplay)) / 2;
}

int32_t ListLabelWidth(int32_t longestDisplay) { return kListCellPx * longestDisplay; }

int32_t ListLabelHeight(int32_t lastLine) { return kListRowPx * lastLine; }

// std::clamp needs its low bound not above its high bound, which holds for lastLine >= 0. Example:
// lastLine 5 keeps listTop between kListAnchorPx - 5*kListRowPx and kListAnchorPx.
int32_t ClampListTop(int32_t listTop, int32_t lastLine) {
  return std::clamp(listTop, kListAnchorPx - kListRowPx * lastLine, kListAnchorPx);
}

int32_t WheelOffsetStep(int32_t angleDelta, bool ctrlAlone) {
  if (angleDelta == 0) return 0;
  const int32_t step = ctrlAlone ? 10 : 100;
  return angleDelta > 0 ? -step : step;
}

// Division truncates toward zero, so the remainder keeps its sign. A pending 200 yields 1 notch
// and keeps 80; a pending -130 yields -1 and keeps -10. Opposite deltas therefore cancel before a
// notch is reached.
int32_t WheelNotches::Add(int32_t angleDelta) {
  pending_ += angleDelta;
  const int32_t notches = pending_ / 120;
  pending_ -= notches * 120;
  return notches;
}

}  // namespace htonal::lyricwin
