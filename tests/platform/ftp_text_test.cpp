// The FTP layer's text work: URL escapes, folders, listing lines, the match.
#include "platform/ftp_text.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace htonal {
namespace {

using test::G;

// Escaping works byte by byte, so each byte of a GBK character becomes its own %XX triple, even a
// second byte that looks like an ASCII mark. With the flag false, "/" is escaped as %2F like any
// other reserved byte. With it true, "/" passes through unchanged, which keeps a folder path's
// separators.
TEST(FtpText, EscapesEveryByteButUnreservedOnes) {
  EXPECT_EQ(ftp::EscapeUrlBytes("a - b.lrc", false), "a%20-%20b.lrc");
  // 乗 and 乚: second bytes "\" and "]" are escaped like any other byte.
  EXPECT_EQ(ftp::EscapeUrlBytes(G("乗乚"), false), "%81%5C%81%5D");
  EXPECT_EQ(ftp::EscapeUrlBytes("x/y%#?;", false), "x%2Fy%25%23%3F%3B");
  EXPECT_EQ(ftp::EscapeUrlBytes("x/y", true), "x/y");
}

// JoinFolder adds a trailing "/" to a relative part and appends it to the base. A part that starts
// with "/" replaces the base outright. An empty part gives nullopt. FolderUrlPath escapes only a
// leading "/" as %2F, the form an FTP URL uses to start from the root. Inner separators stay, and
// an empty folder stays empty.
TEST(FtpText, FoldersJoinAndBecomeUrlPaths) {
  EXPECT_EQ(ftp::JoinFolder("", "user/"), "user/");
  EXPECT_EQ(ftp::JoinFolder("", "user"), "user/");
  EXPECT_EQ(ftp::JoinFolder("user/", "/vlrc/"), "/vlrc/");
  EXPECT_EQ(ftp::JoinFolder("user/", "sub"), "user/sub/");
  EXPECT_EQ(ftp::JoinFolder("user/", ""), std::nullopt);
  EXPECT_EQ(ftp::FolderUrlPath(""), "");
  EXPECT_EQ(ftp::FolderUrlPath("user/"), "user/");
  EXPECT_EQ(ftp::FolderUrlPath("/user/"), "%2Fuser/");
  EXPECT_EQ(ftp::FolderUrlPath("/"), "%2F");
}

// A plain name is non-empty and holds no "/", CR, LF or NUL byte, so it stays one path segment on
// one command line. GBK names with blanks and dashes still pass.
TEST(FtpText, PlainNamesOnly) {
  EXPECT_TRUE(ftp::IsPlainName(G("乗风 - 乚字歌 - 95 - x.lrc")));
  EXPECT_FALSE(ftp::IsPlainName(""));
  EXPECT_FALSE(ftp::IsPlainName("a/b.lrc"));
  EXPECT_FALSE(ftp::IsPlainName("a\r\nDELE b"));
  EXPECT_FALSE(ftp::IsPlainName(std::string("a\0b", 3)));
}

// One listing line, which parser reads it, and the entry it should give; nullopt means the parser
// drops the line.
struct ListingCase {
  const char* line;
  bool mlsd;
  std::optional<FtpFindData> entry;
};

// MLSD fact names and values match regardless of case, and the name is everything after the first
// "; " with its blanks kept. Folders report size 0, cdir and pdir lines are dropped, and an
// unreadable size becomes 0. LIST lines come in ls form, with or without a group column and with a
// year or a time, where a link drops its " -> " target. They also come in DOS form with <DIR> or a
// size.
TEST(FtpText, ListingLines) {
  const ListingCase cases[] = {
      {"type=file;size=6;modify=20260101120000;UNIX.mode=0644; a.txt", true, FtpFindData{"a.txt", 6, false}},
      {"type=file;size=12; name with  blanks ", true, FtpFindData{"name with  blanks ", 12, false}},
      {"Type=FILE;Size=3; semi;colon", true, FtpFindData{"semi;colon", 3, false}},
      {"type=dir;sizd=4096; user", true, FtpFindData{"user", 0, true}},
      {"type=cdir;sizd=4096; .", true, std::nullopt},
      {"type=pdir;sizd=4096; ..", true, std::nullopt},
      {"type=file;size=x; odd size", true, FtpFindData{"odd size", 0, false}},
      {"no-facts-here", true, std::nullopt},
      {"-rw-r--r--    1 65534    65534        1234 Dec 12 20:36 a - b.lrc", false,
       FtpFindData{"a - b.lrc", 1234, false}},
      {"-rw-r--r-- 1 ftp ftp 77 Jan  1  2024 old file", false, FtpFindData{"old file", 77, false}},
      {"-rw-r--r-- 1 ftp 5 Mar 03 09:15 no-group", false, FtpFindData{"no-group", 5, false}},
      {"drwxr-xr-x    2 0        0            4096 Dec 12 20:36 vlrc", false, FtpFindData{"vlrc", 0, true}},
      {"lrwxrwxrwx    1 0        0               4 Dec 12 20:36 link -> a.txt", false,
       FtpFindData{"link", 4, false}},
      {"12-12-26  08:36PM       <DIR>          info", false, FtpFindData{"info", 0, true}},
      {"12-12-26  08:36PM                 2048 x y.lrc", false, FtpFindData{"x y.lrc", 2048, false}},
      {"total 12", false, std::nullopt},
      {"", false, std::nullopt},
      {"-rw-r--r-- garbage", false, std::nullopt},
  };
  for (const ListingCase& c : cases) {
    SCOPED_TRACE(c.line);
    std::optional<FtpFindData> entry = c.mlsd ? ftp::ParseMlsdLine(c.line) : ftp::ParseListLine(c.line);
    // Presence is asserted first, because the field checks below dereference c.entry and must only
    // run when both sides hold an entry.
    ASSERT_EQ(entry.has_value(), c.entry.has_value());
    if (!entry) continue;
    EXPECT_EQ(entry->name, c.entry->name);
    EXPECT_EQ(entry->size, c.entry->size);
    EXPECT_EQ(entry->folder, c.entry->folder);
  }
}

// Lines end in CRLF or in LF alone. The cdir line is dropped, so three lines give two entries, and
// the GBK name comes back with its bytes unchanged.
TEST(FtpText, ListingKeepsGbkNamesAndTakesBothLineEnds) {
  const std::string name = G("乗风 - 乚字歌 - 95 - x.lrc");
  std::vector<FtpFindData> entries =
      ftp::ParseListing("type=cdir; .\r\ntype=file;size=9; " + name + "\r\ntype=file;size=1; b\n", true);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, name);
  EXPECT_EQ(entries[0].size, 9);
  EXPECT_EQ(entries[1].name, "b");
}

