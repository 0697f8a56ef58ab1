// The lyric space in the main window: the menu commands that open the search
// and upload windows, the rating of an imported lyric, and the background
// fetch of a song's lyric with its download strips and its one-shot timer.
#include "lyricspace/space_lyric_tasks.h"

#include <QDialog>

#include <memory>
#include <optional>

#include "lyricspace/search_window.h"
#include "lyricspace/space_window_fixture.h"
#include "lyricspace/upload_window.h"
#include "mainwin/main_window.h"
#include "mainwin/menu_model.h"
#include "playback/playlist_commands.h"

namespace htonal {
namespace {

using test::G;

// A fixed 1024-pixel screen and no connection. The update check does nothing.
class QuietEnvironment : public SettingsEnvironment {
 public:
  int PrimaryScreenWidth() override { return 1024; }
  bool IsConnected() override { return false; }
  void StartUpdateCheck() override {}
};

class SpaceTasksTest : public ::testing::Test, public test::SpaceWindowFixture {
 protected:
  void SetUp() override {
    ASSERT_EQ(space.failure(), "");
    // The main window is built on the fixture's app, with this environment and an empty string
    // argument.
    window_ = std::make_unique<MainWindow>(*app, environment_, "");
    // Hides and shows of lyric windows are then counted by the fixture's recorder.
    app->lyricWindows = &lyricWindows;  // in place of the window's own
    window_->show();
  }
  // Destroys the main window before the fixture's own members go away.
  void TearDown() override { window_.reset(); }
  void Main(int id) { DispatchMainCommand(*app, *window_, id); }
  // The song's own lyric from "veka/", a line of text for each second.
  std::string SpaceLyric(const std::string& first, int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i) {
      text += "[00:" + std::string(i + 1 < 10 ? "0" : "") + std::to_string(i + 1) + ".00]" +
              (i == 0 ? first : "line " + std::to_string(i)) + "\r\n";
    }
    return text;
  }

  QuietEnvironment environment_;
  std::unique_ptr<MainWindow> window_;
};

TEST_F(SpaceTasksTest, TheMenuOpensTheWindowsUnderTheirConditions) {
  struct Case {
    int id;
    bool songOpen;
    int16_t loggedIn;
    const char* opens;  // the window's title, nullptr for none
  } cases[] = {
      {menu_id::kConnect, false, 1, nullptr},      {menu_id::kConnect, true, 0, "连接Veka歌词"},
      {menu_id::kDownload, true, 0, nullptr},      {menu_id::kDownload, false, 1, "下载歌词"},
      {menu_id::kUpload, true, 0, nullptr},        {menu_id::kUpload, false, 1, "上传歌词"},
  };
  const std::string song = Song("周杰伦 - 七里香.mp3", "[00:01.00]own");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + (c.songOpen ? " song" : "") + (c.loggedIn ? " user" : ""));
    // The song is opened only when it is not already playing.
    if (c.songOpen && !app->player.state.open) PlayHandedPath(app->player, song);
    if (!c.songOpen) app->player.CloseSong(false);
    app->account.loggedIn = c.loggedIn;
    QString title;
    bool ownerDisabled = false, searchOrUpload = false;
    // Records the modal's title, whether the owner was disabled and whether it is a search or
    // upload window, then rejects it.
    test::ModalAnswer answer([&](QWidget* modal) {
      title = modal->windowTitle();
      ownerDisabled = !window_->isEnabled();
      searchOrUpload = qobject_cast<SearchWindow*>(modal) != nullptr || qobject_cast<UploadWindow*>(modal) != nullptr;
      static_cast<QDialog*>(modal)->reject();
    });
    Main(c.id);  // returns once the modal window is closed
    EXPECT_EQ(answer.answered(), c.opens != nullptr);
    if (c.opens == nullptr) continue;
    EXPECT_EQ(title, QString::fromUtf8(c.opens));
    EXPECT_TRUE(searchOrUpload);
    // The main window is disabled while the modal runs and enabled again after it closes.
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(window_->isEnabled());
  }
}

