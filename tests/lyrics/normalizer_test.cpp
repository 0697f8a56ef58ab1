/*
 * Tests the lyric normaliser piece by piece: canonical time tags, zero padding, cleaning of lyric
 * segments, the one-walk cleaner for blanked segments, normalising whole texts, and the tag
 * search. Table inputs are written in UTF-8. Where a test passes them through G they become GBK,
 * and U turns the results back to UTF-8 for comparison. This lets the tables hold GBK characters
 * whose second byte equals an ASCII mark. CleanLyricSegment serves as the reference for
 * CleanBlankedSegmentInto. The last test feeds very large inputs and checks what comes out.
 */
#include "lyrics/lyric_normalizer.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace htonal {
namespace {

using test::G;
using test::U;

// Shared by the table tests. NormalizeTimeTag takes its input as written, while the text tests
// convert it with G.
struct Case {
  const char* input;   // UTF-8, converted to GBK
  const char* output;  // UTF-8
};

// Short fields are padded to two digits. One fractional digit becomes hundredths, three are kept
// and a fourth is cut. A colon-separated fraction is dropped. A tag gives an empty string when its
// seconds reach 60, when it passes 150:00.00, or when a number overflows or is negative.
TEST(NormalizeTimeTag, CanonicalForms) {
  const Case cases[] = {
      {"[1:2.5]", "[01:02.50]"},     {"[01:02.345]", "[01:02.345]"}, {"[01:02:50]", "[01:02]"},
      {"[00:01]", "[00:01]"},        {"[0:01.45]", "[00:01.45]"},   {"[01:02.4567]", "[01:02.456]"},
      {"[00:60.00]", ""},            {"[00:59.99]", "[00:59.99]"},  {"[150:00.00]", "[150:00.00]"},
      {"[150:00.01]", ""},           {"[99999999999999999999:00]", ""},
      {"[00:12]34]", "[00:12]"},  // the optional character may be the "]"
      {"[-8888888888:00]", ""},    {"[00:-5]", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(NormalizeTimeTag(c.input), c.output) << c.input;
}

// The width counts the minus sign, so -5 at width 3 gives "-05" and -1 at width 7 gives "-000001".
// Values wider than the width are not cut, as 12345678 at width 7 shows.
TEST(AppendZeroPadded, PrintsAsPrintfDoes) {
  struct Padded {
    long value;
    int width;
    const char* text;
  };
  const Padded cases[] = {{0, 2, "00"},   {5, 2, "05"},   {59, 2, "59"},        {150, 2, "150"},
                          {-5, 2, "-5"},  {-5, 3, "-05"}, {-99, 3, "-99"},      {7, 7, "0000007"},
                          {2000000, 7, "2000000"},        {12345678, 7, "12345678"}, {-1, 7, "-000001"}};
  for (const auto& c : cases) {
    // The "x" prefix shows that the call appends to the string rather than replacing it.
    std::string out = "x";
    AppendZeroPadded(out, c.value, c.width);
    EXPECT_EQ(out, std::string("x") + c.text) << c.value << " " << c.width;
  }
}

// End blanks, full-width ones included, are trimmed and inner runs collapse to one blank. A blank
// before a tilde goes, and so do tildes at the start or right after a note. Square and full-width
// brackets vanish, while ASCII parentheses stay. Touching notes merge, so a(b)(c)d gives a(bc)d.
// Empty or unmatched parentheses are dropped, and a blank after a single head note goes.
TEST(CleanLyricSegment, BlanksBracketsAndNotes) {
  const Case cases[] = {
      {"(男)我爱~你,(笑)啊", "(男)我爱~你,(笑)啊"},
      {"  　a　 ", "a"},
      {"a  b", "a b"},
      {"a ~b", "a~b"},
      {"a  ~~  ~b", "a~~~b"},
      {"~~a", "a"},
      {"(x)~y", "(x)y"},
      {"[x]（y）", "xy"},
      {"a (b) (c) d", "a (b) (c) d"},
      {"a(b)(c)d", "a(bc)d"},
      {"(男) 我", "(男)我"},
      {"(男)(女) 我", "(男女) 我"},
      {"a ( b  c~ ) d", "a (b c) d"},
      {"a(~)b", "ab"},
      {"a(b", "ab"},
      {"a)b(c", "abc"},
      {"((a)", "(a)"},
      {"儈~(乚)", "儈~(乚)"},  // second bytes "~" and "]" are not marks
      {"乚]", "乚"},
  };
  for (const auto& c : cases) EXPECT_EQ(U(CleanLyricSegment(G(c.input))), c.output) << c.input;
  EXPECT_EQ(CleanLyricSegment("(a\nb)"), "a\nb");  // a note never spans a line break
}

// The one-walk cleaning of segments with blanks, full-width marks and at
// most a head note gives what the stripping and note passes give; segments
// with other notes are refused and left to them.
TEST(CleanBlankedSegmentInto, CleansAsCleanLyricSegment) {
  const std::string taken[] = {
      G("我们  一起 "),  G("　我们　一起　"), G("（副歌）我们 一起"), G("我们 （重复）"), G("我们 ） "),
      G("(女) 我们  一起"), G("(女)~ 我们"),  G("~ ~我们 一起"),     G("a  ~~  ~b"),     G("（ ~a"),
      G("我们 ）~"),      G("(女)（ 一起"),  "\x81 a  b",          "a \x81",           "\x81\xA1\xA1 a",
      "",
  };
  // Each taken segment is appended after the "x" and must equal what CleanLyricSegment makes of
  // it. Some segments are raw bytes with a 0x81 lead byte, which G could not produce.
  for (const std::string& segment : taken) {
    std::string out = "x";
    EXPECT_TRUE(CleanBlankedSegmentInto(segment, out)) << U(segment);
    EXPECT_EQ(U(out), "x" + U(CleanLyricSegment(segment))) << U(segment);
  }
  // These hold a note that is not at the head, a second note, a note with a blank inside, or an
  // unclosed note.
  for (const std::string segment : {G("(a b) c"), G("(女) 我们 (合)"), G("(女 我们"), G("我们(女)")}) {
    std::string out = "x";
    EXPECT_FALSE(CleanBlankedSegmentInto(segment, out)) << U(segment);
    // A refused segment leaves the output untouched, so the caller can fall back to the other
    // passes without undoing anything.
    EXPECT_EQ(out, "x");
  }
}

// Text before the first tag is dropped, and a header tag keeps only itself. Text after a valid
// time tag is cleaned. An invalid time tag drops itself and its text. A header may contain "]", as
// "[ti:a]b]" is kept whole, but a "[" inside it breaks it. "[offset:+3]" is refused because of its
// plus sign. A line with no tag disappears together with its line break.
TEST(NormalizeLyricText, KeepsTagsAndTextBehindTimeTags) {
  const Case cases[] = {
      {"[00:01.00][00:05.00]A", "[00:01.00][00:05.00]A"},
      {"[00:01.00]  [00:05.00]A", "[00:01.00] [00:05.00]A"},
      {"before[00:01.00]A", "[00:01.00]A"},
      {"[ti:T]after", "[ti:T]"},
      {"[TI:Caps]", "[TI:Caps]"},
      {"[00:70.00]bad", ""},
      {"[00:99.00]a[00:01.00]b", "[00:01.00]b"},
      {"[00:01.00]a[00:99.00]b[00:02.00]c", "[00:01.00]a[00:02.00]c"},
      {"[00:01.00]A[ti:x]B", "[00:01.00]A[ti:x]"},
      {"[0:1]x", ""},
      {"[1:2.5]x", "[01:02.50]x"},
      {"[00:12]34]x", "[00:12]x"},
      {"[ti:a]b]", "[ti:a]b]"},
      {"[ti:a[00:01.00]x", "[00:01.00]x"},
      {"[offset:-300]", "[offset:-300]"},
      {"[offset:+3]", ""},
      {"[offset:]", "[offset:]"},
      {"[00:01.00]（注）a　b", "[00:01.00]注a b"},
      {"[00:01.00]乚[00:02.00]儈~", "[00:01.00]乚[00:02.00]儈~"},
      {"[00:01.00]a乚00:02.00]b", "[00:01.00]a乚00:02.00b"},
      {"[00:01.00]x\n[00:02.00]y", "[00:01.00]x\n[00:02.00]y"},
      {"[00:01.00]a\r\n\r\nno tag\r\n[00:02.00]b", "[00:01.00]a\r\n[00:02.00]b"},
  };
  for (const auto& c : cases) EXPECT_EQ(U(NormalizeLyricText(G(c.input))), c.output) << c.input;
}

TEST(NormalizeLyricText, ALeadByteBeforeABracketHidesTheTag) {
  // 0x81 0x5B is one character: its second byte is not a "[", so what
  // follows is lyric text and loses its "]".
  EXPECT_EQ(NormalizeLyricText("[00:01.00]a\x81[00:02.00]b"), "[00:01.00]a\x81[00:02.00b");
  // The same lead byte before the first tag leaves the text with no tag, so nothing survives.
  EXPECT_EQ(NormalizeLyricText("\x81[00:01.00]a"), "");
}

// The match end lies one past the closing "]". Passing m.end as the start therefore resumes the
// search after the tag just found.
TEST(FindLyricTag, LeftmostPositionFirstThenAlternativesInOrder) {
  std::string s = "xx[ar:a][00:01.00]";
  TagMatch m = FindLyricTag(s);
  EXPECT_EQ(m.kind, TagKind::kHeader);
  EXPECT_EQ(s.substr(m.begin, m.end - m.begin), "[ar:a]");
  m = FindLyricTag(s, m.end);
  EXPECT_EQ(m.kind, TagKind::kTime);
  EXPECT_EQ(FindLyricTag("[offset:-5]").kind, TagKind::kOffset);
  // A one-digit seconds field does not form a time tag, nor does a carriage return inside one.
  EXPECT_EQ(FindLyricTag("[00:1]").kind, TagKind::kNone);
  EXPECT_EQ(FindLyricTag("[00:1\r5]").kind, TagKind::kNone);
}

TEST(NormalizeLyricText, ThousandsOfTagsAndLongLinesStayLinear) {
  std::string many;
  // Builds 5000 valid short tags, with minutes from 0 to 83 and seconds from 10 to 59, in front of
  // a single "x".
  for (int i = 0; i < 5000; ++i) many += "[" + std::to_string(i / 60 % 100) + ":" + std::to_string(10 + i % 50) + "]";
  many += "x";
  std::string out = NormalizeLyricText(many);
  EXPECT_EQ(out.back(), 'x');
  std::string open(30000, '[');
  // 30000 opening brackets close no tag, so nothing is kept. A header whose value is 30000 closing
  // brackets is kept whole.
  EXPECT_EQ(NormalizeLyricText(open), "");
  std::string header = "[ti:" + std::string(30000, ']');
  EXPECT_EQ(NormalizeLyricText(header), header);
}

}  // namespace
}  // namespace htonal