// "*" is any run of bytes, including none, and "?" exactly one byte. The match is case-sensitive
// and must cover the whole name, so "*.vek" fails on "a.vek.lrc" and "exact" fails on "exact ".
TEST(FtpText, PatternsMatchByteByByte) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  const Case cases[] = {
      {"*", "", true},           {"*", "anything.lrc", true}, {"*.vek", "a - b.vek", true},
      {"*.vek", "a.vek.lrc", false}, {"*.vek", "a.VEK", false},  {"?", "a", true},
      {"?", "ab", false},        {"?", "", false},            {"a?c", "abc", true},
      {"a*b*c", "axxbyyc", true}, {"a*b*c", "axxbyy", false}, {"**a", "a", true},
      {"exact", "exact", true},  {"exact", "exact ", false},  {"*1.3*", "1.3.udt", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ftp::MatchesPattern(c.pattern, c.name), c.matches) << c.pattern << " / " << c.name;
  }
  // One GBK character is two bytes: "??" is one character, "?" half of one.
  EXPECT_TRUE(ftp::MatchesPattern("??.lrc", G("乗.lrc")));
  EXPECT_FALSE(ftp::MatchesPattern("?.lrc", G("乗.lrc")));
  EXPECT_TRUE(ftp::MatchesPattern(G("*乚*"), G("乗风 - 乚字歌.lrc")));
}

}  // namespace
}  // namespace htonal
