// Where the lyric windows stand and how big they are, the limits of their
// drags and the wheel's offset steps: plain numbers, no toolkit.
#pragma once

#include <cstdint>

#include "lyrics/lyric_clock.h"  // kDesktopCellPx, kListRowPx, kListAnchorPx

namespace htonal::lyricwin {

struct Size {
  int32_t w = 0, h = 0;
  bool operator==(const Size&) const = default;
};
struct Box {
  int32_t x = 0, y = 0, w = 0, h = 0;
  bool operator==(const Box&) const = default;
};
struct Rgb {
  int r = 0, g = 0, b = 0;
};

// The desktop window (modes 2 and 3).
inline constexpr int32_t kDesktopFontPx = 36;
inline constexpr int32_t kDesktopRowTop[2] = {20, 76};
inline constexpr int32_t kDesktopRowMargin = 20;  // the two-line layout's rows from the edges
inline constexpr Rgb kBaseColour{0, 164, 242};
inline constexpr Rgb kSungColour{239, 216, 7};
inline constexpr Rgb kKeyColour{214, 237, 236};
inline constexpr int kHoverOpacity = 150;  // of 255, while the background shows

// The scrolling list (mode 1).
inline constexpr int32_t kListFontPx = 20;
inline constexpr int32_t kListCellPx = 10;
inline constexpr int32_t kListHeight = 220;
inline constexpr int32_t kListFramePx = 20;
inline constexpr Rgb kListBackground{160, 255, 255};
inline constexpr Rgb kListStrip{79, 190, 223};
inline constexpr Rgb kListLabelBackground{130, 255, 255};
inline constexpr Rgb kListText{21, 83, 185};
inline constexpr Rgb kListUpperLine{0, 164, 242};
inline constexpr Rgb kListLowerLine{239, 216, 7};

inline constexpr int32_t kCornerEllipse = 11;
inline constexpr int32_t kScreenBottomGap = 100;  // a new window's distance from the screen bottom
inline constexpr int32_t kDragBottomGap = 30;     // a dragged window keeps this far from the bottom

Size DesktopWindowSize(int32_t mode, int32_t longestDisplay);
Size ListWindowSize(int32_t longestDisplay);

// The top of a new window: the remembered one, unless there is none (< 0) or
// the window would end less than 100 pixels above the screen's bottom; then
// 100 pixels above the bottom. The caller remembers the result.
int32_t InitialTop(int32_t rememberedTop, int32_t windowHeight, int32_t screenHeight);
// Horizontally centred on the screen.
int32_t CentredLeft(int32_t windowWidth, int32_t screenWidth);
// A dragged window's top: 0 .. screen height - window height - 30.
int32_t DraggedTop(int32_t wantedTop, int32_t windowHeight, int32_t screenHeight);

// The desktop labels of a row holding byteLength bytes: the base label, and
// the fill label's left edge and height (its width is the fill).
Box DesktopBaseBox(int32_t mode, int32_t row, int32_t windowWidth, int32_t byteLength);
int32_t DesktopFillLeft(const Box& base, int32_t headLength);

// The scrolling list: both text labels' left edge and width, and the list's
// top kept between its last line and its first line under the highlight.
int32_t ListLabelLeft(int32_t windowWidth, int32_t longestDisplay);
int32_t ListLabelWidth(int32_t longestDisplay);
int32_t ListLabelHeight(int32_t lastLine);
int32_t ClampListTop(int32_t listTop, int32_t lastLine);

// The lyric offset step of one wheel notch: away from the user (positive
// delta) the lyric comes 100 ms earlier, towards the user 100 ms later;
// 10 ms when exactly Ctrl is held. 0 for no movement.
int32_t WheelOffsetStep(int32_t angleDelta, bool ctrlAlone);

// Wheels that report in fractions of a notch (touchpads) add up to whole
// notches of 120; a mouse wheel gives one notch per event.
class WheelNotches {
 public:
  // The whole notches (signed) completed by this delta.
  int32_t Add(int32_t angleDelta);

 private:
  int32_t pending_ = 0;
};

}  // namespace htonal::lyricwin
