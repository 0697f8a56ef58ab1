// The help picture: start-up's day rule and the fetch from the server kit's
// "info/" folder into our temporary folder.
#include "shell/help_picture.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "lyricspace/space_servers.h"
#include "platform/file_system.h"
#include "shell/space_for_tests.h"
#include "test_support.h"

namespace htonal {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Days 1, 4, 28 and 31 are due and the days between are not, so a present picture is due when day
// % 3 == 1. A missing one is due on any day.
TEST(HelpPicture, FetchedWhenMissingAndOnEveryThirdDayFromTheFirst) {
  struct Case {
    int day;
    bool dueWhenThere;
  } cases[] = {{1, true}, {2, false}, {3, false}, {4, true}, {5, false},
               {28, true}, {29, false}, {30, false}, {31, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(HelpPictureDue(true, c.day), c.dueWhenThere) << c.day;
    EXPECT_TRUE(HelpPictureDue(false, c.day)) << c.day;
  }
  const int today = TodayDayOfMonth();
  EXPECT_GE(today, 1);
  EXPECT_LE(today, 31);
}

class HelpPictureAgainstTheKit : public ::testing::Test {
 protected:
  // Each test needs the server kit running, so its failure text must be empty before any fetch.
  void SetUp() override { ASSERT_EQ(space.failure(), ""); }
  SpaceConfig Config() const { return test::ConfigFor(space.Endpoint()); }
  std::string TempPath() const { return ProgramPath(temp.path().string()) + "/"; }
  fs::path Picture() const { return temp.path() / "hTonalInfoBMP.bmp"; }
  // 1 << 20 caps the read at 1 MiB, well above the 3000-byte test picture.
  std::optional<std::string> PictureBytes() const { return ReadDiskFileBytes(Picture().string(), 1 << 20); }

  test::SpaceServers space;
  test::TempDir temp;
};

TEST_F(HelpPictureAgainstTheKit, TheFetchReplacesTheOldCopyWithTheServersBytes) {
  // A failed fetch must leave no file behind.
  EXPECT_FALSE(FetchHelpPicture(Config(), TempPath())) << "not on the server";
  EXPECT_FALSE(fs::exists(Picture()));
  const std::string picture = "BM" + test::BinaryBytes(3000);
  space.PutFile("info/hTonalInfoBMP.bmp", picture);
  temp.Write("hTonalInfoBMP.bmp", "old");
  ASSERT_TRUE(FetchHelpPicture(Config(), TempPath()));
  EXPECT_EQ(PictureBytes(), picture);
  // Only the picture remains, so replacing the old copy leaves no side file in the folder.
  EXPECT_EQ(test::NamesIn(temp.path()), std::set<std::string>{"hTonalInfoBMP.bmp"});
  struct stat st {};
  ASSERT_EQ(::stat(Picture().c_str(), &st), 0);
  // 0077 masks the group and other permission bits, and all of them must be clear.
  EXPECT_EQ(st.st_mode & 0077, 0u) << "ours alone";
}

TEST_F(HelpPictureAgainstTheKit, StartUpFetchesOnTheDaysTheRuleNames) {
  const std::string fresh = "BM fresh" + test::BinaryBytes(100);
  space.PutFile("info/hTonalInfoBMP.bmp", fresh);
  SpaceConfig offline = Config();
  offline.offline = true;
  // No refresh starts when offline or without a temporary folder.
  EXPECT_FALSE(StartHelpPictureRefresh(offline, TempPath(), 4));
  EXPECT_FALSE(StartHelpPictureRefresh(Config(), "", 4));
  // Missing: fetched whatever the day.
  ASSERT_TRUE(StartHelpPictureRefresh(Config(), TempPath(), 5));
  // A true return does not mean the bytes are already there, so the test polls for them.
  ASSERT_TRUE(test::WaitUntil([&] { return PictureBytes() == fresh; }, 20s));
  // There: fetched again on the 4th, not on the 3rd or the 5th.
  for (int day : {3, 5}) {
    temp.Write("hTonalInfoBMP.bmp", "old");
    // Days 3 and 5 are not due, so nothing starts and the stale copy stays.
    EXPECT_FALSE(StartHelpPictureRefresh(Config(), TempPath(), day)) << day;
    EXPECT_EQ(PictureBytes(), "old");
  }
  ASSERT_TRUE(StartHelpPictureRefresh(Config(), TempPath(), 4));
  EXPECT_TRUE(test::WaitUntil([&] { return PictureBytes() == fresh; }, 20s));
}

}  // namespace
}  // namespace htonal
