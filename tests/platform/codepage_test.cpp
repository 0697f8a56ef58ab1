#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

namespace htonal {
namespace {

using test::U;

TEST(Codepage, RoundTripsChineseThroughEveryForm) {
  const std::string gbk = "\xCE\xD2\xB0\xAE\xC4\xE3 abc";  // "我爱你 abc"
  EXPECT_EQ(GbkToUtf8(gbk), "我爱你 abc");
  EXPECT_EQ(Utf8ToGbk("我爱你 abc"), gbk);
  EXPECT_EQ(GbkToUtf16(gbk), u"我爱你 abc");
  EXPECT_EQ(Utf16ToGbk(u"我爱你 abc"), gbk);
  EXPECT_EQ(Utf8ToUtf16("乚儈"), u"乚儈");
  EXPECT_EQ(Utf16ToUtf8(u"乚儈"), "乚儈");
}

TEST(Codepage, MarksLookAlikeSecondBytesStayInTheirCharacters) {
  EXPECT_EQ(Utf8ToGbk("乚儈乗"), "\x81\x5D\x83\x7E\x81\x5C");
  EXPECT_EQ(GbkToUtf8("\x81\x5D\x83\x7E"), "乚儈");
}

TEST(Codepage, PathsCarryWhatGbkLacksAsFourByteSequences) {
  EXPECT_EQ(Utf8PathToGbk("歌노😀"), "\xB8\xE8\x82\x38\xDD\x35\x94\x39\xFC\x36");
  EXPECT_EQ(Utf16PathToGbk(u"歌노😀"), Utf8PathToGbk("歌노😀"));
  EXPECT_EQ(GbkToUtf8(Utf8PathToGbk("歌노😀")), "歌노😀");
  EXPECT_EQ(GbkToUtf16(Utf8PathToGbk("歌노😀")), u"歌노😀");
  EXPECT_EQ(Utf8ToGbk("歌노"), "\xB8\xE8?") << "lyric texts stay GBK";
  EXPECT_EQ(Utf8PathToGbk("a\xFF"), "a?") << "bytes that are no character at all";
}

TEST(Codepage, SubstitutesWhatCannotBeConverted) {
  struct Case {
    const char* what;
    std::string got;
    std::string want;
  } cases[] = {
      {"character GBK lacks", Utf8ToGbk("a•b😀c"), "a?b?c"},
      {"invalid UTF-8", Utf8ToGbk("a\xFF" "b"), "a?b"},
      {"cut UTF-8 at the end", Utf8ToGbk("a\xE6\x88"), "a?"},
      {"invalid GBK pair", GbkToUtf8("a\xFF" "b"), "a?b"},
      {"cut GBK at the end", GbkToUtf8("a\xCE"), "a?"},
      {"lone surrogate", Utf16ToUtf8(std::u16string(u"a") + char16_t(0xD800) + u"b"), "a?b"},
      {"odd UTF-16 byte", Utf16LeBytesToGbk(std::string("a\0b", 3)), "a?"},
      {"NUL survives", GbkToUtf8(std::string("a\0b", 3)), std::string("a\0b", 3)},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

// Every BMP character (ASCII, those of the short route's table, those GBK
// lacks), each behind an ASCII letter, as UTF-8 and as UTF-16: the short
// route gives for the whole text what iconv alone gives for each pair (iconv
// alone on the whole text reads each pair as it reads it on its own, but
// takes seconds over so many characters it lacks).
TEST(Codepage, ShortRouteAgreesWithIconvOnEveryCharacter) {
  std::string utf8, utf16, gbk8, gbk16;
  for (char32_t c = 1; c < 0x10000; ++c) {
    if (c >= 0xD800 && c < 0xE000) continue;  // surrogates: see the broken cases
    const std::u16string pair{u'a', static_cast<char16_t>(c)};
    const std::string pair8 = Utf16ToUtf8(pair);
    const std::string pair16{'a', '\0', static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    utf8 += pair8;
    utf16 += pair16;
    gbk8 += Utf8ToGbkPlain(pair8);
    gbk16 += Utf16LeBytesToGbkPlain(pair16);
  }
  EXPECT_EQ(Utf8ToGbk(utf8), gbk8);
  EXPECT_EQ(Utf16LeBytesToGbk(utf16), gbk16);
}

// Broken input next to ASCII, next to the table's characters and at the end:
// the short route hands it to iconv in pieces that iconv reads as it reads
// the whole text.
TEST(Codepage, ShortRouteAgreesWithIconvOnBrokenText) {
  const std::string utf8Cases[] = {
      "a\xE6\x88", "a\xE6\x88" "b", "\xE6\x88\xE6\x88\x91", "\xE6\x88\x91\x88\x91" "a", "\x80\x80\xE6\x88\x91",
      "\xC0\x80" "a", "\xE0\x80\x80\xE6\x88\x91", "\xED\xA0\x80" "a", "\xF0\x9F\x98\x80\xE6\x88\x91",
      "\xF0\x9F\x98" "a", "\xF4\x90\x80\x80", "a\xEF\xBB\xBF\xE6\x88\x91", "\xEF\xBB\xBF", "\xE2\x80\xA2\xE2\x80\x94",
      "\xC3\xA9\xE6\x88\x91", "\xFF\xFE", std::string("\0\xE6\x88\x91\0", 5), "\xE9\xBF\xBF\xE9\xBE\xA5",
  };
  for (const std::string& c : utf8Cases) EXPECT_EQ(Utf8ToGbk(c), Utf8ToGbkPlain(c)) << U(c);
  const std::string utf16Cases[] = {
      std::string("a\0\x00\xD8", 4),       std::string("\x00\xD8\x11\x62", 4), std::string("\x3D\xD8\x00\xDE\x11\x62", 6),
      std::string("\x00\xDC" "a\0", 4),    std::string("\x11\x62" "a", 3),      std::string("\xFF\xFE\x11\x62", 4),
      std::string("\xA5\x9F\xA6\x9F", 4), std::string("\x00\x30\x01\x30", 4), std::string("\x80\0\x11\x62", 4),
  };
  for (const std::string& c : utf16Cases) EXPECT_EQ(Utf16LeBytesToGbk(c), Utf16LeBytesToGbkPlain(c));
  EXPECT_EQ(Utf8ToGbk("a\xE6\x88" "b\xE6\x88\x91"), "a??b\xCE\xD2");
  EXPECT_EQ(Utf16LeBytesToGbk(std::string("\x11\x62" "a", 3)), "\xCE\xD2?");
}

}  // namespace
}  // namespace htonal
