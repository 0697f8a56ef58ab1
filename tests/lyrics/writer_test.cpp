/*
 * Tests WriteLrcText, which turns a built lyric document back into LRC text separated by CR LF:
 * header tags first, then one line per display line in time order. It also checks that the written
 * text builds back into the same lines.
 */
#include "lyrics/lrc_writer.h"

#include <gtest/gtest.h>

#include "lyrics/lyric_builder.h"
#include "lyrics/lyric_compiler.h"
#include "lyrics/lyric_offset.h"
#include "build_lyric.h"
#include "test_support.h"

namespace htonal {
namespace {

using test::G;
using test::U;

LyricDocument Build(std::string_view gbk, int32_t lengthMs = 600000) {
  return test::BuildLyric(gbk, lengthMs);
}

TEST(WriteLrcText, HeaderAndDisplayLinesInTimeOrder) {
  LyricDocument doc = Build(G("[ti:标题][ar:歌手][al:专辑][by:someone][offset:-250]\r\n"
                              "[00:05.00]\r\n[00:01.00][00:59.999](男)我~爱 你(笑)\r\n[00:00.00]起"));
  EXPECT_EQ(U(WriteLrcText(doc)),
            "[ti:标题]\r\n[ar:歌手]\r\n[al:专辑]\r\n[by:Veka]\r\n[offset:-250]\r\n"
            "[00:00.00]起\r\n[00:01.00]男：我爱 你(笑)\r\n[00:05.00]\r\n[00:59.99]男：我爱 你(笑)");
}

TEST(WriteLrcText, NothingWithoutALyricAndAZeroOffset) {
  EXPECT_EQ(WriteLrcText(LyricDocument{}), "");
  // A lyric without headers still gets all five header tags, with empty values and an offset of 0.
  LyricDocument doc = Build("[00:01.00]a");
  EXPECT_EQ(WriteLrcText(doc), "[ti:]\r\n[ar:]\r\n[al:]\r\n[by:Veka]\r\n[offset:0]\r\n[00:01.00]a");
  ShiftLyricOffset(doc, -500);  // lines shown earlier: the tag says 500
  EXPECT_NE(WriteLrcText(doc).find("[offset:500]"), std::string::npos);
}

// Minutes do not wrap at 60. 75:03.209 is written as 75:03.20 and reads back as 4503200 ms, and
// 150:00.00 is 9000000 ms, the longest time a tag can hold.
TEST(WriteLrcText, LinesPastOneHourKeepCountingMinutes) {
  LyricDocument doc = Build("[60:00.00]a\r\n[75:03.209]b\r\n[150:00.00]c", 9000000);
  std::string text = WriteLrcText(doc);
  EXPECT_NE(text.find("[60:00.00]a\r\n[75:03.20]b\r\n[150:00.00]c"), std::string::npos) << text;
  LyricDocument again = Build(text, 9000000);
  ASSERT_EQ(again.lastLine, 4);
  EXPECT_EQ(again.lines[2].startMs, 3600000);
  EXPECT_EQ(again.lines[3].startMs, 4503200);
  EXPECT_EQ(again.lines[4].startMs, 9000000);
}

// Offset, line count, start times and display texts survive writing and rebuilding, including
// lines given as [01:02.5] and [00:03].
TEST(WriteLrcText, WrittenTextReadsBackToTheSameLines) {
  LyricDocument doc = Build(G("[offset:120][00:01.23]一(二)三\r\n[00:03]\r\n[01:02.5][00:04]四~ 五"));
  LyricDocument again = Build(WriteLrcText(doc));
  ASSERT_EQ(again.lastLine, doc.lastLine);
  EXPECT_EQ(again.offsetMs, doc.offsetMs);
  for (int i = 2; i <= doc.lastLine; ++i) {
    EXPECT_EQ(again.lines[i].startMs, doc.lines[i].startMs) << i;
    EXPECT_EQ(again.Text(i).displayText, doc.Text(i).displayText) << i;
  }
}

}  // namespace
}  // namespace htonal
