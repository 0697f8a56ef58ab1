/*
 * Tests reading lyric files as GBK text. A byte-order mark selects UTF-8 or UTF-16 decoding, and
 * text is cut at 32768 bytes without splitting a two-byte character. ApplyMarkTrailer parses a
 * trailer placed after a fixed marker at the end of a text and puts parentheses and tildes back
 * into the text before it. The Trailer and Entry helpers build such trailers, writing every number
 * as base-100 digits in bytes offset by 0x80. Tests can then spoil the length, the check byte or
 * single entries.
 */
#include "lyrics/lyric_reader.h"

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "test_support.h"

namespace htonal {
namespace {

using test::G;

// Writes each UTF-16 code unit as two bytes, low byte first unless bigEndian is set. No byte-order
// mark is added.
std::string Utf16Le(std::u16string_view s, bool bigEndian) {
  std::string out;
  for (char16_t c : s) {
    char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
    out += bigEndian ? hi : lo;
    out += bigEndian ? lo : hi;
  }
  return out;
}

// Without a mark, the bytes pass through as GBK, so plain UTF-8 stays as its raw bytes. A missing
// file reads as empty. The bullet in the last case has no GBK form and comes back as "?".
TEST(ReadTextFile, EveryEncodingReadsAsGbk) {
  test::TempDir dir;
  const std::string gbk = G("[00:01.00]我爱你~乚儈");
  const std::u16string u16 = u"[00:01.00]我爱你~乚儈";
  struct Case {
    const char* name;
    std::string bytes;
    std::string text;
  } cases[] = {
      {"gbk.lrc", gbk, gbk},
      {"utf8bom.lrc", "\xEF\xBB\xBF[00:01.00]我爱你~乚儈", gbk},
      {"utf16le.lrc", "\xFF\xFE" + Utf16Le(u16, false), gbk},
      {"utf16be.lrc", "\xFE\xFF" + Utf16Le(u16, true), gbk},
      {"utf8plain.lrc", "我", "\xE6\x88\x91"},  // without a mark it is taken as GBK bytes
      {"missing", "", ""},
      {"lacking.lrc", "\xEF\xBB\xBF" "a•b", "a?b"},
  };
  for (const auto& c : cases) {
    // The "missing" row points at a name that is never written.
    std::string path = c.name == std::string("missing") ? (dir.path() / "none").string()
                                                        : dir.Write(c.name, c.bytes);
    EXPECT_EQ(ReadTextFile(ProgramPath(path)), c.text) << c.name;
  }
}

// One "a" followed by 20000 two-byte GBK characters puts every character at an odd offset. A cut
// at 32768 bytes would keep only the first byte of the last character, so the cut falls back to
// 32767. The ASCII file and the UTF-16 file, whose characters become two GBK bytes each from
// offset 0, keep the full 32768.
TEST(ReadTextFile, CutsTo32768BytesWithoutSplittingACharacter) {
  test::TempDir dir;
  std::string odd = "a" + std::string(40000 / 2 * 2, '\0');
  for (std::size_t i = 1; i < odd.size(); i += 2) {
    odd[i] = '\xCE';
    odd[i + 1] = '\xD2';
  }
  std::string text = ReadTextFile(ProgramPath(dir.Write("long.lrc", odd)));
  EXPECT_EQ(text.size(), 32767u);  // byte 32768 would be the first half of a character
  EXPECT_EQ(text.substr(32765), "\xCE\xD2");
  std::string even(40000, 'x');
  EXPECT_EQ(ReadTextFile(ProgramPath(dir.Write("even.lrc", even))).size(), 32768u);
  std::string wide = "\xFF\xFE" + Utf16Le(std::u16string(40000, u'我'), false);
  EXPECT_EQ(ReadTextFile(ProgramPath(dir.Write("wide.lrc", wide))).size(), 32768u);
}

// A relative path, or a path that names a folder, reads as empty text.
TEST(ReadLyricFile, NeedsAnAbsoluteExistingPath) {
  test::TempDir dir;
  std::string path = ProgramPath(dir.Write("a.lrc", "[00:01]x"));
  EXPECT_EQ(ReadLyricFile(path), "[00:01]x");
  EXPECT_EQ(ReadLyricFile("a.lrc"), "");
  EXPECT_EQ(ReadLyricFile(ProgramPath(dir.path().string())), "");
}

// Builds a mark trailer over `before` with the given payload entries.
std::string Trailer(std::string_view before, std::string_view payload, int lengthAdjust = 0,
                    int checkAdjust = 0) {
  // Three bytes, each 0x80 plus one base-100 digit of v, most significant first. For example, 18
  // gives 0x80 0x80 0x92.
  auto digits = [](int v) {
    return std::string{static_cast<char>(0x80 + v / 10000), static_cast<char>(0x80 + v / 100 % 100),
                       static_cast<char>(0x80 + v % 100)};
  };
  std::string t(before);
  // The trailer starts right after the text with CR LF and the marker bytes.
  t += "\r\n\xCF\xC9\xDD\xD7\xDD\xD1\xC6\xD3\xD0\xD7";
  // The length field must equal the byte count of the text before the trailer. lengthAdjust spoils
  // it.
  t += digits(static_cast<int>(before.size()) + lengthAdjust);
  // The check byte is 0x80 plus the payload's byte count modulo 100, so one 4-byte entry gives
  // 0x84. checkAdjust spoils it.
  t += static_cast<char>(0x80 + (payload.size() + checkAdjust) % 100);
  t += payload;
  return t;
}

// One payload entry: a three-digit count in the same encoding, then a code byte. Each count is
// measured in text bytes from where the previous entry acted.
std::string Entry(int n, unsigned char code) {
  return std::string{static_cast<char>(0x80 + n / 10000), static_cast<char>(0x80 + n / 100 % 100),
                     static_cast<char>(0x80 + n % 100), static_cast<char>(code)};
}

TEST(ApplyMarkTrailer, RestoresParenthesesAndTildes) {
  std::string before = "[00:01]ab[00:02]cd";
  std::string payload = Entry(7, 0x10) + Entry(1, 0x32) + Entry(1, 0xF9) + Entry(0, 0x30);
  const std::string text = Trailer(before, payload);
  // Entries at 7, then 1, 1 and 0 bytes further put the marks around "ab" in the first line and
  // leave "[00:02]cd" alone.
  EXPECT_EQ(ApplyMarkTrailer(text), "[00:01](a~~b)[00:02]cd");
  // A temporary copy must give the same result as the named string.
  EXPECT_EQ(ApplyMarkTrailer(std::string(text)), "[00:01](a~~b)[00:02]cd");
}

// If the length field or check byte disagrees, or the payload is empty or cut right after the
// marker, the trailer is removed and no marks are applied. Entries that reach past the text, or a
// trailing partial entry, are ignored, while the complete entries before them still apply.
TEST(ApplyMarkTrailer, InconsistentTrailersAreDropped) {
  std::string before = "[00:01]ab";
  struct Case {
    const char* what;
    std::string text;
    std::string result;
  } cases[] = {
      {"no trailer", before, before},
      {"empty payload", Trailer(before, ""), before},
      {"wrong length", Trailer(before, Entry(1, 0x31), 1), before},
      {"wrong check", Trailer(before, Entry(1, 0x31), 0, 1), before},
      {"count beyond the text", Trailer(before, Entry(1, 0x31) + Entry(50, 0x31)), "[~00:01]ab"},
      {"cut after the marker", before + "\r\n\xCF\xC9\xDD\xD7\xDD\xD1\xC6\xD3\xD0\xD7\x80", before},
      {"partial last entry", Trailer(before, Entry(1, 0x10) + "\x80\x80"), "[(00:01]ab"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ApplyMarkTrailer(c.text), c.result) << c.what;
    EXPECT_EQ(ApplyMarkTrailer(std::string(c.text)), c.result) << c.what << ", handed over";
  }
}

// The marker is found at any place of a long text, behind look-alikes that
// share some of its bytes, and a text with only look-alikes keeps them.
TEST(ApplyMarkTrailer, TheMarkerIsFoundAtAnyPlace) {
  const std::string marker = "\r\n\xCF\xC9\xDD\xD7\xDD\xD1\xC6\xD3\xD0\xD7";
  std::string decoy = marker;
  decoy[5] = 'x';  // third and last bytes as the marker's
  // Texts of every size below 90 are built from 0xCF bytes with partial look-alikes mixed in, so
  // the search meets false starts at many positions.
  for (std::size_t size = 0; size < 90; ++size) {
    std::string before;
    while (before.size() < size) before += before.size() % 7 == 3 ? decoy.substr(0, size - before.size()) : "\xCF";
    const std::string text = Trailer(before, Entry(0, 0x10));
    // A single entry with count 0 puts its "(" before the whole text.
    EXPECT_EQ(ApplyMarkTrailer(text), "(" + before) << size;
    // Look-alikes with no real marker leave the text unchanged.
    EXPECT_EQ(ApplyMarkTrailer(before + decoy + before), before + decoy + before) << size;
  }
}

TEST(ApplyMarkTrailer, DigitsOutsideTheirRangeAreClamped) {
  // A byte below 0x80 is digit 0, one above 0xE3 digit 99.
  std::string before(99, 'x');
  // In the length field, 0x01 reads as 0 and 0xFF as 99, giving 99, which matches the text's size.
  // In the entry, 0x10 digits read as 0 and 0xE3 as 99, so the count is 99 and the mark lands at
  // the very end.
  std::string t = before + "\r\n\xCF\xC9\xDD\xD7\xDD\xD1\xC6\xD3\xD0\xD7" + "\x01\x01\xFF" +
                  static_cast<char>(0x84) + std::string{'\x10', '\x10', '\xE3', '\x10'};
  EXPECT_EQ(ApplyMarkTrailer(t), std::string(99, 'x').insert(99, "("));
}

}  // namespace
}  // namespace htonal
