#include "lyrics/lyric_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "lyrics/lyric_compiler.h"
#include "build_lyric.h"
#include "test_support.h"

namespace htonal {
namespace {

using test::G;
using test::U;

// Converts the UTF-8 source with G before compiling and building; tests that read the end sentinel
// pass their own length.
LyricDocument Build(std::string_view utf8Text, int32_t lengthMs = 60000) {
  return test::BuildLyric(G(utf8Text), lengthMs);
}

TEST(BuildLyricDocument, SortsLinesBetweenSentinels) {
  LyricDocument doc = Build("[ti:T][offset:500]\r\n[00:09.00]C\r\n[00:01.00][00:05.00]A我\r\n", 20000);
  ASSERT_EQ(doc.lastLine, 4);
  ASSERT_EQ(doc.LineCount(), 6);
  EXPECT_EQ(doc.title, "T");
  // The offset tag is stored negated: [offset:500] becomes -500.
  EXPECT_EQ(doc.offsetMs, -500);
  EXPECT_EQ(doc.loaded, 1);
  // The start sentinel lies 200000 ms before zero, and the end sentinel 200000 ms after the song
  // length of 20000.
  const int32_t starts[] = {-200000, 1000, 5000, 9000, 220000};
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(doc.lines[i].startMs, starts[i - 1]) << i;
  EXPECT_EQ(doc.Text(1).displayText, "");
  EXPECT_EQ(U(doc.Text(2).displayText), "A我");
  EXPECT_EQ(doc.lines[2].textIndex, doc.lines[3].textIndex);  // tags of one line share a text
  EXPECT_EQ(doc.Text(5).displayText, "");
  // longestDisplay is 3 because A takes one byte and 我 two in GBK.
  EXPECT_EQ(U(doc.allDisplayText), "\r\nA我\r\nA我\r\nC");
  EXPECT_EQ(doc.longestDisplay, 3);
}

TEST(BuildLyricDocument, EmptyOrRecordlessTextLeavesTheDocument) {
  LyricDocument doc = Build("[00:01]x");
  // An empty input and a header-only source both compile to an empty string, and the third text is
  // a compiled header with no record; none of the three replaces the line already built.
  BuildLyricDocument(doc, "", 1000, 1);
  BuildLyricDocument(doc, CompileLyrics("[ti:only a header]"), 1000, 1);
  BuildLyricDocument(doc, "t\r\na\r\nb\r\nc\r\n2000000", 1000, 1);
  EXPECT_EQ(doc.lastLine, 2);
  EXPECT_EQ(doc.Text(2).displayText, "x");
}

TEST(BuildLyricDocument, ForeignCompiledTextIsKeptInRange) {
  LyricDocument doc;
  // Compiled text is four header lines (title, artist, album, author), then a seven-digit offset
  // field equal to 2000000 minus the offset tag, then one record per line: seven digits of
  // milliseconds followed by the text. All three records here become lines, even with out-of-range
  // fields.
  BuildLyricDocument(doc, "t\r\na\r\nb\r\nc\r\n9999999\r\n9999999late\r\n-000005early\r\nab", 1000, 1);
  ASSERT_EQ(doc.lastLine, 4);
  // The field 9999999 would mean an offset of 7999999 ms; it is held to 100000.
  EXPECT_EQ(doc.offsetMs, 100000);
  // -000005 is raised to 0 and 9999999 lowered to 9000000, and the text behind the digits is kept.
  EXPECT_EQ(doc.lines[2].startMs, 0);
  EXPECT_EQ(doc.lines[4].startMs, 9000000);
  EXPECT_EQ(doc.Text(4).displayText, "late");
}

// Records of any order come out ascending by time, then by text, equal ones
// in their order of arrival: almost in order (lines sung again later), in
// reverse (every record leaves the rising run), and shuffled with many equal
// times and texts.
TEST(BuildLyricDocument, SortsRecordsOfAnyOrder) {
  for (int shape = 0; shape < 3; ++shape) {
    std::vector<std::pair<int32_t, std::string>> records;
    // This is a compiled header with zero offset; each loop step appends one record, its time
    // zero-padded to seven digits.
    std::string compiled = "t\r\na\r\nb\r\nc\r\n2000000";
    for (int32_t i = 0; i < 300; ++i) {
      // Shape 0 rises by 1000 ms, but every 25th record from i = 7 jumps 120000 later (i = 7 lands
      // at 127000). Shape 1 falls from 300000. Shape 2 wraps into 0 to 49000 with many repeats.
      const int32_t ms = shape == 0 ? i * 1000 + (i % 25 == 7 ? 120000 : 0)
                         : shape == 1 ? (300 - i) * 1000
                                      : i * 7919 % 50 * 1000;
      // Texts cycle through a, b and c, so equal times often carry equal texts too.
      records.emplace_back(ms, std::string(1, static_cast<char>('a' + i * 5 % 3)));
      char digits[16];
      std::snprintf(digits, sizeof digits, "%07d", ms);
      compiled += "\r\n" + std::string(digits) + records.back().second;
    }
    // A stable sort of the (time, text) pairs gives the expected order and keeps arrival order for
    // equal pairs.
    std::stable_sort(records.begin(), records.end());
    LyricDocument doc;
    BuildLyricDocument(doc, compiled, 1000000, 1);
    ASSERT_EQ(doc.lastLine, 301) << shape;
    for (int32_t i = 0; i < 300; ++i) {
      EXPECT_EQ(doc.lines[i + 2].startMs, records[i].first) << shape << " " << i;
      EXPECT_EQ(doc.Text(i + 2).displayText, records[i].second) << shape << " " << i;
      // Each record here has a text index of its own, in the order they came.
      if (i > 0 && doc.lines[i + 2].startMs == doc.lines[i + 1].startMs && records[i] == records[i - 1]) {
        // Equal records are not merged into one text, unlike the tags of one source line.
        EXPECT_LT(doc.lines[i + 1].textIndex, doc.lines[i + 2].textIndex) << shape << " " << i;
      }
    }
  }
}

// Compares every field of two documents, line by line and text by text; units are compared with ==
// inside EXPECT_TRUE, so a mismatch there prints only the index.
void ExpectSameDocument(const LyricDocument& a, const LyricDocument& b, std::string_view what) {
  EXPECT_EQ(a.title, b.title) << what;
  EXPECT_EQ(a.artist, b.artist) << what;
  EXPECT_EQ(a.album, b.album) << what;
  EXPECT_EQ(a.author, b.author) << what;
  EXPECT_EQ(a.offsetMs, b.offsetMs) << what;
  EXPECT_EQ(a.lastLine, b.lastLine) << what;
  EXPECT_EQ(a.allDisplayText, b.allDisplayText) << what;
  EXPECT_EQ(a.longestDisplay, b.longestDisplay) << what;
  EXPECT_EQ(a.loaded, b.loaded) << what;
  ASSERT_EQ(a.lines.size(), b.lines.size()) << what;
  for (std::size_t i = 0; i < a.lines.size(); ++i) {
    EXPECT_EQ(a.lines[i].startMs, b.lines[i].startMs) << what << " line " << i;
    EXPECT_EQ(a.lines[i].textIndex, b.lines[i].textIndex) << what << " line " << i;
  }
  ASSERT_EQ(a.texts.size(), b.texts.size()) << what;
  for (std::size_t i = 0; i < a.texts.size(); ++i) {
    EXPECT_EQ(a.texts[i].headLength, b.texts[i].headLength) << what << " text " << i;
    EXPECT_EQ(a.texts[i].tailLength, b.texts[i].tailLength) << what << " text " << i;
    EXPECT_EQ(a.texts[i].timedBody, b.texts[i].timedBody) << what << " text " << i;
    EXPECT_EQ(a.texts[i].displayText, b.texts[i].displayText) << what << " text " << i;
    EXPECT_TRUE(a.texts[i].units == b.texts[i].units) << what << " text " << i;
  }
}

// Lines of the usual form (canonical tags, then plain text) and of every
// other form, mixed: the direct build must give what compiling and building give.
TEST(BuildLyricDocumentFromText, GivesTheDocumentOfTheCompiledText) {
  // The texts cover stray brackets, a lone CR or LF inside a line, repeated and short time tags, a
  // lead byte cut at the end, out-of-order times, no tags and an empty text.
  const char* const texts[] = {
      "[ti:T][offset:500]\r\n[00:09.00]C\r\n[00:01.00][00:05.00]A我\r\n",
      "[00:01.00]我爱~你，啊\r\n[00:02]~~前面的波浪\r\n[00:03.456][00:01.00]又一行\r\n",
      "[00:01.00](男)我爱你(合)\r\n[00:02.00]a  b\r\n[00:03.00]（全角）　空白\r\n[1:2.5]短的标签",
      "[00:04.00]a\rb\nc\r\n[00:05.00]x[\ny\r\n[00:06.00][00:06.00]重复的时间\r\n",
      "[00:12]34]\r\n[00:59.99]z\r\n[00:60.00]不是时间\r\n[ar:A]b]\r\n[00:07.00]",
      "[00:01.00]\x81]\x83~乚儈\r\n[00:02.00]结尾的半个字\x81",
      "[00:03.00]c\r\n[00:01.00]a\r\n[00:02.00]b\r\n[00:01.00]again\r\n[02:00.005]later",
      "[00:01.00]我们 一起 baby\r\n[00:02.00][01:02.00]我们  一起 \r\n[00:03.00]（副歌）走过　岁月\r\n"
      "[00:04.00](女) 我们~ 一起\r\n[00:05.00]oh baby I love you\r\n[00:06.00]~ ~我们",
      "no tags at all",
      "",
  };
  LyricDocument reused;
  for (const char* utf8 : texts) {
    const std::string text = G(utf8);
    LyricDocument viaText;
    BuildLyricDocument(viaText, CompileLyrics(text), 60000, 1);
    LyricDocument direct;
    BuildLyricDocumentFromText(direct, text, 60000, 1);
    ExpectSameDocument(direct, viaText, utf8);
    // A text without records leaves the reused document as it was, so it would not match the empty
    // fresh build; such texts skip the reuse check.
    if (viaText.lastLine == 0) continue;
    BuildLyricDocumentFromText(reused, text, 60000, 1);  // over the document of the text before
    ExpectSameDocument(reused, viaText, utf8);
  }
}

TEST(BuildLyricDocumentFromText, TextWithoutRecordsLeavesTheDocument) {
  LyricDocument doc = Build("[00:01]x");
  BuildLyricDocumentFromText(doc, "", 1000, 1);
  BuildLyricDocumentFromText(doc, "[ti:only a header]", 1000, 1);
  EXPECT_EQ(doc.lastLine, 2);
  EXPECT_EQ(doc.Text(2).displayText, "x");
  // The [ti:] value is not applied either when the text has no time tag.
  EXPECT_EQ(doc.title, "");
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
