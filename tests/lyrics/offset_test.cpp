/*
 * Tests the offset controls on documents that test::BuildLyric builds from LRC text and a song
 * length. The offset steps within its limits and can be reset. ApplyOffsetToTimes folds it into
 * the line start times. OffsetMenuText gives the menu text for an offset. In these documents the
 * first lyric line sits at index 2, and a sentinel line follows the last one.
 */
#include "lyrics/lyric_offset.h"

#include <gtest/gtest.h>

#include "lyrics/lyric_builder.h"
#include "lyrics/lyric_compiler.h"
#include "build_lyric.h"
#include "test_support.h"

namespace htonal {
namespace {

using test::U;

LyricDocument Build(std::string_view text, int32_t lengthMs = 60000) {
  return test::BuildLyric(text, lengthMs);
}

// Steps clamp at -100000 and 100000 ms. 201 steps of -500 would reach -100500 but stop at -100000.
// 2000 steps of +100 from -99800 stop at 100000.
TEST(LyricOffset, StepsStopAtTheLimits) {
  LyricDocument doc = Build("[00:01.00]a");
  for (int i = 0; i < 201; ++i) ShiftLyricOffset(doc, -500);
  EXPECT_EQ(doc.offsetMs, -100000);
  ShiftLyricOffset(doc, 200);
  EXPECT_EQ(doc.offsetMs, -99800);
  for (int i = 0; i < 2000; ++i) ShiftLyricOffset(doc, 100);
  EXPECT_EQ(doc.offsetMs, 100000);
  ResetLyricOffset(doc);
  EXPECT_EQ(doc.offsetMs, 0);
}

// A default document has no lyric loaded. Shifting does nothing, and reset and apply both leave a
// set offset as it is.
TEST(LyricOffset, NothingWithoutALoadedLyric) {
  LyricDocument doc;
  ShiftLyricOffset(doc, 500);
  EXPECT_EQ(doc.offsetMs, 0);
  doc.offsetMs = 300;
  ResetLyricOffset(doc);
  ApplyOffsetToTimes(doc, 1000);
  EXPECT_EQ(doc.offsetMs, 300);
}

// An offset of -3000 moves lines at 2000, 5000 and 9000 ms to 0 (clamped up from -1000), 2000 and
// 6000, then clears the offset. +5000 then gives 5000, 7000 and 11000, the last capped at the
// 10000 ms song length.
TEST(ApplyOffsetToTimes, MovesLinesWithinTheSong) {
  LyricDocument doc = Build("[00:02.00]a\r\n[00:05.00]b\r\n[00:09.00]c", 10000);
  doc.offsetMs = -3000;
  ApplyOffsetToTimes(doc, 10000);
  EXPECT_EQ(doc.lines[2].startMs, 0);
  EXPECT_EQ(doc.lines[3].startMs, 2000);
  EXPECT_EQ(doc.lines[4].startMs, 6000);
  EXPECT_EQ(doc.offsetMs, 0);
  doc.offsetMs = 5000;
  ApplyOffsetToTimes(doc, 10000);
  EXPECT_EQ(doc.lines[2].startMs, 5000);
  EXPECT_EQ(doc.lines[4].startMs, 10000);
  EXPECT_EQ(doc.lines[5].startMs, 210000);  // the end sentinel stays
}

TEST(ApplyOffsetToTimes, NeverBeyondTheTimeATagCanHold) {
  // A song over 150 minutes: a line moved past 9000000 ms could not be read back.
  LyricDocument doc = Build("[150:00.00]a\r\n[149:00]b", 9900000);
  doc.offsetMs = 100000;
  ApplyOffsetToTimes(doc, 9900000);
  // [150:00.00] is 9000000 ms and would become 9100000. [149:00] is 8940000 and would become
  // 9040000. Both stop at 9000000.
  EXPECT_EQ(doc.lines[2].startMs, 9000000);
  EXPECT_EQ(doc.lines[3].startMs, 9000000);
}

// A negative offset reads as earlier and a positive one as later. The value is shown in seconds
// with two decimals, rounded half up on its size: 1235 gives 1.24, and -4 gives 0.00 yet is still
// marked earlier.
TEST(OffsetMenuText, EarlierOrLaterInSeconds) {
  struct Case {
    int32_t offset;
    const char* text;
  } cases[] = {
      {-1230, "歌词偏移量：提前1.23秒"}, {0, "歌词偏移量：0.00秒"},
      {500, "歌词偏移量：滞后0.50秒"},   {-100000, "歌词偏移量：提前100.00秒"},
      {1235, "歌词偏移量：滞后1.24秒"},  {-4, "歌词偏移量：提前0.00秒"},
  };
  for (const auto& c : cases) EXPECT_EQ(U(OffsetMenuText(c.offset)), c.text) << c.offset;
}

}  // namespace
}  // namespace htonal
