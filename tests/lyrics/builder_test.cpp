#include "lyrics/lyric_builder.h"

#include <gtest/gtest.h>

#include "lyrics/lyric_compiler.h"
#include "test_support.h"

namespace htonal {
namespace {

using test::G;
using test::U;

LyricDocument Build(std::string_view utf8Text, int32_t lengthMs = 60000) {
  LyricDocument doc;
  BuildLyricDocument(doc, CompileLyrics(G(utf8Text)), lengthMs, 1);
  return doc;
}

TEST(BuildLyricDocument, SortsLinesBetweenSentinels) {
  LyricDocument doc = Build("[ti:T][offset:500]\r\n[00:09.00]C\r\n[00:01.00][00:05.00]A我\r\n", 20000);
  ASSERT_EQ(doc.lastLine, 4);
  ASSERT_EQ(doc.LineCount(), 6);
  EXPECT_EQ(doc.title, "T");
  EXPECT_EQ(doc.offsetMs, -500);
  EXPECT_EQ(doc.loaded, 1);
  const int32_t starts[] = {-200000, 1000, 5000, 9000, 220000};
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(doc.lines[i].startMs, starts[i - 1]) << i;
  EXPECT_EQ(doc.Text(1).displayText, "");
  EXPECT_EQ(U(doc.Text(2).displayText), "A我");
  EXPECT_EQ(doc.lines[2].textIndex, doc.lines[3].textIndex);  // tags of one line share a text
  EXPECT_EQ(doc.Text(5).displayText, "");
  EXPECT_EQ(U(doc.allDisplayText), "\r\nA我\r\nA我\r\nC");
  EXPECT_EQ(doc.longestDisplay, 3);
}

TEST(BuildLyricDocument, EmptyOrRecordlessTextLeavesTheDocument) {
  LyricDocument doc = Build("[00:01]x");
  BuildLyricDocument(doc, "", 1000, 1);
  BuildLyricDocument(doc, CompileLyrics("[ti:only a header]"), 1000, 1);
  BuildLyricDocument(doc, "t\r\na\r\nb\r\nc\r\n2000000", 1000, 1);
  EXPECT_EQ(doc.lastLine, 2);
  EXPECT_EQ(doc.Text(2).displayText, "x");
}

TEST(BuildLyricDocument, ForeignCompiledTextIsKeptInRange) {
  LyricDocument doc;
  BuildLyricDocument(doc, "t\r\na\r\nb\r\nc\r\n9999999\r\n9999999late\r\n-000005early\r\nab", 1000, 1);
  ASSERT_EQ(doc.lastLine, 4);
  EXPECT_EQ(doc.offsetMs, 100000);
  EXPECT_EQ(doc.lines[2].startMs, 0);
  EXPECT_EQ(doc.lines[4].startMs, 9000000);
  EXPECT_EQ(doc.Text(4).displayText, "late");
}

TEST(ClearLyricState, ForgetsEverything) {
  LyricState s;
  s.document = Build("[00:01]x");
  s.clock.currentLine = 2;
  s.clock.shownLine = 2;
  ClearLyricState(s);
  EXPECT_EQ(s.document.loaded, 0);
  EXPECT_EQ(s.document.lastLine, 0);
  EXPECT_TRUE(s.document.lines.empty());
  EXPECT_EQ(s.document.allDisplayText, "");
  EXPECT_EQ(s.clock.currentLine, 0);
  EXPECT_EQ(s.clock.shownLine, 0);
}

}  // namespace
}  // namespace htonal
