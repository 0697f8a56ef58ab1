#include "lyricwin/list_lyric_window.h"

#include "lyric_window_fixture.h"
#include "lyricwin/lyric_windows_host.h"
#include "playback/playlist_commands.h"
#include "ui/qt_text.h"

namespace htonal {
namespace {

using namespace lyricwin;

class ListWindowTest : public test::LyricWindowFixture {
 protected:
  ListLyricWindow& Open() {
    window_ = std::make_unique<ListLyricWindow>(*app);
    return *window_;
  }
  std::unique_ptr<ListLyricWindow> window_;
};

TEST_F(ListWindowTest, FramedWindowWithTheWholeLyric) {
  Load("[00:02.00]a\r\n[00:04.00]bbbb\r\n[00:10.00]c", 20000);
  ListLyricWindow& w = Open();
  EXPECT_EQ(w.size(), QSize(80, 220));  // longest line 4 bytes
  EXPECT_EQ(w.ListLabel()->geometry(), QRect(20, 120, 40, 80));
  EXPECT_EQ(w.ListLabel()->RowCount(), 4);  // the empty first row, then lines 2..4
  EXPECT_EQ(Q(w.ListLabel()->Text()), QStringLiteral("\r\na\r\nbbbb\r\nc"));
  EXPECT_EQ(w.HighlightLabel()->geometry(), QRect(20, 120, 40, 20));
  const QImage image = w.grab().toImage();
  EXPECT_EQ(image.pixelColor(5, 110), QColor(79, 190, 223));    // left strip
  EXPECT_EQ(image.pixelColor(40, 5), QColor(79, 190, 223));     // top strip
  EXPECT_EQ(image.pixelColor(40, 100), QColor(0, 164, 242));    // the upper line
  EXPECT_EQ(image.pixelColor(40, 119), QColor(239, 216, 7));    // the lower line
  EXPECT_EQ(image.pixelColor(40, 60), QColor(160, 255, 255));   // background above the list
  EXPECT_FALSE(w.mask().contains(QPoint(0, 0)));
}

// Line i of the list always lies under the highlight; each line's interval
// scrolls the list up by one row.
TEST_F(ListWindowTest, ListAndHighlightMoveWithTheClock) {
  Load("[00:02.00]a\r\n[00:04.00]bb\r\n[00:10.00]c", 20000);
  ListLyricWindow& w = Open();
  struct Case {
    int32_t position;
    const char* highlight;
    int highlightTop, listTop;
  } cases[] = {
      {0, "", 120, 120},        // before the first line the empty first row is highlighted
      {1990, "", 101, 101},
      {2000, "a", 120, 100},    // the first line's start
      {3000, "a", 110, 90},
      {4000, "bb", 120, 80},
      {10000, "c", 120, 60},
      {15000, "c", 110, 50},
      {20000, "c", -120, 40},   // the song's end: the highlight out of sight
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    Tick(&w, kModeList, c.position);
    EXPECT_EQ(Q(w.HighlightLabel()->Text()), QString::fromUtf8(c.highlight));
    EXPECT_EQ(w.HighlightLabel()->y(), c.highlightTop);
    EXPECT_EQ(w.ListLabel()->y(), c.listTop);
  }
}

// Dragging the list with a song open: through the host, as the program does it.
class ListDragTest : public test::LyricHostFixture {
 protected:
  void SetUp() override {
    LyricHostFixture::SetUp();
    app->settings.showLyricWindowFlag = kModeList;
  }
  ListLyricWindow& Play() {
    // Lines every 20 s of the 183.04 s song.
    PlayHandedPath(app->player,
                   Song("a.mp3", "[00:20.00]a\r\n[00:40.00]b\r\n[01:00.00]c\r\n[01:20.00]d\r\n[02:00.00]e"));
    auto* w = dynamic_cast<ListLyricWindow*>(host_->Window());
    EXPECT_NE(w, nullptr);
    device->Take();
    return *w;
  }
  void Drag(ListLyricWindow& w, std::initializer_list<int> windowYs) {
    CellTextLabel* list = w.ListLabel();
    const QPoint grab(10, 5);
    test::SendMouse(list, QEvent::MouseButtonPress, grab, list->mapToGlobal(grab), Qt::LeftButton);
    for (int y : windowYs) {
      const QPoint global = w.mapToGlobal(QPoint(30, y));
      test::SendMouse(list, QEvent::MouseMove, list->mapFromGlobal(global), global, Qt::LeftButton);
    }
    const QPoint global = list->mapToGlobal(grab);
    test::SendMouse(list, QEvent::MouseButtonRelease, grab, global, Qt::NoButton);
  }
};

TEST_F(ListDragTest, DragStopsAtTheListsEnds) {
  ListLyricWindow& w = Play();
  CellTextLabel* list = w.ListLabel();
  const QPoint grab(10, 5);
  test::SendMouse(list, QEvent::MouseButtonPress, grab, list->mapToGlobal(grab), Qt::LeftButton);
  EXPECT_EQ(device->Take(), (std::vector<std::string>{"Pause AudioMCI"}));
  struct Case {
    int windowY, listTop;
  } cases[] = {{500, 120}, {60, 55}, {-500, 120 - 20 * 6}};
  for (const Case& c : cases) {
    const QPoint global = w.mapToGlobal(QPoint(30, c.windowY));
    test::SendMouse(list, QEvent::MouseMove, list->mapFromGlobal(global), global, Qt::LeftButton);
    EXPECT_EQ(list->y(), c.listTop) << c.windowY;
  }
}

TEST_F(ListDragTest, ReleaseSeeksToTheLineUnderTheHighlight) {
  ListLyricWindow& w = Play();
  // List top 60 - 5 = 55: progress 65, line 4 (60 s .. 80 s) a quarter in.
  Drag(w, {30, 60});
  EXPECT_EQ(device->Take(), (std::vector<std::string>{"Pause AudioMCI", "Seek AudioMCI To 65000", "Play AudioMCI"}));
  EXPECT_EQ(app->player.state.playState, kStatePlaying);
  EXPECT_EQ(app->player.state.barPosition, BarFromTime(65000, app->player.state.lengthMs));
  EXPECT_EQ(w.ListLabel()->y(), 55);
  EXPECT_EQ(Q(w.HighlightLabel()->Text()), QStringLiteral("c"));
}

TEST_F(ListDragTest, ReleaseBeforeTheStartMarkFinishesThere) {
  ListLyricWindow& w = Play();
  app->player.TogglePartialPlay();
  app->player.SetStartMark(60);  // 45760 ms
  device->Take();
  Drag(w, {100});  // list top 95: progress 25, 25 s
  EXPECT_EQ(device->Take(), (std::vector<std::string>{"Pause AudioMCI", "Seek AudioMCI To 45760"}));
  EXPECT_EQ(app->player.state.playState, kStateFinished);
  EXPECT_EQ(app->player.state.barPosition, 60);
  // The list stands where the start mark is: line 3 (40 s .. 60 s), step 5.
  EXPECT_EQ(w.ListLabel()->y(), 120 - PositionToListProgress(app->lyrics.document, 45760, 183040));
  EXPECT_EQ(w.ListLabel()->y(), 120 - 45);
}

TEST_F(ListDragTest, HidingEndsADragAsARelease) {
  ListLyricWindow& w = Play();
  CellTextLabel* list = w.ListLabel();
  const QPoint grab(10, 5);
  test::SendMouse(list, QEvent::MouseButtonPress, grab, list->mapToGlobal(grab), Qt::LeftButton);
  const QPoint global = w.mapToGlobal(QPoint(30, 60));
  test::SendMouse(list, QEvent::MouseMove, list->mapFromGlobal(global), global, Qt::LeftButton);
  device->Take();
  app->HideLyricWindow();
  EXPECT_EQ(device->Take(), (std::vector<std::string>{"Seek AudioMCI To 65000", "Play AudioMCI"}));
  EXPECT_EQ(host_->Window(), nullptr);
  EXPECT_FALSE(w.isVisible());
}

}  // namespace
}  // namespace htonal
