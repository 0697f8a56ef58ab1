#include "lyrics/lyric_compiler.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace htonal {
namespace {

using test::G;
using test::U;

TEST(CompileLyrics, RecordsInTheOrderTheTagsWereMet) {
  std::string text = G(
      "[ti: 标题 ]\r\n[ar:歌手]\r\n[al:专辑]\r\n[by:me]\r\n"
      "[00:09.00]last\r\n[00:01.00][00:05.00]A\r\n[00:03.00]B");
  EXPECT_EQ(U(CompileLyrics(text)),
            "标题\r\n歌手\r\n专辑\r\nme\r\n2000000\r\n"
            "0009000last\r\n0005000A\r\n0001000A\r\n0003000B");
}

TEST(CompileLyrics, AdjacentTagsShareTheTextBehindThem) {
  EXPECT_EQ(CompileLyrics("[00:01.00]  [00:05.00]A"), "\r\n\r\n\r\n\r\n2000000\r\n0005000A\r\n0001000");
  EXPECT_EQ(CompileLyrics("[00:01.00]a [00:02.00] b [00:03.00]"),
            "\r\n\r\n\r\n\r\n2000000\r\n0003000\r\n0002000b\r\n0001000a");
}

TEST(CompileLyrics, NotesBehindCanonicalTagsAreCleanedAsAnywhere) {
  // Canonical tags take the short route, "[0:01.00]" the full one.
  for (const char* tag : {"[00:01.00]", "[0:01.00]"}) {
    EXPECT_EQ(U(CompileLyrics(G(std::string(tag) + "(男)~我~爱(~笑~)(合)"))),
              "\r\n\r\n\r\n\r\n2000000\r\n0001000(男)我~爱(笑合)");
    EXPECT_EQ(CompileLyrics(std::string(tag) + "()(~)~~"), "\r\n\r\n\r\n\r\n2000000\r\n0001000");
  }
  EXPECT_EQ(CompileLyrics("[00:01.00][00:02.00]a)(b(c)d)"),
            "\r\n\r\n\r\n\r\n2000000\r\n0002000ab(c)d\r\n0001000ab(c)d");
}

// Lines with blanks, full-width blanks and brackets, head notes and "~"
// around blanks take a short route; they must compile exactly as the full
// route (CompileLyricsPlain) compiles them.
TEST(CompileLyrics, ShortRouteCleansAsTheFullRoute) {
  struct Case {
    std::string text;      // behind the tags
    const char* cleaned;   // UTF-8, or nullptr: only compared with the full route
  } cases[] = {
      {G("我们 一起 baby"), "我们 一起 baby"},
      {G("我们  一起 "), "我们 一起"},
      {G("　我们　一起　"), "我们 一起"},
      {G("（副歌）我们 一起"), "副歌我们 一起"},
      {G("我们 （重复）"), "我们 重复"},
      {G("(女) 我们  一起"), "(女)我们 一起"},
      {G("(女)~ 我们"), "(女)我们"},
      {G("~ ~我们 一起"), "~我们 一起"},
      {G("我们 ~一起"), "我们~一起"},
      {G("a  ~~  ~b"), "a~~~b"},
      {G("（ ~a"), "~a"},
      {G("我们 ） "), nullptr},
      {G("(a b) c"), nullptr},
      {G("(女) 我们 (合)"), nullptr},
      {G("(女 我们 一起"), nullptr},
      {G("我们一起走过的岁月 ") + G("我们一起走过的岁月  ") + G("我们一起走过的岁月 ") + G("我们一起走过的岁月"), nullptr},
      {"\x81 a  b", nullptr},   // a lead byte and a blank are one character
      {"a \x81", nullptr},      // a lead byte cut at the end
      {"\xA1\xA1\xA1 a", nullptr},
      {"\x81\xA1\xA1 a", nullptr},
      {"a\xA3\xA8 \xA3", nullptr},
      // Blanks that only need trimming, shrinking or dropping before a "~",
      // also at the edges of the 64 bytes looked at together.
      {G("我们  一起   baby  "), "我们 一起 baby"},
      {G("  我们  ~一起 ~"), "我们~一起~"},
      {G("我们　 一起 　baby"), "我们 一起 baby"},
      {G("我们　~一起　"), "我们~一起"},
      {G(" 　我们　"), "我们"},
      {"\xB0\xA1\xA1\xA1 a", nullptr},  // a character's second byte, then "　"
      {"\xB0\xA1\xA1\xA1\xA1 a", nullptr},
      {"\x81  a", nullptr},
      {"\x81\x81  a  b", nullptr},
      {"\x81\x81\x81  a", nullptr},
      {std::string(30, 'a') + "  " + std::string(32, 'b'), nullptr},
      {std::string(30, 'a') + "  " + std::string(31, 'b') + " ", nullptr},
      {" " + std::string(30, 'a') + "  " + std::string(32, 'b'), nullptr},
      // Single blanks between blanks at the start or the end, which go.
      {G("  我们 一起 baby "), "我们 一起 baby"},
      {G(" 我们~ 一起  "), "我们~ 一起"},
      {G("  ~我们 "), "我们"},
      {G(" 我们 ~一起 "), "我们~一起"},
      {"a \x81 ", nullptr},      // the last blank is the lead byte's second byte
      {"a \x81  ", nullptr},
      {"\x81\x81\x81 ", nullptr},
      {"\x81\x81 \x81\x81 ", nullptr},
      {"   ", nullptr},
  };
  for (const auto& c : cases) {
    for (const std::string tags : {"[00:01.00]", "[00:01.00][00:02.50]"}) {
      const std::string line = tags + c.text;
      const std::string compiled = CompileLyrics(line);
      EXPECT_EQ(compiled, CompileLyricsPlain(line)) << U(c.text);
      if (c.cleaned != nullptr) {
        EXPECT_EQ(U(compiled.substr(compiled.rfind('\n') + 8)), c.cleaned) << U(c.text);
      }
    }
  }
}

TEST(CompileLyrics, HeaderValuesFirstMetWin) {
  // Within a line the tags are met from the last to the first.
  EXPECT_EQ(CompileLyrics("[TI:one][ti:two]\r\n[ti:three][00:01]x"),
            "two\r\n\r\n\r\n\r\n2000000\r\n0001000x");
}

TEST(CompileLyrics, OffsetTagIsNegatedAndClamped) {
  struct Case {
    const char* tag;
    const char* field;
  } cases[] = {{"[offset:300]", "1999700"},    {"[offset:-300]", "2000300"},
               {"[offset:250000]", "1900000"}, {"[offset:-999999999999]", "2100000"},
               {"[offset:]", "2000000"},       {"", "1999993"}};
  for (const auto& c : cases) {
    std::string compiled = CompileLyrics(std::string(c.tag) + "\r\n[offset:7][00:01]x");
    EXPECT_EQ(compiled.substr(8, 7), c.field) << c.tag;
  }
}

TEST(CompileLyrics, FirstRecordOfATimeWins) {
  EXPECT_EQ(CompileLyrics("[00:01.00]a\r\n[00:01]b\r\n[00:01.000]c"),
            "\r\n\r\n\r\n\r\n2000000\r\n0001000a");
}

TEST(CompileLyrics, NothingWithoutAValidTimeTag) {
  EXPECT_EQ(CompileLyrics("[ti:t]\r\n[ar:a]\r\n[offset:5]"), "");
  EXPECT_EQ(CompileLyrics("plain text"), "");
  EXPECT_EQ(CompileLyrics(""), "");
}

TEST(CompileLyrics, ALoneLineFeedStaysInsideTheText) {
  EXPECT_EQ(CompileLyrics("[00:01.00]A\n[00:02.00]B"),
            "\r\n\r\n\r\n\r\n2000000\r\n0002000B\r\n0001000A\n");
}

TEST(CompileLyrics, ABracketInsideAHeaderValueMakesNoLine) {
  // "[ti:a]b]" is one header tag; the piece "b" behind its inner "]" is no
  // time tag and must not become a line at 0 ms.
  EXPECT_EQ(CompileLyrics("[ti:a]b][00:02]x"), "a\r\n\r\n\r\n\r\n2000000\r\n0002000x");
  // A piece behind such a "]" that begins with a header key is still read as one.
  EXPECT_EQ(CompileLyrics("[ti:a]ar:X][00:02]x"), "a\r\nX\r\n\r\n\r\n2000000\r\n0002000x");
}

}  // namespace
}  // namespace htonal