TEST_F(SpaceTasksTest, AnImportedLyricIsRatedOnce) {
  const std::string name = G("周杰伦 - 七里香 - 183 - alice.lrc");
  PutLyric(name, "[00:01.00]x", "5-1-0");
  // No pending name, so no rating starts.
  Main(menu_id::kRateGood);
  EXPECT_FALSE(window_->Rating().Busy()) << "nothing was imported";
  app->pendingRatingName = name;
  Main(menu_id::kRateGood);
  // The first rating clears the pending name at once. The bad rating that follows has no name, and
  // only the good count moves from 1 to 2.
  EXPECT_EQ(app->pendingRatingName, "") << "taken at once";
  Main(menu_id::kRateBad);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window_->Rating().Busy(); }, test::kOperationLimitMs));
  EXPECT_EQ(Stats(name), "5-2-0");
  // A second rating that does start finds no name to rate.
  window_->RateLyric(false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window_->Rating().Busy(); }, test::kOperationLimitMs));
  EXPECT_EQ(Stats(name), "5-2-0");
}

TEST_F(SpaceTasksTest, ASongWithoutALyricGetsTheSpacesOwn) {
  // The space's own lyric is stored under veka/ with the song's key, which includes the length
  // 183.
  space.PutFile(G("veka/周杰伦 - 七里香 - 183.lrc"), SpaceLyric("from the space", 120));
  // Records the widths of download strip 0 as it is resized.
  test::WidthRecorder strip;
  window_->DownloadStrip(0)->installEventFilter(&strip);
  PlayHandedPath(app->player, Song("周杰伦 - 七里香.mp3"));
  ASSERT_EQ(app->lyrics.document.loaded, 0);
  // The fetched lyric counts as loaded once a lyric window is shown.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !lyricWindows.shown.empty(); }, test::kOperationLimitMs));
  const LyricDocument& doc = app->lyrics.document;
  EXPECT_EQ(doc.loaded, 2);
  EXPECT_EQ(doc.Text(2).displayText, "from the space");
  EXPECT_FALSE(window_->LyricShowTimer().isActive());
  EXPECT_FALSE(window_->DownloadStrip(0)->isVisible());
  EXPECT_FALSE(window_->DownloadStrip(1)->isVisible());
  EXPECT_EQ(window_->DownloadStrip(0)->height(), 4);
  // The strip grows from 0 (a first resize event may carry that 0).
  std::erase(strip.widths, 0);
  ASSERT_GE(strip.widths.size(), 5u);
  // The strip grows by 2 pixels per step: 2, 4, 6, 8. It ends at 16.
  EXPECT_EQ(std::vector<int>(strip.widths.begin(), strip.widths.begin() + 4), (std::vector<int>{2, 4, 6, 8}));
  EXPECT_EQ(strip.widths.back(), 16);
  EXPECT_EQ(app->pendingRatingName, "") << "a fetched lyric is not rated";
}

TEST_F(SpaceTasksTest, AFetchForASongNoLongerOpenIsDropped) {
  space.PutFile(G("veka/周杰伦 - 七里香 - 183.lrc"), SpaceLyric("from the space", 120));
  PlayHandedPath(app->player, Song("周杰伦 - 七里香.mp3"));
  // The first song has no lyric of its own, so a fetch is running.
  ASSERT_EQ(window_->SongLyricFetcherOf().Running(), 1);
  // The second song has its own lyric, which is loaded before the fetch ends.
  PlayHandedPath(app->player, Song("王菲 - 红豆.mp3", "[00:01.00]own lyric"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return window_->SongLyricFetcherOf().Running() == 0; }, test::kOperationLimitMs));
  // Runs the events the finished fetch posted before the checks below.
  QCoreApplication::processEvents();  // whatever the fetch posted
  const LyricDocument& doc = app->lyrics.document;
  // The document still holds the second song's own lyric. The strip and the show timer stayed off.
  EXPECT_EQ(doc.loaded, 1);
  EXPECT_EQ(doc.Text(2).displayText, "own lyric");
  EXPECT_FALSE(window_->LyricShowTimer().isActive());
  EXPECT_FALSE(window_->DownloadStrip(0)->isVisible());
}

}  // namespace
}  // namespace htonal
