/*
 * Checks the counter text and the name rules of the lyric space: a counter file's text is read
 * into three normalised numbers, and a server name is judged as a lyric of four fields, as one of
 * the space's own lyrics, and turned into its counter file name.
 */
#include "lyricspace/lyric_stats.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace htonal {
namespace {

using test::G;

TEST(LyricStats, CountersAreNormalisedOnReading) {
  struct Case { const char* text; const char* stats; };
  // Worked cases: a second counter above the first is cut to it (5-9-1 gives 5-5-0), the third is
  // cut to first minus second (5-2-9 gives 5-2-3), fractions are dropped, 99999999999 stops at
  // 2147483647; fewer than three fields or a stray minus gives 0-0-0, while one unreadable field
  // reads as 0 alone.
  const Case cases[] = {
      {"12-3-1", "12-3-1"}, {"5-9-1", "5-5-0"},  {"-3-2-1", "0-0-0"}, {"letters", "0-0-0"},
      {"5-2-9", "5-2-3"},   {"5.9-1.5-0", "5-1-0"}, {" 7 - 2 -x", "7-2-0"}, {"1-2", "0-0-0"},
      {"", "0-0-0"},        {"99999999999-1-1", "2147483647-1-1"},        {"3--1-1", "0-0-0"},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseLyricStats(c.text).Text(), c.stats) << c.text;
}

TEST(LyricStats, NamesOfTheSpace) {
  struct Case { std::string name; bool lyric; bool own; };
  // Fields are split at every "-", blanks around them ignored, so "A-B-200-user.lrc" has four
  // fields and "A-B - C - 200 - user.lrc" five; the extension and the own-lyric user match in
  // either case.
  const Case cases[] = {
      {"A - B - 200 - user.lrc", true, false},
      {"A - B - 0 - VEKA.LRC", true, true},
      {"A - B - 0 - veka.lrc", true, true},
      {"A-B - C - 200 - user.lrc", false, false},  // five fields: a "-" in the artist
      {"A-B-200-user.lrc", true, false},
      {"A - B - 200.lrc", false, false},
      {"A - B - 200 - user.txt", false, false},
      {G("乗乚 - 歌 - 1 - 用户.lrc"), true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsServerLyricName(c.name), c.lyric) << c.name;
    EXPECT_EQ(IsSpaceOwnLyric(c.name), c.own) << c.name;
  }
  EXPECT_EQ(StatsFileName("A - B - 200 - user.lrc"), "A - B - 200 - user.vek");
  EXPECT_EQ(MakeServerLyricName("A", "B", "200", "user"), "A - B - 200 - user");
}

}  // namespace
}  // namespace htonal
