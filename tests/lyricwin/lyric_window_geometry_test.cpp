#include "lyricwin/lyric_window_geometry.h"

#include <gtest/gtest.h>

namespace htonal::lyricwin {
namespace {

TEST(LyricWindowGeometry, SizesFollowTheLongestLine) {
  EXPECT_EQ(DesktopWindowSize(kModeDesktopSingle, 20), (Size{400, 76}));
  EXPECT_EQ(DesktopWindowSize(kModeDesktopDouble, 20), (Size{460, 132}));
  EXPECT_EQ(DesktopWindowSize(kModeDesktopSingle, 0), (Size{40, 76}));
  EXPECT_EQ(ListWindowSize(20), (Size{240, 220}));
  EXPECT_EQ(ListLabelLeft(240, 20), 20);
  EXPECT_EQ(ListLabelWidth(20), 200);
  EXPECT_EQ(ListLabelHeight(7), 140);
}

TEST(LyricWindowGeometry, InitialTopIsTheRememberedOneUnlessTooLow) {
  struct Case {
    int32_t remembered, height, screen, top;
  } cases[] = {
      {-1, 76, 768, 592},   // none remembered: 100 above the bottom
      {0, 76, 768, 0},      // the very top is a place too
      {300, 132, 768, 300},
      {536, 132, 768, 536},  // ends exactly 100 above the bottom
      {537, 132, 768, 536},  // one pixel lower: moved up
      {5000, 220, 768, 448},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InitialTop(c.remembered, c.height, c.screen), c.top) << c.remembered << " " << c.height;
  }
  EXPECT_EQ(CentredLeft(400, 1024), 312);
  EXPECT_EQ(CentredLeft(401, 1024), 311);
}

TEST(LyricWindowGeometry, DragKeepsTheWindowBetweenTheTopAndThirtyAboveTheBottom) {
  struct Case {
    int32_t wanted, top;
  } cases[] = {{-50, 0}, {0, 0}, {200, 200}, {662, 662}, {663, 662}, {2000, 662}};
  for (const Case& c : cases) EXPECT_EQ(DraggedTop(c.wanted, 76, 768), c.top) << c.wanted;
  EXPECT_EQ(DraggedTop(100, 900, 768), 0);  // taller than the screen: at the top
}

TEST(LyricWindowGeometry, DesktopRowsCentredOrAgainstTheirEdges) {
  // Single line: centred; two lines: first row 20 from the left, second 20 from the right.
  EXPECT_EQ(DesktopBaseBox(kModeDesktopSingle, 0, 400, 10), (Box{110, 20, 180, 36}));
  EXPECT_EQ(DesktopBaseBox(kModeDesktopSingle, 0, 400, 11), (Box{101, 20, 198, 36}));
  EXPECT_EQ(DesktopBaseBox(kModeDesktopDouble, 0, 460, 10), (Box{20, 20, 180, 36}));
  EXPECT_EQ(DesktopBaseBox(kModeDesktopDouble, 1, 460, 10), (Box{260, 76, 180, 36}));
  EXPECT_EQ(DesktopFillLeft(Box{20, 20, 180, 36}, 4), 92);
}

TEST(LyricWindowGeometry, ListTopStaysBetweenTheLastAndTheFirstLine) {
  EXPECT_EQ(ClampListTop(200, 5), 120);
  EXPECT_EQ(ClampListTop(120, 5), 120);
  EXPECT_EQ(ClampListTop(21, 5), 21);
  EXPECT_EQ(ClampListTop(20, 5), 20);
  EXPECT_EQ(ClampListTop(19, 5), 20);
  EXPECT_EQ(ClampListTop(-500, 5), 20);
}

TEST(LyricWindowGeometry, WheelSteps) {
  EXPECT_EQ(WheelOffsetStep(1, false), -100);  // away from the user: earlier
  EXPECT_EQ(WheelOffsetStep(-1, false), 100);
  EXPECT_EQ(WheelOffsetStep(1, true), -10);
  EXPECT_EQ(WheelOffsetStep(-1, true), 10);
  EXPECT_EQ(WheelOffsetStep(0, true), 0);
  WheelNotches notches;
  EXPECT_EQ(notches.Add(120), 1);
  EXPECT_EQ(notches.Add(60), 0);
  EXPECT_EQ(notches.Add(60), 1);
  EXPECT_EQ(notches.Add(-240), -2);
  EXPECT_EQ(notches.Add(-100), 0);
  EXPECT_EQ(notches.Add(100), 0);  // back where it started: nothing pending
  EXPECT_EQ(notches.Add(119), 0);
}

}  // namespace
}  // namespace htonal::lyricwin
