// The main window's arithmetic, kept apart from the widgets so it can be
// checked with plain numbers: the on-screen clamp, the bar and volume values
// under the mouse, and which tooltips show.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace htonal {

struct Point {
  int x = 0, y = 0;
  bool operator==(const Point&) const = default;
};

// The window's top-left after a move: left and top not below the screen's,
// the bottom edge at least 30 px above the screen's bottom.
Point ClampWindowPosition(Point wanted, int windowHeight, int screenLeft, int screenTop, int screenBottom);

// Dragging the thumb: the bar value under the cursor, kept within the marks.
int32_t ThumbDragBar(int cursorX, int windowLeft, int grabOffset, int32_t startMark, int32_t endMark);
// A Ctrl+click on the progress frame: the bar unit of x counted in the frame.
int32_t FrameClickBar(int xInFrame);
// A click on the volume fill or track at x counted from the strip's left.
int32_t VolumeFromStripClick(int xInStrip);
// Dragging the knob.
int32_t VolumeFromKnobDrag(int cursorX, int windowLeft, int grabOffset);

// The song-name label's tip: the whole name when it does not fit (7 px per
// byte against 154 px), else "".
std::string SongNameTip(std::string_view gbkName);
// The progress bar's tip: the time of the bar unit under the cursor, "" without a song.
std::string BarTip(int32_t bar, int32_t lengthMs, bool songOpen);

}  // namespace htonal
