/*
 * Tests for LyricWindowsHost as the app drives it. The host fixture wires a host and its tooltip
 * into the app. Each test plays a song or changes the mode through settings, menu commands, the
 * show switch, a lyric load, hiding or stopping, then checks which window the host holds, the
 * window's mode, width and top, whether the tip is open, and what the settings keep.
 */
#include "lyricwin/lyric_windows_host.h"

#include "lyric_window_fixture.h"
#include "lyricwin/desktop_lyric_window.h"
#include "lyricwin/list_lyric_window.h"
#include "mainwin/command_dispatch.h"
#include "mainwin/menu_model.h"
#include "playback/playlist_commands.h"

namespace htonal {
namespace {

using namespace lyricwin;

class HostTest : public test::LyricHostFixture {
 protected:
  void PlaySong(const std::string& lrc) { PlayHandedPath(app->player, Song("a.mp3", lrc)); }

  test::FakeCommandUi ui_;
};

TEST_F(HostTest, EachModeGetsItsWindow) {
  struct Case {
    int32_t mode;
    bool desktop, list;
  } cases[] = {{kModeTooltip, false, false}, {kModeList, false, true}, {kModeDesktopSingle, true, false},
               {kModeDesktopDouble, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // The song is stopped first so that each play opens the window for the mode set just below.
    app->player.StopAndForget();
    app->settings.showLyricWindowFlag = static_cast<int16_t>(c.mode);
    PlaySong("[00:01.00]abc");
    FloatingLyricWindow* w = host_->Window();
    EXPECT_EQ(dynamic_cast<DesktopLyricWindow*>(w) != nullptr, c.desktop);
    EXPECT_EQ(dynamic_cast<ListLyricWindow*>(w) != nullptr, c.list);
    EXPECT_EQ(tip_->IsOpen(), c.mode == kModeTooltip);
    // In tooltip mode the tip is the app's lyric view; in every other mode the floating window is.
    EXPECT_EQ(app->CurrentLyricView(), c.mode == kModeTooltip ? static_cast<LyricView*>(tip_.get()) : w);
    if (w) {
      EXPECT_EQ(w->Mode(), c.mode);
    }
  }
}

TEST_F(HostTest, ModeSwitchClosesTheOldWindowAndLaysOutAfresh) {
  app->settings.showLyricWindowFlag = kModeDesktopSingle;
  PlaySong("[00:01.00]abc\r\n[00:03.00]de");
  // One tick at 1.5 s shows the first line, so the switch below has a shown line to reset.
  UpdateLyricDisplay(app->lyrics, app->LyricDisplay(), app->CurrentLyricView(), 1500);
  // A QPointer becomes null if the old window is deleted, so the check after the switch holds
  // whether it is deleted or only hidden.
  QPointer<FloatingLyricWindow> single = host_->Window();
  ASSERT_TRUE(single);
  EXPECT_TRUE(single->isVisible());
  single->move(single->x(), 123);
  DispatchMainCommand(*app, ui_, menu_id::kDoubleMode);
  EXPECT_FALSE(single && single->isVisible());
  EXPECT_EQ(app->settings.wFormTop, 123);  // the closed window's top, for the next one
  EXPECT_EQ(app->lyrics.clock.shownLine, 0);
  ASSERT_NE(host_->Window(), nullptr);
  EXPECT_EQ(host_->Window()->Mode(), kModeDesktopDouble);
  EXPECT_EQ(host_->Window()->y(), 123);
  DispatchMainCommand(*app, ui_, menu_id::kTipMode);
  EXPECT_EQ(host_->Window(), nullptr);
  EXPECT_TRUE(tip_->IsOpen());
  DispatchMainCommand(*app, ui_, menu_id::kListMode);
  EXPECT_FALSE(tip_->IsOpen());
  EXPECT_NE(dynamic_cast<ListLyricWindow*>(host_->Window()), nullptr);
}

TEST_F(HostTest, LyricSwitchAndLyricLoadsFollow) {
  app->settings.showLyricWindowFlag = kModeDesktopSingle;
  PlaySong("[00:01.00]abc");
  ASSERT_NE(host_->Window(), nullptr);
  // The width is 18 per byte of the longest line plus 40: "abc" gives 94, and the later "abcdefgh"
  // gives 184.
  EXPECT_EQ(host_->Window()->width(), 18 * 3 + 40);
  app->SetLyricWindowShown(false);
  EXPECT_EQ(host_->Window(), nullptr);
  app->SetLyricWindowShown(true);
  ASSERT_NE(host_->Window(), nullptr);
  // Another lyric: a new window sized for its lines.
  ASSERT_TRUE(app->player.LoadLyricFile(ProgramPath(dir.Write("b.lrc", "[00:01.00]abcdefgh"))));
  ASSERT_NE(host_->Window(), nullptr);
  EXPECT_EQ(host_->Window()->width(), 18 * 8 + 40);
  app->player.StopAndForget();  // the song closes: the window goes
  EXPECT_EQ(host_->Window(), nullptr);
}

TEST_F(HostTest, HidingRemembersTheTopAndEndsAWindowDrag) {
  app->settings.showLyricWindowFlag = kModeDesktopSingle;
  PlaySong("[00:01.00]abc");
  auto* w = dynamic_cast<DesktopLyricWindow*>(host_->Window());
  ASSERT_NE(w, nullptr);
  const QPoint grab(20, 30);
  test::SendMouse(w, QEvent::MouseButtonPress, grab, w->mapToGlobal(grab), Qt::LeftButton);
  // The local point stays put while the global one rises 50, which moves the window mid-drag.
  test::SendMouse(w, QEvent::MouseMove, grab, w->mapToGlobal(grab) - QPoint(0, 50), Qt::LeftButton);
  const int top = w->y();
  ASSERT_TRUE(w->Dragging());
  // Hiding in the middle of the drag must end it and store the window's current top in the
  // settings.
  app->HideLyricWindow();
  EXPECT_FALSE(w->Dragging());
  EXPECT_EQ(app->settings.wFormTop, top);
  EXPECT_EQ(host_->Window(), nullptr);
}

}  // namespace
}  // namespace htonal
