/*
 * Checks the pure helpers behind the lyric editor: the texts and millisecond values of its advance
 * and step lists, the tag written at a play position less an advance, tags shifted but kept
 * between 0 and the song length, reading a line's single leading tag, and the rules for blank
 * text, imported text and names taken from an audio path.
 */
#include "authoring/editor_tags.h"

#include <cstdio>

#include <gtest/gtest.h>

#include "test_support.h"

namespace htonal {
namespace {

using test::G;

TEST(EditorLists, ItemTextsAndValues) {
  // Item n is n times 100 ms, written with three digits.
  EXPECT_EQ(AdvanceItemText(0), G("提前000毫秒"));
  EXPECT_EQ(AdvanceItemText(3), G("提前300毫秒"));
  EXPECT_EQ(AdvanceItemText(9), G("提前900毫秒"));
  EXPECT_EQ(StepItemText(0), G("000毫秒"));
  EXPECT_EQ(StepItemText(5), G("500毫秒"));
  EXPECT_EQ(ItemMs(3), 300);
  // Index -1, no selection, counts as 0 ms.
  EXPECT_EQ(ItemMs(-1), 0);
  EXPECT_EQ(CurrentLineText(4, 10), G("当前行：4/10"));
}

TEST(EditorTags, SetButtonForms) {
  struct Case { int32_t position, advance; const char* tag; };
  const Case cases[] = {
      {1234, 300, "[00:00.93]"},  {200, 300, "[00:00.00]"},    {83456, 0, "[01:23.45]"},
      {3599999, 0, "[59:59.99]"}, {3600000, 0, "[01:00:00]"},  {3725000, 0, "[01:02:05]"},
      {3725990, 300, "[01:02:05]"}, {3600200, 300, "[59:59.90]"}, {-50, 0, "[00:00.00]"},
      {5000, -200, "[00:05.00]"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SetButtonTimeTag(TagTimeAt(c.position, c.advance)), c.tag) << c.position << " " << c.advance;
  }
}

TEST(EditorTags, ShiftButtonsKeepCountingMinutes) {
  // Shift tags never use the hours form, so 3725000 ms reads as minute 62.
  EXPECT_EQ(ShiftButtonTimeTag(3725000), "[62:05.00]");
  EXPECT_EQ(ShiftButtonTimeTag(50), "[00:00.05]");
  EXPECT_EQ(ShiftButtonTimeTag(-10), "[00:00.00]");
}

TEST(EditorTags, ShiftsStopAtZeroAndTheSongLength) {
  struct Case { int32_t tag, step; bool earlier; int32_t length, expected; };
  const Case cases[] = {
      {50, 100, true, 10000, 0},       {500, 100, true, 10000, 400},   {0, 500, true, 10000, 0},
      {9950, 100, false, 10000, 10000}, {9000, 500, false, 10000, 9500}, {10000, 100, false, 10000, 10000},
      {700, 0, true, 10000, 700},       {700, 0, false, 10000, 700},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShiftedTagTime(c.tag, c.step, c.earlier, c.length), c.expected) << c.tag << " " << c.step;
  }
}

TEST(ReadLineTagTime, AcceptsOneTagOfDigitsColonsAndDots) {
  struct Case { const char* line; std::optional<int32_t> ms; };
  const Case cases[] = {
      {"[01:23.45]text", 83450},
      {"[00:00.05]Hello", 50},
      {"[01:02:05]x", 3725000},
      {"[1:2:3:4]x", 3723000},
      {"[12]x", 0},
      {"[62:05.00]", 3725000},
      {"[00:10.00][01:20.00]text", std::nullopt},
      {"[ti:Song]", std::nullopt},
      {"[]x", std::nullopt},
      {"no tag", std::nullopt},
      {"]x[", std::nullopt},
      {"[00:01", std::nullopt},
      {"[-1:00]", std::nullopt},
      {"[:30]", 30000},
      {"[99999999999:00]", 2147483647},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadLineTagTime(c.line), c.ms) << c.line;
}

TEST(ReadLineTagTime, EveryTagOfTheWholeRangeReadsToItsExactMillisecond) {
  // [00:00.00] .. [99:59.99]: a binary fraction in between read [00:02.01] as 2009.
  char line[16];
  int wrong = 0;
  for (int m = 0; m < 100; ++m) {
    for (int cs = 0; cs < 6000; ++cs) {
      std::snprintf(line, sizeof line, "[%02d:%02d.%02d]", m, cs / 100, cs % 100);
      // Only the first four wrong tags are reported, so a broken reader cannot flood the output.
      if (ReadLineTagTime(line) != m * 60000 + cs * 10 && ++wrong < 5) ADD_FAILURE() << line;
    }
  }
  EXPECT_EQ(wrong, 0);
  struct Case { const char* line; int32_t ms; };
  const Case exact[] = {
      {"[00:02.019]", 2019}, {"[0.5:00]", 30000}, {"[00:01.0009999999999999999999]", 1000},
      {"[1.0000166666666666666666667:00]", 60001}, {"[00:00.1:00]", 6000}, {"[0.001:00:00]", 3600},
  };
  for (const Case& c : exact) EXPECT_EQ(ReadLineTagTime(c.line), c.ms) << c.line;
}

TEST(ReadLineTagTime, ASecondByteIsNoBracket) {
  // 乚 is 0x81 0x5D: its second byte looks like "]".
  EXPECT_EQ(ReadLineTagTime("[00:01.00]" + G("乚")), 1000);
  EXPECT_EQ(ReadLineTagTime("[00:01.00" + G("乚")), std::nullopt);
  // TagPrefixChars counts characters, not bytes, up to the last real "]": 歌 ] 词 ] are four, and 乚乚
  // has none.
  EXPECT_EQ(TagPrefixChars("[00:01.00]" + G("乚")), 10);
  EXPECT_EQ(TagPrefixChars(G("歌]词]") + "x"), 4);
  EXPECT_EQ(TagPrefixChars(G("乚乚")), 0);
}

TEST(EditorTexts, BlankAndImported) {
  EXPECT_TRUE(IsBlankText(""));
  EXPECT_TRUE(IsBlankText("  \r\n \r\n"));
  EXPECT_FALSE(IsBlankText(" x "));
  const std::string trailer = "\r\n\xCF\xC9\xDD\xD7\xDD\xD1\xC6\xD3\xD0\xD7" "abcd";
  // The import stops at the "\r\n" before the trailer bytes, dropping them and all that follows.
  EXPECT_EQ(ImportedLyricText("[00:01.00]a\r\nb" + trailer + "\r\nmore"), "[00:01.00]a\r\nb");
  EXPECT_EQ(ImportedLyricText(std::string(40000, 'x')).size(), 32768u);
  std::string wide = std::string(32767, 'x') + G("歌");
  // The 32768-byte cap drops a character that would be cut in two, leaving 32767 bytes.
  EXPECT_EQ(ImportedLyricText(wide).size(), 32767u);
}

TEST(EditorTexts, NamesFromTheAudioFile) {
  struct Case { const char* path; int16_t order; const char* artist; const char* title; };
  const Case cases[] = {
      {"/m/Artist - Title.mp3", 0, "Artist", "Title"},
      {"/m/Artist - Title.mp3", 1, "Title", "Artist"},
      {"/m/A_B-C.wav", 0, "A", "B"},
      {"/m/Only Title.mp3", 0, "", "Only Title"},
      {"/m/Only Title.mp3", 1, "", "Only Title"},
      {"/m/ - Title.mp3", 0, "", "Title"},
      {"/m/Artist - .mp3", 0, "", "Artist"},
      {"", 0, "", ""},
  };
  for (const Case& c : cases) {
    SongNames n = NamesFromAudioPath(c.path, c.order);
    EXPECT_EQ(n.artist, c.artist) << c.path;
    EXPECT_EQ(n.title, c.title) << c.path;
  }
}

}  // namespace
}  // namespace htonal
