#include "platform/codepage.h"

#include <gtest/gtest.h>

namespace htonal {
namespace {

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

}  // namespace
}  // namespace htonal
