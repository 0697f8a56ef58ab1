/*
 * Checks the pure rules behind the browse window: which label a lyric path starts with, which
 * labels enable choosing a folder and saving, how a chosen folder replaces a label's folder, and
 * the 32768-byte cap on saved text.
 */
#include "authoring/browse_rules.h"

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "test_support.h"

namespace htonal {
namespace {

TEST(BrowseRules, InitialLabelIsTheLyricFileName) {
  test::TempDir dir;
  std::string lrc = ProgramPath(dir.Write("A - B.lrc", "[00:01.00]x"));
  EXPECT_EQ(InitialBrowseLabel(lrc), "A - B.lrc");
  // A missing file or an empty path gives an empty label.
  EXPECT_EQ(InitialBrowseLabel(ProgramPath(dir.path().string()) + "/missing.lrc"), "");
  EXPECT_EQ(InitialBrowseLabel(""), "");
}

TEST(BrowseRules, ButtonsActOnlyOnLrcLabels) {
  struct Case { const char* label; bool choose, save; };
  const Case cases[] = {
      {"A - B.lrc", true, false}, {"/d/A - B.lrc", true, true}, {"/d/A - B.LrC", true, true},
      {"", false, false},         {"/d/A - B.txt", false, false}, {"/d/lrc", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CanChooseBrowseFolder(c.label), c.choose) << c.label;
    EXPECT_EQ(CanSaveBrowseLabel(c.label), c.save) << c.label;
  }
}

TEST(BrowseRules, AChosenFolderTakesTheName) {
  struct Case { const char* label; const char* folder; const char* expected; };
  const Case cases[] = {
      {"A - B.lrc", "/d", "/d/A - B.lrc"},  {"A - B.lrc", "/d/", "/d/A - B.lrc"},
      {"/d/A - B.lrc", "/d/", "/d/A - B.lrc"}, {"/d/A - B.lrc", "/e", "/e/A - B.lrc"},
      {"A - B.lrc", "", "A - B.lrc"},
  };
  for (const Case& c : cases) EXPECT_EQ(BrowseLabelInFolder(c.label, c.folder), c.expected) << c.label;
  EXPECT_EQ(BrowseLabelFolder("/d/e/A - B.lrc"), "/d/e/");
  EXPECT_EQ(BrowseLabelFolder("A - B.lrc"), "");
}

TEST(BrowseRules, SavedTextIsCutAt32768Bytes) {
  EXPECT_EQ(BrowseSavedText(std::string(40000, 'x')), std::string(32768, 'x'));
  EXPECT_EQ(BrowseSavedText("short"), "short");
  // The cut at 32768 falls inside the two-byte character, so the whole character is dropped and
  // 32767 bytes remain.
  std::string wide = std::string(32767, 'x') + test::G("歌");
  EXPECT_EQ(BrowseSavedText(wide), std::string(32767, 'x'));
}

}  // namespace
}  // namespace htonal
