/*
 * Tests the window's pure rules on plain numbers: how a dragged window is kept on screen, how bar
 * and volume values follow the mouse, and when tooltips appear and what they say. It also tests
 * which chosen audio files are taken from a folder.
 */
#include "mainwin/window_rules.h"

#include <gtest/gtest.h>

#include "ui/file_choice.h"
#include "platform/file_system.h"
#include "test_support.h"

namespace htonal {
namespace {

// Only the left and top are clamped: a left of 2000 stays, while a top of 639 becomes 768 - 30 -
// 100 = 638.
TEST(WindowRules, MovesAreClampedOnScreen) {
  struct Case {
    Point wanted, expected;
  };
  // Screen 0..1024 x 0..768, window 100 high: the top may be at most 768 - 30 - 100.
  const Case cases[] = {
      {{100, 100}, {100, 100}}, {{-5, 100}, {0, 100}},   {{100, -1}, {100, 0}},   {{100, 638}, {100, 638}},
      {{100, 639}, {100, 638}}, {{-40, 900}, {0, 638}},  {{2000, 10}, {2000, 10}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClampWindowPosition(c.wanted, 100, 0, 0, 768), c.expected) << c.wanted.x << "," << c.wanted.y;
  }
  // Here the highest allowed top is 120 - 30 - 100 = -10, and the clamp to 0 applies after it.
  EXPECT_EQ(ClampWindowPosition({0, 0}, 100, 0, 0, 120), (Point{0, 0}));  // too low a screen: the top wins
}

TEST(WindowRules, BarAndVolumeUnderTheMouse) {
  // cursor x - window left - grab - 16 + 5, within the marks
  EXPECT_EQ(ThumbDragBar(500 + 16 + 100 + 3 - 5, 500, 3, 0, 240), 100);
  // Results are clamped to the given marks, 20 and 200.
  EXPECT_EQ(ThumbDragBar(0, 500, 3, 20, 200), 20);
  EXPECT_EQ(ThumbDragBar(2000, 500, 3, 20, 200), 200);
  // A frame click gives the x less 8: 3 gives -5 and 58 gives 50.
  EXPECT_EQ(FrameClickBar(3), -5);
  EXPECT_EQ(FrameClickBar(58), 50);
  // A strip click doubles the offset and keeps it within 0..100: 30 gives 60, and 51 gives 102,
  // capped to 100.
  const int clicks[][2] = {{0, 0}, {1, 2}, {30, 60}, {50, 100}, {51, 100}, {59, 100}, {-3, 0}};
  for (const auto& c : clicks) EXPECT_EQ(VolumeFromStripClick(c[0]), c[1]) << c[0];
  // The knob offset is x less left, less 190, less the grab; 25 doubles to 50, and -9 and 99 clamp
  // to 0 and 100.
  EXPECT_EQ(VolumeFromKnobDrag(300 + 190 + 4 + 25, 300, 4), 50);
  EXPECT_EQ(VolumeFromKnobDrag(300 + 190 + 4 - 9, 300, 4), 0);
  EXPECT_EQ(VolumeFromKnobDrag(300 + 190 + 4 + 99, 300, 4), 100);
}

TEST(WindowRules, Tips) {
  // At 7 px per 'a', 22 letters fit and give no tip, while 23 (161 px) show the whole name.
  EXPECT_EQ(SongNameTip(std::string(22, 'a')), "");  // 154 px: fits
  EXPECT_EQ(SongNameTip(std::string(23, 'a')), std::string(23, 'a'));
  // With 183040 ms, 120 of a 240-step bar is 91.5 s, shown as 1:31. Positions outside the bar
  // clamp to 0:00 and 3:03, and with no song the tip is empty.
  EXPECT_EQ(BarTip(120, 183040, true), "1:31");
  EXPECT_EQ(BarTip(-8, 183040, true), "0:00");
  EXPECT_EQ(BarTip(260, 183040, true), "3:03");
  EXPECT_EQ(BarTip(120, 183040, false), "");
}

// At most 20 of 25 files are taken, in the given order. The folder gains one trailing '/' whether
// or not it had one. Taking stops at the first missing file, so s2 is dropped, and with no file
// taken the folder is empty.
TEST(FileChoice, TakesAtMostTwentyExistingFilesInOrder) {
  test::TempDir dir;
  std::vector<std::string> names;
  for (int i = 0; i < 25; ++i) {
    names.push_back("s" + std::to_string(i) + ".mp3");
    dir.Write(names.back(), "x");
  }
  const std::string folder = ProgramPath(dir.path().string());
  AudioChoice all = TakeChosenAudioFiles(folder, names);
  ASSERT_EQ(all.paths.size(), 20u);
  EXPECT_EQ(all.paths[0], folder + "/s0.mp3");
  EXPECT_EQ(all.folder, folder + "/");
  AudioChoice stopped = TakeChosenAudioFiles(folder + "/", {"s1.mp3", "missing.mp3", "s2.mp3"});
  EXPECT_EQ(stopped.paths, (std::vector<std::string>{folder + "/s1.mp3"}));
  EXPECT_EQ(TakeChosenAudioFiles(folder, {"missing.mp3"}).folder, "");
}

}  // namespace
}  // namespace htonal
