/*
 * Checks AnalyseLyricLine, which splits one GBK lyric line into a display text, the byte lengths
 * of a leading and a trailing note, a timed body, and one UnitRecord per timed-body byte. Worked
 * cases pin down notes, punctuation, tildes and the cap on recorded offsets. A seeded random test
 * compares the short routes, both fresh and through AnalyseLyricLineInto on a reused LineText,
 * with AnalyseLyricLinePlain.
 */
#include "lyrics/line_analysis.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "test_support.h"

namespace htonal {
namespace {

using test::G;
using test::U;

// Prints the bytes as hex pairs so a failing random line can be read; buf holds two digits, the
// space and the terminator.
std::string Hex(std::string_view bytes) {
  std::string out;
  char buf[4];
  for (unsigned char b : bytes) {
    std::snprintf(buf, sizeof buf, "%02X ", b);
    out += buf;
  }
  return out;
}

TEST(AnalyseLyricLine, WorkedExample) {
  LineText t = AnalyseLyricLine(G("(男)我爱~你,(笑)啊"));
  EXPECT_EQ(U(t.displayText), "男：我爱你,(笑)啊");
  EXPECT_EQ(t.headLength, 4);
  EXPECT_EQ(t.tailLength, 0);
  EXPECT_EQ(U(t.timedBody), "我爱~你啊");
  // The four numbers match: offset in the display body, offset in the timed body, byte width, and
  // unit count. 你 is at 4 in 我爱你 but at 5 in 我爱~你, and 爱 has 3 units for its 2 bytes and one ~.
  // Each record repeats once per unit.
  const UnitRecord want[] = {{0, 0, 2, 2},  {0, 0, 2, 2},  {2, 2, 2, 3}, {2, 2, 2, 3}, {2, 2, 2, 3},
                             {4, 5, 2, 2},  {4, 5, 2, 2},  {11, 7, 2, 2}, {11, 7, 2, 2}};
  ASSERT_EQ(t.units.size(), 9u);
  for (std::size_t k = 0; k < 9; ++k) EXPECT_EQ(t.units[k], want[k]) << "unit " << k + 1;
}

TEST(AnalyseLyricLine, NotesAndUntimedCharacters) {
  struct Case {
    const char* text;
    const char* display;
    int head, tail;
    const char* timedBody;
  } cases[] = {
      {"(间奏)", "间奏：", 6, 0, ""},
      {"(男：)我", "男：我", 4, 0, "我"},
      {"( a:: )b", "a：b", 3, 0, "b"},
      {"我(笑)", "我(笑)", 0, 4, "我"},
      {"(男)我(笑)", "男：我(笑)", 4, 4, "我"},
      {"a,b.c?d!", "a,b.c?d!", 0, 0, "abcd"},
      {"好，的。吗？啊！", "好，的。吗？啊！", 0, 0, "好的吗啊"},
      {"a ~b", "a b", 0, 0, "ab"},
      {"a,~~b~", "a,b", 0, 0, "ab~"},
      {"a(x)b(y)c", "a(x)b(y)c", 0, 0, "abc"},
      {"儈~乚", "儈乚", 0, 0, "儈~乚"},
      {"", "", 0, 0, ""},
  };
  for (const auto& c : cases) {
    LineText t = AnalyseLyricLine(G(c.text));
    EXPECT_EQ(U(t.displayText), c.display) << c.text;
    EXPECT_EQ(t.headLength, c.head) << c.text;
    EXPECT_EQ(t.tailLength, c.tail) << c.text;
    EXPECT_EQ(U(t.timedBody), c.timedBody) << c.text;
    // Every case has one unit per timed-body byte.
    EXPECT_EQ(t.units.size(), t.timedBody.size()) << c.text;
  }
}

TEST(AnalyseLyricLine, TildesLengthenTheCharacterBeforeThem) {
  LineText t = AnalyseLyricLine(G("a~~我~"));
  ASSERT_EQ(t.units.size(), 6u);
  // a with two tildes takes 3 units, and 我 with one tilde also takes 3; 我 sits at byte 1 of the
  // display body and byte 3 of the timed body, after a~~.
  for (int k = 0; k < 3; ++k) EXPECT_EQ(t.units[k], (UnitRecord{0, 0, 1, 3}));
  for (int k = 3; k < 6; ++k) EXPECT_EQ(t.units[k], (UnitRecord{1, 3, 2, 3}));
}

TEST(AnalyseLyricLine, PositionsBeyond200AreRecordedAs200) {
  std::string text;
  for (int i = 0; i < 150; ++i) text += G("我");
  LineText t = AnalyseLyricLine(text);
  ASSERT_EQ(t.units.size(), 300u);
  // 150 characters make 300 bytes and units. Offsets up to 200 are kept, and later ones all read
  // 200, so unit 299 records 200.
  EXPECT_EQ(t.units[198], (UnitRecord{198, 198, 2, 2}));
  EXPECT_EQ(t.units[200], (UnitRecord{200, 200, 2, 2}));
  EXPECT_EQ(t.units[299], (UnitRecord{200, 200, 2, 2}));
}

TEST(AnalyseLyricLine, UnbalancedNotesStillEnd) {
  LineText t = AnalyseLyricLine("a(bc");
  EXPECT_EQ(t.displayText, "a(bc");
  // An unclosed ( removes the rest from timing but keeps it in the display; a lone ) is timed like
  // any byte.
  EXPECT_EQ(t.timedBody, "a");
  t = AnalyseLyricLine("(((");
  EXPECT_EQ(t.timedBody, "");
  t = AnalyseLyricLine("a)");
  EXPECT_EQ(t.timedBody, "a)");
}

// The short routes for the usual line give what the full step gives for
// every character: lines made of pieces that each route treats differently
// (double-byte characters, also with a trail byte below 0x80 or "~", blanks
// and marks, full-width punctuation, "~" runs, notes, stray bytes), of every
// length around the 64 bytes where the routes part.
TEST(AnalyseLyricLine, ShortRoutesAgreeWithTheFullStep) {
  const std::string pieces[] = {G("我"), G("爱"), "a", "Z", " ", "  ", ",", ".", "?", "!", "~", "~~", "(", ")",
                                G("，"), G("。"), G("？"), G("！"), G("　"), G("（"), G("）"), G("："), "\x81\x40",
                                "\x83\x7E", "\x80", "\xFF", "\xA1", "\xA3", G("(男)"), G("(笑)")};
  const std::size_t kinds = sizeof pieces / sizeof pieces[0];
  uint32_t state = 2024;
  // A linear congruential generator with a fixed seed builds the same lines on every run; dropping
  // the low 8 bits avoids its short-period low bits.
  auto next = [&state](uint32_t bound) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % bound;
  };
  for (int round = 0; round < 6000; ++round) {
    std::string line;
    // Now and then a body longer than the records' fields reach.
    const std::size_t target = round % 10 == 0 ? 180 + next(220) : next(90);
    // Mostly the usual pieces (characters, blanks, letters), the rest now and then.
    while (line.size() < target) line += pieces[next(4) == 0 ? next(kinds) : next(5)];
    // Each line is tried whole and cut to the target, which may split a double-byte piece.
    for (const std::string& text : {line, line.substr(0, target)}) {
      const LineText plain = AnalyseLyricLinePlain(text);
      // Starting from the result of a longer line with notes checks that AnalyseLyricLineInto
      // leaves nothing of it behind.
      LineText reused = AnalyseLyricLine(G("(旧)很长的一行文字~~ 用来留下内存 abc"));
      AnalyseLyricLineInto(text, reused);
      // ASSERT ends the test at the first disagreement and prints the line's bytes.
      ASSERT_EQ(AnalyseLyricLine(text), plain) << Hex(text);
      ASSERT_EQ(reused, plain) << Hex(text);
    }
  }
}

}  // namespace
}  // namespace htonal
