#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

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

// UTF-16 little-endian bytes of a UTF-8 text.
std::string Utf16Le(std::string_view utf8) {
  std::string bytes;
  for (char16_t c : Utf8ToUtf16(utf8)) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

// Long texts are converted many bytes at a time, with everything else left
// to iconv: each awkward sequence is put at every place relative to those
// steps (behind 0..130 ASCII bytes, then ordinary lyric text around it), and
// alone, shorter than one step.
TEST(Codepage, ShortRouteAgreesWithIconvAtEveryPlaceInLongText) {
  const std::string lyric = "[00:12.34]晴天 我爱你，oh baby 岁月如歌　（副歌）\r\n";
  const std::string utf8Cases[] = {
      "\xE6\x88" "a",           // a sequence cut before ASCII
      "\xE6\x88",               // cut at the text's end (the case alone)
      "\xF0\x9F\x98\x80",       // four bytes: a character GBK lacks
      "\x80",                   // a lone continuation byte
      "\xE6\x88\x91\x91",       // a continuation byte too many
      "\xE0\x80\x80",           // overlong
      "\xED\xA0\x80",           // an encoded surrogate
      "\xEF\xBF\xBF",           // U+FFFF
      "我\xE2\x80\xA2你",        // a character GBK lacks between two of the table
      "歌노歌",                  // one outside the table's pages
      "\xC3\xA9",               // two bytes
      "\xEF\xBB\xBF",           // a byte order mark inside the text
      "\xFF\xFE\xF5",           // bytes no sequence has
      std::string("\0", 1),     // NUL
      "\xE6\xE6\x88\x91",       // a lead byte where a continuation belongs
  };
  for (const std::string& c : utf8Cases) {
    EXPECT_EQ(Utf8ToGbk(c), Utf8ToGbkPlain(c)) << U(c);
    for (std::size_t pad = 0; pad <= 130; ++pad) {
      const std::string text = std::string(pad, 'x') + lyric + lyric + c + lyric + lyric + lyric;
      ASSERT_EQ(Utf8ToGbk(text), Utf8ToGbkPlain(text)) << "after " << pad << ": " << U(c);
      const std::string atEnd = std::string(pad, 'x') + lyric + lyric + lyric + c;
      ASSERT_EQ(Utf8ToGbk(atEnd), Utf8ToGbkPlain(atEnd)) << "at the end after " << pad << ": " << U(c);
    }
  }
  const std::string utf16Lyric = Utf16Le(lyric);
  const std::string utf16Cases[] = {
      std::string("\x3D\xD8\x00\xDE", 4),  // a surrogate pair
      std::string("\x3D\xD8", 2),          // a lone high surrogate
      std::string("\x00\xDE", 2),          // a lone low surrogate
      std::string("\xFF\xFF", 2),          // U+FFFF
      std::string("a", 1),                 // an odd byte: the units behind it shift
      Utf16Le("我\xE2\x80\xA2你"),         // a character GBK lacks between two of the table
      Utf16Le("歌노"),                      // one outside the table's pages
      std::string("\xE9\x00", 2),          // é: a high byte of 0, no ASCII
      std::string("\x00\x00", 2),          // NUL
  };
  for (const std::string& c : utf16Cases) {
    EXPECT_EQ(Utf16LeBytesToGbk(c), Utf16LeBytesToGbkPlain(c));
    for (std::size_t pad = 0; pad <= 130; ++pad) {
      std::string padding;
      for (std::size_t i = 0; i < pad; ++i) padding += std::string("x\0", 2);
      const std::string text = padding + utf16Lyric + c + utf16Lyric + utf16Lyric;
      ASSERT_EQ(Utf16LeBytesToGbk(text), Utf16LeBytesToGbkPlain(text)) << "after " << pad << " units";
      const std::string atEnd = padding + utf16Lyric + utf16Lyric + c;
      ASSERT_EQ(Utf16LeBytesToGbk(atEnd), Utf16LeBytesToGbkPlain(atEnd)) << "at the end after " << pad << " units";
    }
  }
}

// Random texts of ASCII runs, common Chinese characters and punctuation,
// characters GBK lacks and garbage, as UTF-8 bytes and as UTF-16 bytes.
TEST(Codepage, ShortRouteAgreesWithIconvOnRandomText) {
  std::mt19937 rng(20240611);
  auto pick = [&rng](uint32_t n) { return static_cast<uint32_t>(rng() % n); };
  const std::string pieces[] = {
      "a", " ", "[00:12.34]", "oh baby ", "\r\n", "~", "我", "爱", "你", "，", "　", "（", "）", "•", "노",
      "😀", "é", "\xE6\x88", "\x80", "\xFF", "\xED\xA0\x80", "\xEF\xBF\xBF",
  };
  for (int round = 0; round < 300; ++round) {
    std::string utf8;
    std::string utf16;
    const uint32_t length = pick(600);
    while (utf8.size() < length) {
      // Mostly lyric text, now and then something awkward.
      const uint32_t k = pick(10) < 8 ? pick(13) : pick(std::size(pieces));
      std::string piece = pieces[k];
      if (k == 6) piece = Utf16ToUtf8(std::u16string(1, static_cast<char16_t>(0x4E00 + pick(0x5200))));
      utf8 += piece;
      const bool garbage = k >= 17;
      utf16 += garbage ? piece : Utf16Le(piece);
    }
    ASSERT_EQ(Utf8ToGbk(utf8), Utf8ToGbkPlain(utf8)) << "round " << round << ": " << U(Utf8ToGbkPlain(utf8));
    ASSERT_EQ(Utf16LeBytesToGbk(utf16), Utf16LeBytesToGbkPlain(utf16)) << "round " << round;
  }
}

}  // namespace
}  // namespace htonal
