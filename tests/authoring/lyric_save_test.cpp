/*
 * Tests for the helpers that save an edited lyric: the file name and the folder prompt built from
 * the editor's fields, the text with its rebuilt header, and the join of folder and name. The one
 * set of fields is padded with spaces, so each check also covers trimming.
 */
#include "authoring/lyric_save.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace htonal {
namespace {

using test::G;

// The fields are artist, title and author in that order: the artist goes first in the file name
// and into [ar:], and the third field goes into [by:].
const EditorFields kFields{" A&B ", " Song ", " Me "};

TEST(LyricSave, FileNameIsArtistFirstAndTrimmed) {
  EXPECT_EQ(SavedLyricFileName(kFields), "A&B - Song.lrc");
  // Empty fields get no fallback, so the name still begins with " - ".
  EXPECT_EQ(SavedLyricFileName({"", "Song", ""}), " - Song.lrc");
}

TEST(LyricSave, PromptDoublesEveryAmpersand) {
  EXPECT_EQ(SaveFolderPrompt("A&B - Song.lrc"), G("选择歌词文件 \"A&&B - Song.lrc\" 保存路径..."));
  // Every ampersand is doubled on its own, and pairs are not merged, so "&&x" becomes "&&&&x".
  EXPECT_EQ(SaveFolderPrompt("&&x"), G("选择歌词文件 \"&&&&x\" 保存路径..."));
}

TEST(LyricSave, FileTextHeaderRules) {
  struct Case { const char* name; std::string text; std::string expected; };
  const std::string head = "[ti:Song]\r\n[ar:A&B]\r\n";
  // [ti:], [ar:] and [by:] always come from the fields. [al:] comes from the text's last closed
  // album tag and is empty without one. [offset:] is cut at its bracket and is 0 by default.
  // Header tags are matched with case and only when closed, and matched header lines are dropped
  // from the body. Body lines are trimmed, but empty lines and a trailing CRLF are kept.
  const Case cases[] = {
      {"plain lines", "[00:01.00]one\r\n  [00:02.00]two  ",
       head + "[al:]\r\n[by:Me]\r\n[offset:0]\r\n[00:01.00]one\r\n[00:02.00]two"},
      {"own headers give way", "[ti:Old]\r\n[ar:Old]\r\n [by:Old]\r\n[00:01.00]one",
       head + "[al:]\r\n[by:Me]\r\n[offset:0]\r\n[00:01.00]one"},
      {"the later album wins", "[al:First]\r\n[00:01.00]one\r\n[al:Second] rest",
       head + "[al:Second]\r\n[by:Me]\r\n[offset:0]\r\n[00:01.00]one"},
      {"offset kept up to its bracket", "[offset:500]x\r\n[00:01.00]one",
       head + "[al:]\r\n[by:Me]\r\n[offset:500]\r\n[00:01.00]one"},
      {"empty lines stay", "[00:01.00]one\r\n\r\n[00:02.00]two\r\n",
       head + "[al:]\r\n[by:Me]\r\n[offset:0]\r\n[00:01.00]one\r\n\r\n[00:02.00]two\r\n"},
      {"unclosed album stays, case counts", "[al:open\r\n[TI:x]\r\n[Al:y]",
       head + "[al:]\r\n[by:Me]\r\n[offset:0]\r\n[al:open\r\n[TI:x]\r\n[Al:y]"},
  };
  for (const Case& c : cases) EXPECT_EQ(SavedLyricText(c.text, kFields), c.expected) << c.name;
}

TEST(LyricSave, ALineIsReadWithAtMost32765Characters) {
  std::string longLine = std::string(32770, 'x');
  std::string saved = SavedLyricText(longLine, {"a", "t", "e"});
  // Of 32770 characters only the first 32765 are kept. The other 5 are dropped and do not start a
  // new line.
  EXPECT_EQ(saved, "[ti:t]\r\n[ar:a]\r\n[al:]\r\n[by:e]\r\n[offset:0]\r\n" + std::string(32765, 'x'));
}

TEST(LyricSave, JoinFolderAddsOneSlash) {
  EXPECT_EQ(JoinFolder("/tmp/x", "a.lrc"), "/tmp/x/a.lrc");
  // A folder that already ends in a slash gets no second one.
  EXPECT_EQ(JoinFolder("/", "a.lrc"), "/a.lrc");
}

}  // namespace
}  // namespace htonal
