#include "platform/gbk_text.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace htonal {
namespace {

using test::G;

// 乚 is 0x81 0x5D ("]" as second byte), 儈 0x83 0x7E ("~"), 乗 0x81 0x5C ("\").
TEST(GbkText, SecondBytesAreNeverTakenForMarks) {
  std::string s = G("乚儈乗a]");
  EXPECT_EQ(FindAsciiChar(s, ']'), 7u);
  EXPECT_EQ(FindAsciiChar(s, '~'), kNotFound);
  EXPECT_EQ(FindAsciiChar(s, '\\'), kNotFound);
  EXPECT_EQ(FindLastAsciiChar(G("]乚"), ']'), 0u);
  EXPECT_FALSE(ContainsAnyAscii(G("/乚儈"), "]~|"));
  EXPECT_EQ(RemoveAsciiChars(G("乚]儈~"), "]~"), G("乚儈"));
  EXPECT_EQ(ReplaceAll(G("乚]]"), "]]", "x"), G("乚x"));
  EXPECT_EQ(ToUpperAscii("\x81" "abc"), "\x81" "aBC");  // 0x81 0x61 is one character
}

TEST(GbkText, TrimKeepsBrokenPairsWhole) {
  EXPECT_EQ(TrimSpaces("  a b  "), "a b");
  EXPECT_EQ(TrimSpaces("a\x81 "), "a\x81 ");  // lead byte + blank is one character
  EXPECT_EQ(TrimSpaces("   "), "");
}

TEST(GbkText, CharBoundaryPrefixNeverSplitsACharacter) {
  std::string s = "ab" + G("我") + "c";
  EXPECT_EQ(CharBoundaryPrefix(s, 3), 2u);
  EXPECT_EQ(CharBoundaryPrefix(s, 4), 4u);
  EXPECT_EQ(CharBoundaryPrefix(s, 99), 5u);
  EXPECT_EQ(CharBoundaryPrefix("a\x81", 2), 2u);  // a cut character at the end stays
}

TEST(GbkText, LeadingValueReadsALeadingNumber) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {{"", 0},       {"abc", 0},     {"  12", 12},  {"-300", -300}, {"+7x", 7},
               {"1.25s", 1.25}, {"05", 5},     {"3.", 3},     {".5", 0.5},    {"1 2", 1}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(LeadingValue(c.text), c.value) << c.text;
  EXPECT_GE(LeadingValue(std::string(400, '9')), 1e300);  // no infinity
  EXPECT_EQ(ClampToInt(LeadingValue(std::string(400, '9')), -5, 5), 5);
}

}  // namespace
}  // namespace htonal
