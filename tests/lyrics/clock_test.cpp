/*
 * Checks the timing side of lyric display on documents built from short GBK texts. It covers which
 * line is current at a position, how many pixels of that line are filled, the 0 to 20 step within
 * a line and the list progress built from it. It also covers the frames that UpdateLyricDisplay
 * hands to a LyricView. The UpdateLyricDisplay tests carry one LyricState across calls, so whether
 * a frame is marked lineChanged depends on the line the previous call showed.
 */
#include "lyrics/lyric_clock.h"

#include <gtest/gtest.h>

#include <vector>

#include "lyrics/lyric_builder.h"
#include "lyrics/lyric_compiler.h"
#include "build_lyric.h"
#include "test_support.h"

namespace htonal {
namespace {

using test::G;
using test::U;

// This is the song length unless a test passes its own; the end sentinel and the last line's
// interval both depend on it.
constexpr int32_t kLength = 30000;

LyricDocument Build(std::string_view utf8Text, int32_t lengthMs = kLength) {
  return test::BuildLyric(G(utf8Text), lengthMs);
}

TEST(FindCurrentLine, LineBecomesCurrentAtStartPlusOffset) {
  LyricDocument doc = Build("[00:05.00]a\r\n[00:10.00]b\r\n[00:20.00]c");
  struct Case {
    int32_t offset, position, line;
  } cases[] = {
      {0, 0, 1},        {0, 4990, 1},    {0, 5000, 2},    {0, 9990, 2},     {0, 10000, 3},
      {0, 29990, 4},    {0, kLength, 4}, {-500, 9490, 2}, {-500, 9500, 3},  {500, 10490, 2},
      {500, 10500, 3},  {-6000, 0, 1},   {6000, 10, 1},   {6000, kLength, 4},
  };
  for (const auto& c : cases) {
    doc.offsetMs = c.offset;
    EXPECT_EQ(FindCurrentLine(doc, c.position, kLength), c.line) << c.offset << " " << c.position;
  }
  // A default document has no lines and gives 0.
  EXPECT_EQ(FindCurrentLine(LyricDocument{}, 100, kLength), 0);
}

TEST(FindCurrentLine, ALineBeyondTheSongStillEndsTheSearch) {
  LyricDocument doc = Build("[00:01.00]a\r\n[100:00.00]b", 2000);  // end sentinel below the last line
  EXPECT_EQ(FindCurrentLine(doc, 1500, 2000), 2);
  EXPECT_EQ(FindCurrentLine(doc, 1999, 2000), 2);
}

TEST(FillWidthPixels, OneDoubleByteCharacter) {
  LyricDocument doc = Build("[00:10.00]我\r\n[00:14.00]x");
  struct Case {
    int32_t position, px;
  } cases[] = {{10000, 0}, {11000, 9}, {12000, 18}, {13000, 27}, {13990, 35}, {9000, 0}};
  for (const auto& c : cases) EXPECT_EQ(FillWidthPixels(doc, 2, c.position, kLength), c.px) << c.position;
  // FillBoundary gives the filled width in bytes: 9 pixels are half of one 18-pixel byte.
  EXPECT_DOUBLE_EQ(FillBoundary(doc, 2, 11000, kLength), 0.5);
}

TEST(FillWidthPixels, HeadTailMiddleNotesAndTildes) {
  // Body 我爱你,(笑)啊: U = 9; 爱 has three units, the comma and note none.
  LyricDocument doc = Build("[00:00.00](男)我爱~你,(笑)啊(完)\r\n[00:09.00]x");
  struct Case {
    int32_t position, px;
  } cases[] = {
      {0, 0},        // line 1 at position 0: nothing sung
      {1, 0},        // unit 1 begins
      {1000, 18},    // half of 我
      {2000, 36},    // 爱 begins
      {3500, 54},    // half of 爱 (its "~" stretches it)
      {5000, 72},    // 你 begins
      {6999, 107},   // nearly the end of 你
      {7000, 198},   // 啊 begins: the comma and the note are filled whole at once
      {8000, 216},   // half of 啊
      {8990, 233},
  };
  // Each of the 9 units takes 1000 ms, and pixels count from the body, not the head. 我 covers 0 to
  // 36, 爱 with its ~ covers 36 to 72, and 你 covers 72 to 108. The comma and (笑) add 5 bytes (90
  // px), so 啊 starts at 198. At 6999 the fill is 72 + 36 x 1999 / 2000 = 107.98, truncated to 107.
  for (const auto& c : cases) {
    int32_t line = FindCurrentLine(doc, c.position, kLength);
    EXPECT_EQ(FillWidthPixels(doc, line, c.position, kLength), c.px) << c.position;
  }
}

TEST(FillWidthPixels, InterludeFillsItsDotsEvenly) {
  LyricDocument doc = Build("[00:01.00]a\r\n[00:05.00]\r\n[00:07.00]b\r\n[00:08.00]");
  EXPECT_TRUE(IsInterlude(doc, 3));
  EXPECT_FALSE(IsInterlude(doc, 5));  // an empty last line shows nothing
  // The dots span 10 bytes (180 pixels) over 5000 to 7000: 6000 fills half, 90, and 6990 gives
  // 179.1, truncated to 179.
  EXPECT_EQ(FillWidthPixels(doc, 3, 5000, kLength), 0);
  EXPECT_EQ(FillWidthPixels(doc, 3, 6000, kLength), 90);
  EXPECT_EQ(FillWidthPixels(doc, 3, 6990, kLength), 179);
  EXPECT_DOUBLE_EQ(FillBoundary(doc, 3, 6000, kLength), 5.0);
  // 10 x 7000 / 10000 is exactly 7 bytes, 126 pixels (not 180 x 0.7 = 125.99...).
  LyricDocument even = Build("[00:00.00]\r\n[00:10.00]a", 20000);
  EXPECT_EQ(FillWidthPixels(even, 2, 7000, 20000), 126);
  EXPECT_EQ(FillWidthPixels(even, 2, 3500, 20000), 63);
  // The empty last line and the start sentinel fill nothing.
  EXPECT_EQ(FillWidthPixels(doc, 5, 9000, kLength), 0);
  EXPECT_EQ(FillWidthPixels(doc, 1, 500, kLength), 0);
}

TEST(FillWidthPixels, StaysInsideTheBodyWhenThePositionLeavesTheInterval) {
  LyricDocument doc = Build("[00:10.00]ab\r\n[00:12.00]c");
  EXPECT_EQ(FillWidthPixels(doc, 2, 0, kLength), 0);
  // Outside its interval a line is filled from none to whole: 36 pixels and step 20 are the maxima
  // for ab.
  EXPECT_EQ(FillWidthPixels(doc, 2, 20000, kLength), 36);
  EXPECT_EQ(ListStep(doc, 2, 0, kLength), 0);
  EXPECT_EQ(ListStep(doc, 2, 20000, kLength), 20);
  // A last line that starts after the song's end is current at the end, and
  // sung whole there: (p - t0) / (t1 - t0) of two negative spans is 1.
  LyricDocument late = Build("[00:10.00]ab\r\n[00:40.00]c");
  EXPECT_EQ(FindCurrentLine(late, kLength, kLength), 3);
  EXPECT_EQ(FillWidthPixels(late, 3, kLength, kLength), 18);
  EXPECT_EQ(ListStep(late, 3, kLength, kLength), 20);
}

TEST(ListStep, EmptyIntervalIsNoProgress) {
  LyricDocument doc = Build("[00:00.00]a\r\n[00:02.00]b");
  EXPECT_EQ(FindCurrentLine(doc, 0, kLength), 1);
  EXPECT_EQ(ListStep(doc, 1, 0, kLength), 0);
  // Steps run 0 to 20 over a line: 1000 of 2000 ms is 10, and 1999 gives 19.99, truncated to 19.
  EXPECT_EQ(ListStep(doc, 2, 1000, kLength), 10);
  EXPECT_EQ(ListStep(doc, 2, 1999, kLength), 19);
}

TEST(ListProgress, ConvertsBothWays) {
  LyricDocument doc = Build("[00:02.00]a\r\n[00:04.00]b\r\n[00:10.00]c", 20000);
  struct Case {
    int32_t position, progress;
  } cases[] = {{0, 0}, {1000, 10}, {2000, 20}, {3000, 30}, {4000, 40}, {7000, 50}, {10000, 60}, {15000, 70}};
  for (const auto& c : cases) {
    EXPECT_EQ(PositionToListProgress(doc, c.position, 20000), c.progress) << c.position;
    EXPECT_EQ(ListProgressToPosition(doc, c.progress, 20000), c.position) << c.progress;
  }
  EXPECT_EQ(PositionToListProgress(doc, 20000, 20000), 80);  // the end is the last line, fully scrolled
  EXPECT_EQ(ListProgressToPosition(doc, -30, 20000), 3000);
  // Progress at or beyond 80 maps to the song's end.
  EXPECT_EQ(ListProgressToPosition(doc, 80, 20000), 20000);
  EXPECT_EQ(ListProgressToPosition(doc, 1000, 20000), 20000);
  EXPECT_EQ(ListProgressToPosition(doc, 41, 20000), 4300);
  doc.offsetMs = -1000;
  EXPECT_EQ(ListProgressToPosition(doc, 0, 20000), -1000);
  EXPECT_EQ(ListProgressToPosition(doc, 20, 20000), 1000);
}

// Records every frame handed to the view.
class RecordingView : public LyricView {
 public:
  struct Shown {
    LyricFrame frame;
    std::string rowText[2], rowBody[2], current;
  };
  // Keeps owned copies of each row's text and body and of the current text next to the frame, one
  // entry per call.
  void ShowLyricFrame(const LyricFrame& f) override {
    Shown s{f, {std::string(f.rows[0].text), std::string(f.rows[1].text)},
            {std::string(f.rows[0].body), std::string(f.rows[1].body)}, std::string(f.currentText)};
    frames.push_back(s);
  }
  std::vector<Shown> frames;
};

TEST(UpdateLyricDisplay, SingleLineLaysOutOnlyWhenTheLineChanges) {
  LyricState state;
  state.document = Build("[00:01.00](男)我爱\r\n[00:03.00]\r\n[00:05.00]完");
  RecordingView view;
  LyricDisplaySettings settings{kModeDesktopSingle, true, 8000};
  // Every call sends a frame, but lineChanged is set only when the current line differs from the
  // one shown before.
  for (int32_t p : {1000, 1500, 3000, 4000, 5000}) UpdateLyricDisplay(state, settings, &view, p);
  ASSERT_EQ(view.frames.size(), 5u);
  EXPECT_TRUE(view.frames[0].frame.lineChanged);
  EXPECT_EQ(U(view.frames[0].rowText[0]), "男：我爱");
  EXPECT_EQ(U(view.frames[0].rowBody[0]), "我爱");
  // The head 男： takes 4 bytes of the row text and is not part of the body that gets filled.
  EXPECT_EQ(view.frames[0].frame.rows[0].headLength, 4);
  EXPECT_FALSE(view.frames[1].frame.lineChanged);
  // 500 of 2000 ms over the 72 pixels of 我爱 fills 18.
  EXPECT_EQ(view.frames[1].frame.fillPx, 18);
  EXPECT_TRUE(view.frames[2].frame.lineChanged);
  EXPECT_EQ(U(view.frames[2].rowText[0]), "●●●●●");
  EXPECT_EQ(U(view.frames[2].rowBody[0]), "●●●●●");
  // Half of the 180-pixel dots between 3000 and 5000.
  EXPECT_EQ(view.frames[3].frame.fillPx, 90);
  EXPECT_EQ(state.clock.currentLine, 4);
  EXPECT_EQ(state.clock.shownLine, 4);
  EXPECT_EQ(U(state.clock.shownText), "完");
  EXPECT_EQ(state.clock.position, 5000);
}

TEST(UpdateLyricDisplay, TwoLinesAlternateBetweenTheRows) {
  LyricState state;
  state.document = Build("[00:01.00]a\r\n[00:02.00]b\r\n[00:03.00]\r\n[00:04.00]d");
  RecordingView view;
  LyricDisplaySettings settings{kModeDesktopDouble, true, 6000};
  struct Case {
    int32_t position;
    const char* top;
    const char* bottom;
    int32_t fillRow;
  } cases[] = {
      {0, "a", "b", -1},          // before the first line: lines 2 and 3, no fill
      {1000, "a", "b", 0},        // line 2 on top, the next below
      {2000, "●●●●●", "b", 1},    // line 3 below, line 4 (empty) on top as dots
      {3000, "●●●●●", "d", 0},    // line 4 on top, line 5 below
      {4000, "●●●●●", "d", 1},    // the last line stays, the other row shows the one before
  };
  for (const auto& c : cases) {
    UpdateLyricDisplay(state, settings, &view, c.position);
    const auto& s = view.frames.back();
    EXPECT_TRUE(s.frame.lineChanged) << c.position;
    EXPECT_EQ(U(s.rowText[0]), c.top) << c.position;
    EXPECT_EQ(U(s.rowText[1]), c.bottom) << c.position;
    EXPECT_EQ(s.frame.fillRow, c.fillRow) << c.position;
  }
  UpdateLyricDisplay(state, settings, &view, 4500);
  EXPECT_FALSE(view.frames.back().frame.lineChanged);
  EXPECT_EQ(view.frames.back().frame.fillPx, 4);  // a quarter of the 18-pixel "d"
}

TEST(UpdateLyricDisplay, ListAndTooltipModes) {
  LyricState state;
  state.document = Build("[00:02.00]a\r\n[00:04.00]bb");
  RecordingView view;
  LyricDisplaySettings list{kModeList, true, 10000};
  UpdateLyricDisplay(state, list, &view, 1000);
  EXPECT_EQ(view.frames.back().frame.highlightTop, 110);
  EXPECT_EQ(view.frames.back().frame.listTop, 110);
  EXPECT_EQ(view.frames.back().current, "");
  UpdateLyricDisplay(state, list, &view, 5000);
  EXPECT_EQ(view.frames.back().frame.highlightTop, 117);
  EXPECT_EQ(view.frames.back().frame.listTop, 120 - 40 - 3);
  EXPECT_EQ(view.frames.back().current, "bb");
  UpdateLyricDisplay(state, list, &view, 10000);
  EXPECT_EQ(view.frames.back().frame.highlightTop, -120);

  LyricDisplaySettings tooltip{kModeTooltip, true, 10000};
  // Tooltip mode also sends the current line's text.
  UpdateLyricDisplay(state, tooltip, &view, 2500);
  EXPECT_EQ(view.frames.back().current, "a");
}

TEST(UpdateLyricDisplay, NothingWithoutALyricAndOnlyTheClockWhenSwitchedOff) {
  LyricState state;
  RecordingView view;
  // Without a loaded document nothing is sent and the clock does not move.
  UpdateLyricDisplay(state, {kModeDesktopSingle, true, 1000}, &view, 500);
  EXPECT_TRUE(view.frames.empty());
  EXPECT_EQ(state.clock.position, 0);
  state.document = Build("[00:01.00]a");
  // When switched off, no frame is sent but the clock still follows the position.
  UpdateLyricDisplay(state, {kModeDesktopSingle, false, 5000}, &view, 1500);
  EXPECT_TRUE(view.frames.empty());
  EXPECT_EQ(state.clock.currentLine, 2);
  EXPECT_EQ(state.clock.position, 1500);
}

}  // namespace
}  // namespace htonal
