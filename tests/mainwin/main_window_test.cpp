/*
 * Drives a real MainWindow, built over the fixture's context, through synthetic Qt events. Its
 * file dialogs are overridden to give fixed answers. Open creates the window with an optional file
 * for the command line, moves it to 200,200 and shows it. Tests then send mouse, key, enter, drag
 * and drop events, or call the player directly, and check widget geometry, grabbed pixels, player
 * state, the playlist, menu actions and the commands recorded by the device. The song the
 * recording device plays is treated as 183040 ms long, which the end seek shows. On the bar, x 16
 * is position 0 and the bar is 240 wide.
 */
#include "mainwin/main_window.h"

#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <QToolTip>
#include <QUrl>

#include <gtest/gtest.h>

#include "app_fixture.h"
#include "lyrics/lyric_clock.h"
#include "mainwin/menu_model.h"
#include "mainwin/window_rules.h"
#include "platform/codepage.h"
#include "playback/playlist_commands.h"
#include "qt_app.h"
#include "ui/qt_text.h"

namespace htonal {
namespace {

using namespace layout;
using Commands = std::vector<std::string>;

// Gives a fixed primary screen width, reports no connection and starts no update check, so
// settings loading does not depend on the machine.
class FakeEnvironment : public SettingsEnvironment {
 public:
  int PrimaryScreenWidth() override { return 1024; }
  bool IsConnected() override { return false; }
  void StartUpdateCheck() override {}
};

// The main window with its dialogs answered by the test.
class TestWindow : public MainWindow {
 public:
  using MainWindow::MainWindow;
  // Ignores whether several files were asked for and returns the list the test stored.
  std::vector<std::string> ChooseAudioFiles(bool) override { return audioFiles; }
  std::string ChooseLyricFile() override { return ""; }
  std::string ChooseFolder(std::string_view, std::string_view initial) override { return std::string(initial); }
  std::vector<std::string> audioFiles;
};

QColor Rgb(layout::Rgb c) { return QColor(c.r, c.g, c.b); }

class MainWindowTest : public ::testing::Test, public test::AppFixture {
 protected:
  // The Qt application must exist before any widget is built.
  void SetUp() override { test::QtApp(); }
  // Each call replaces the previous window. The file given here is the one handed on the command
  // line, and it is opened and played at start. The 200,200 position is what the move tests take
  // as their start.
  TestWindow& Open(const std::string& commandLineFile = "") {
    window_ = std::make_unique<TestWindow>(*app, environment_, commandLineFile);
    window_->move(200, 200);
    window_->show();
    return *window_;
  }
  // A mouse event at a point of a control, with its global position.
  static void SendMouse(QWidget* w, QEvent::Type type, QPoint local, Qt::MouseButton button,
                        Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // A release reports no held buttons. A move always reports the left button held and, below, no
    // button of its own, as a drag does.
    Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    if (type == QEvent::MouseMove) held = Qt::LeftButton;
    QMouseEvent e(type, QPointF(local), QPointF(w->mapToGlobal(local)), type == QEvent::MouseMove ? Qt::NoButton : button,
                  held, mods);
    QApplication::sendEvent(w, &e);
  }
  static void Click(QWidget* w, QPoint local, Qt::MouseButton button = Qt::LeftButton,
                    Qt::KeyboardModifiers mods = Qt::NoModifier) {
    SendMouse(w, QEvent::MouseButtonPress, local, button, mods);
    SendMouse(w, QEvent::MouseButtonRelease, local, button, mods);
  }
  // 8,8 is the centre of a 16 by 16 button.
  void ClickButton(ButtonId id) { Click(window_->Button(id), {8, 8}); }
  // Grabs the whole window anew on each call, so it reflects every change made so far.
  QColor PixelAt(int x, int y) { return window_->grab().toImage().pixelColor(x, y); }
  Commands Take() { return device->Take(); }
  Player& player() { return app->player; }

  FakeEnvironment environment_;
  std::unique_ptr<TestWindow> window_;
};

TEST_F(MainWindowTest, LooksAsLaidOut) {
  TestWindow& w = Open();
  EXPECT_EQ(w.size(), QSize(273, 100));
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Veka音乐"));
  EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
  const char* glyphs[] = {"△", "＞", "|<", ">|", "<|", "|>", "□", "▁", "×"};
  for (int i = 0; i < kButtonCount; ++i) {
    // Buttons are 16 by 16 at the layout's boxes, in ButtonId order, each with its glyph from the
    // list above.
    EXPECT_EQ(w.Button(ButtonId(i))->geometry(), QRect(kButtons[i].box.x, kButtons[i].box.y, 16, 16)) << i;
    EXPECT_EQ(w.Button(ButtonId(i))->text(), QString::fromUtf8(glyphs[i])) << i;
  }
  EXPECT_EQ(w.Label(kTitleLabel)->text(), QStringLiteral("Veka音乐"));
  EXPECT_EQ(w.Button(kOpenButton)->toolTip(), QStringLiteral("打开文件"));
  EXPECT_EQ(w.Label(kKnobLabel)->geometry(), QRect(220, 22, 10, 16));
  EXPECT_EQ(w.Label(kVolumeFillLabel)->geometry(), QRect(190, 22, 30, 16));
  QFontInfo font(w.Label(kTitleLabel)->font());
  EXPECT_EQ(font.pixelSize(), 14);
  EXPECT_TRUE(font.family() == SongFaceFamily()) << font.family().toStdString();
  // The first created lies on top: the range strip over the track, the track over the frame.
  EXPECT_EQ(w.childAt(100, 54), w.Label(kRangeLabel));
  EXPECT_EQ(w.childAt(10, 45), w.Label(kFrameLabel));
  EXPECT_EQ(w.childAt(225, 30), w.Label(kKnobLabel));
  EXPECT_EQ(w.childAt(200, 30), w.Label(kVolumeFillLabel));
  EXPECT_EQ(w.childAt(240, 30), w.Label(kVolumeTrackLabel));
}

TEST_F(MainWindowTest, PixelsShowTheColours) {
  TestWindow& w = Open();
  struct Case {
    int x, y;
    layout::Rgb colour;
  };
  const Case cases[] = {
      {3, 40, kBackground},       {23, 71, kButtonFace},    {100, 54, kRangePink},   {10, 45, {23, 173, 210}},
      {15, 46, kWhite},           {12, 50, {21, 83, 185}},  {195, 30, {16, 124, 152}}, {224, 30, {13, 96, 117}},
      {245, 24, {23, 173, 210}},  {177, 82, {23, 173, 210}},
  };
  // The cases without a named colour check literal RGB values at those points.
  for (const Case& c : cases) EXPECT_EQ(PixelAt(c.x, c.y), Rgb(c.colour)) << c.x << "," << c.y;
  w.ShowLoopColour(true);
  // Loop colour changes the range strip from pink to red.
  EXPECT_EQ(PixelAt(100, 54), Rgb(kRangeRed));
  PlayHandedPath(player(), Song("a.mp3"));
  player().TogglePartialPlay();
  player().SetStartMark(40);
  // With the start mark at 40, the range begins at client x 16 + 40 = 56, so x 30 lies on the
  // track.
  EXPECT_EQ(PixelAt(30, 54), QColor(112, 214, 239));  // the track shows left of the range
  EXPECT_EQ(PixelAt(100, 54), Rgb(kRangeRed));
}

TEST_F(MainWindowTest, ButtonsDriveThePlayer) {
  std::string a = Song("a.mp3"), b = Song("b.mp3");
  TestWindow& w = Open(b);
  // The window already played b from the command line; playing a puts it first.
  PlayHandedPath(player(), a);  // list: a, b
  Take();
  // While playing, the play button shows the pause glyph; after a pause it shows the play glyph.
  EXPECT_EQ(w.Button(kPlayButton)->text(), QStringLiteral("||"));
  ClickButton(kPlayButton);
  EXPECT_EQ(Take(), (Commands{"Pause AudioMCI"}));
  EXPECT_EQ(w.Button(kPlayButton)->text(), QStringLiteral("＞"));
  ClickButton(kPlayButton);
  EXPECT_EQ(Take(), (Commands{"Play AudioMCI"}));
  ClickButton(kRestartButton);
  EXPECT_EQ(Take(), (Commands{"Seek AudioMCI To 0", "Play AudioMCI"}));
  ClickButton(kEndButton);
  // The end button seeks to the full length and pauses, which leaves the player finished.
  EXPECT_EQ(Take(), (Commands{"Seek AudioMCI To 183040", "Pause AudioMCI"}));
  EXPECT_EQ(player().state.playState, kStateFinished);
  ClickButton(kNextButton);
  EXPECT_EQ(app->playlist.currentIndex, 2);
  ClickButton(kPreviousButton);
  EXPECT_EQ(app->playlist.currentIndex, 1);
  EXPECT_EQ(w.Label(kSongNameLabel)->text(), QStringLiteral("a.mp3"));
  Take();
  ClickButton(kCloseButton);
  // Close stops the device, sets the current index to 0 and blanks the song name, but keeps the
  // list.
  EXPECT_EQ(Take(), (Commands{"Close AudioMCI"}));
  EXPECT_EQ(app->playlist.currentIndex, 0);
  EXPECT_EQ(w.Label(kSongNameLabel)->text(), QString());
  w.audioFiles = {b};
  // The opened file becomes entry 1 and plays.
  ClickButton(kOpenButton);
  EXPECT_TRUE(player().state.open);
  EXPECT_EQ(app->playlist.Entry(1), b);
  ClickButton(kMinimizeButton);
  EXPECT_TRUE(w.windowState() & Qt::WindowMinimized);
  Take();
  ClickButton(kExitButton);
  // Exit closes the device and hides the window.
  EXPECT_EQ(Take(), (Commands{"Close AudioMCI"}));
  EXPECT_FALSE(w.isVisible());
}

TEST_F(MainWindowTest, HoverFrameRaisedAndPressed) {
  TestWindow& w = Open();
  QLabel* play = w.Button(kPlayButton);
  // The enter event carries local, window and global positions; only its arrival at the button
  // matters.
  QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(play->mapToGlobal(QPoint(4, 4))));
  QApplication::sendEvent(play, &enter);
  EXPECT_TRUE(w.HoverLine(0)->isVisible());
  EXPECT_EQ(w.HoverLine(0)->geometry(), QRect(44, 70, 16, 1));  // white on top
  EXPECT_EQ(w.HoverLine(3)->geometry(), QRect(60, 70, 1, 16));  // black on the right
  // The frame lies on the button's edge: a click there is still the button's.
  EXPECT_EQ(w.childAt(44, 70), play);
  EXPECT_EQ(w.childAt(59, 85), play);
  SendMouse(play, QEvent::MouseButtonPress, {4, 4}, Qt::LeftButton);
  EXPECT_EQ(w.HoverLine(2)->geometry(), QRect(44, 70, 16, 1));  // pressed: black on top
  EXPECT_EQ(w.HoverLine(1)->geometry(), QRect(60, 70, 1, 16));
  SendMouse(play, QEvent::MouseButtonRelease, {4, 4}, Qt::LeftButton);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(play, &leave);
  for (int i = 0; i < 4; ++i) {
    EXPECT_FALSE(w.HoverLine(i)->isVisible());
    // Hidden lines are parked at -50,-50, outside the window.
    EXPECT_EQ(w.HoverLine(i)->pos(), QPoint(-50, -50));
  }
}

TEST_F(MainWindowTest, ThumbDragSeeksWithTheEndMarkRule) {
  TestWindow& w = Open(Song("a.mp3"));
  Take();
  QLabel* thumb = w.Label(kThumbLabel);
  SendMouse(thumb, QEvent::MouseButtonPress, {5, 6}, Qt::LeftButton);
  // The position timer stops while dragging, so ticks do not move the thumb under the cursor; a
  // press also pauses.
  EXPECT_FALSE(w.PositionTimer().isActive());
  EXPECT_EQ(Take(), (Commands{"Pause AudioMCI"}));
  // The cursor at client x 16 + 120 keeps the grab offset of 5: bar 120.
  SendMouse(thumb, QEvent::MouseMove, thumb->mapFromParent(QPoint(16 + 120, 54)), Qt::LeftButton);
  // The thumb's left edge is client x 11 + bar: 136 - 5 = 131, which is bar 120.
  EXPECT_EQ(thumb->x(), 11 + 120);
  // Bar 120 of 240 is half of 3:03, shown as 1:31.
  EXPECT_EQ(w.Label(kTimeLabel)->text(), QStringLiteral("1:31/3:03"));
  SendMouse(thumb, QEvent::MouseButtonRelease, thumb->mapFromParent(QPoint(16 + 120, 54)), Qt::LeftButton);
  // 183040 * 120 / 240 = 91520 ms; release seeks there, resumes and restarts the timer.
  EXPECT_EQ(Take(), (Commands{"Seek AudioMCI To 91520", "Play AudioMCI"}));
  EXPECT_TRUE(w.PositionTimer().isActive());
  // Dragged onto the end: finished.
  SendMouse(thumb, QEvent::MouseButtonPress, {5, 6}, Qt::LeftButton);
  // x 400 lies past the bar, so the thumb stops at bar 240, the end.
  SendMouse(thumb, QEvent::MouseMove, thumb->mapFromParent(QPoint(400, 54)), Qt::LeftButton);
  SendMouse(thumb, QEvent::MouseButtonRelease, thumb->mapFromParent(QPoint(400, 54)), Qt::LeftButton);
  // The press pauses; the release at the end seeks to the full length and pauses again as
  // finished.
  EXPECT_EQ(Take(), (Commands{"Pause AudioMCI", "Seek AudioMCI To 183040", "Pause AudioMCI"}));
  EXPECT_EQ(player().state.playState, kStateFinished);
  EXPECT_EQ(w.Button(kPlayButton)->text(), QStringLiteral("＞"));
  // A double click seeks back before the end mark: playing again.
  thumb = w.Label(kThumbLabel);
  // A double click maps client x 76 straight to bar 60, with no grab offset, and playing starts
  // again.
  SendMouse(thumb, QEvent::MouseButtonDblClick, thumb->mapFromParent(QPoint(16 + 60, 54)), Qt::LeftButton);
  EXPECT_EQ(player().state.barPosition, 60);
  EXPECT_EQ(player().state.playState, kStatePlaying);
}

TEST_F(MainWindowTest, ClicksOnTheTrackAndRangeStripSeek) {
  TestWindow& w = Open(Song("a.mp3"));
  Take();
  SendMouse(w.Label(kRangeLabel), QEvent::MouseButtonPress, {60, 6}, Qt::LeftButton);
  // With partial play off the strip starts at client x 16, so local 60 is bar 60: 183040 * 60 /
  // 240 = 45760 ms.
  EXPECT_EQ(Take(), (Commands{"Seek AudioMCI To 45760", "Play AudioMCI"}));
  EXPECT_EQ(w.Label(kThumbLabel)->x(), 11 + 60);
  player().TogglePartialPlay();
  player().SetStartMark(40);
  Take();
  SendMouse(w.Label(kRangeLabel), QEvent::MouseButtonPress, {20, 6}, Qt::LeftButton);  // 20 + start mark
  EXPECT_EQ(player().state.barPosition, 60);
  SendMouse(w.Label(kTrackLabel), QEvent::MouseButtonPress, {10, 6}, Qt::LeftButton);  // before the range: kept at it
  EXPECT_EQ(player().state.barPosition, 40);
}

TEST_F(MainWindowTest, CtrlClicksSetTheMarksOnlyWithPartialPlay) {
  TestWindow& w = Open(Song("a.mp3"));
  QLabel* frame = w.Label(kFrameLabel);
  QLabel* track = w.Label(kTrackLabel);
  // Partial play off: a plain click on the track.
  Click(track, {100, 6}, Qt::LeftButton, Qt::ControlModifier);
  EXPECT_EQ(player().state.barPosition, 100);
  EXPECT_EQ(player().state.startMark, 0);
  player().TogglePartialPlay();
  Take();
  Click(track, {50, 6}, Qt::LeftButton, Qt::ControlModifier);
  EXPECT_EQ(player().state.startMark, 50);
  // A start mark behind the current position 100 leaves playback where it is.
  EXPECT_TRUE(Take().empty());  // before the position: nothing else
  Click(w.Label(kRangeLabel), {150, 6}, Qt::RightButton, Qt::ControlModifier);  // x 16 + 50 + 150: bar 200
  EXPECT_EQ(player().state.endMark, 200);
  // The strip runs from client x 16 + 50 = 66 over 200 - 50 = 150 pixels.
  EXPECT_EQ(w.Label(kRangeLabel)->geometry(), QRect(66, 48, 150, 12));
  Click(frame, {3, 5}, Qt::LeftButton, Qt::ControlModifier);  // left margin: 0
  EXPECT_EQ(player().state.startMark, 0);
  Click(frame, {253, 5}, Qt::RightButton, Qt::ControlModifier);  // right margin: 240
  EXPECT_EQ(player().state.endMark, 240);
  // A start mark past the current position 100 also moves playback to it.
  Click(frame, {8 + 120, 5}, Qt::LeftButton, Qt::ControlModifier);  // beyond the position: seeks there
  EXPECT_EQ(player().state.startMark, 120);
  // Frame local x 8 is bar 0 (and the margins clamp to 0 and 240), so local 128 is bar 120.
  EXPECT_EQ(player().state.barPosition, 120);
}

TEST_F(MainWindowTest, VolumeClicksAndKnobDrag) {
  TestWindow& w = Open(Song("a.mp3"));
  Take();
  struct Case {
    LabelId label;
    int x;
    int32_t volume;
  };
  const Case cases[] = {{kVolumeTrackLabel, 40, 80}, {kVolumeTrackLabel, 55, 100}, {kVolumeFillLabel, 10, 20}};
  for (const Case& c : cases) {
    SendMouse(w.Label(c.label), QEvent::MouseButtonPress, {c.x, 8}, Qt::LeftButton);
    EXPECT_EQ(player().state.volume, c.volume) << c.x;
    // Both the track and the fill start at client x 190, and a pixel is two volume steps: x 40
    // gives 80, x 55 gives 110 clamped to 100, and the fill's x 10 gives 20.
    EXPECT_EQ(w.Label(kKnobLabel)->x(), 190 + c.volume / 2);
    EXPECT_EQ(w.Label(kVolumeFillLabel)->width(), c.volume / 2);
  }
  // The device is given ten times the volume.
  EXPECT_EQ(Take(), (Commands{"Setaudio AudioMCI Volume TO  800", "Setaudio AudioMCI Volume TO  1000",
                              "Setaudio AudioMCI Volume TO  200"}));
  QLabel* knob = w.Label(kKnobLabel);
  SendMouse(knob, QEvent::MouseButtonPress, {3, 8}, Qt::LeftButton);
  // Grabbed at knob x 3 and moved 25 pixels, so the knob's left edge is 215, which is volume (215
  // - 190) * 2 = 50.
  SendMouse(knob, QEvent::MouseMove, knob->mapFromParent(QPoint(190 + 3 + 25, 30)), Qt::LeftButton);
  EXPECT_EQ(player().state.volume, 50);
  SendMouse(knob, QEvent::MouseMove, knob->mapFromParent(QPoint(400, 30)), Qt::LeftButton);
  EXPECT_EQ(player().state.volume, 100);
  SendMouse(knob, QEvent::MouseButtonRelease, knob->mapFromParent(QPoint(400, 30)), Qt::LeftButton);
  // At volume 100 the knob rests at 190 + 50 = 240.
  EXPECT_EQ(knob->x(), 240);
}

TEST_F(MainWindowTest, IconToggles) {
  TestWindow& w = Open(Song("a.mp3", "[00:01.00]la"));
  Take();
  // Muting also swaps the sound icon's bitmap and sends a device command; clicking again restores
  // the bitmap.
  Click(w.Icon(kSoundIcon), {8, 8});
  EXPECT_TRUE(player().state.muted);
  EXPECT_EQ(w.SoundBitmap(), SkinIcon::kMute);
  EXPECT_EQ(Take(), (Commands{"Setaudio AudioMCI OFF"}));
  Click(w.Icon(kSoundIcon), {8, 8});
  EXPECT_EQ(w.SoundBitmap(), SkinIcon::kSound);

  // The song has a lyric and the default mode is the tip, so the tip window is open from the
  // start.
  EXPECT_TRUE(w.LyricWindowsOf().tip().IsOpen());
  Click(w.Icon(kLyricIcon), {8, 8});
  EXPECT_FALSE(app->lyricWindowShown);
  EXPECT_FALSE(w.LyricWindowsOf().tip().IsOpen());
  EXPECT_EQ(w.LyricBitmap(), SkinIcon::kNoLyric);
  Click(w.Icon(kLyricIcon), {8, 8});
  EXPECT_TRUE(w.LyricWindowsOf().tip().IsOpen());
  EXPECT_EQ(w.LyricBitmap(), SkinIcon::kLyric);

  Click(w.Icon(kListIcon), {8, 8});
  // The list widens the window by 200 and shows the panel to the right of the player's 273 pixels.
  EXPECT_EQ(w.width(), 473);
  EXPECT_TRUE(w.PlaylistPanel()->isVisible());
  EXPECT_EQ(w.PlaylistPanel()->geometry(), QRect(287, 10, 174, 80));
  EXPECT_EQ(w.ListBitmap(), SkinIcon::kNoList);
  // The mask keeps both panels, leaves out the gap between them and cuts the corners.
  QRegion mask = w.mask();
  EXPECT_TRUE(mask.contains(QPoint(136, 50)));
  EXPECT_TRUE(mask.contains(QPoint(300, 50)));
  EXPECT_FALSE(mask.contains(QPoint(274, 50)));  // the gap between the panels
  EXPECT_FALSE(mask.contains(QPoint(0, 0)));     // a rounded corner
  EXPECT_FALSE(mask.contains(QPoint(472, 99)));
  Click(w.Icon(kListIcon), {8, 8});
  EXPECT_EQ(w.width(), 273);
  EXPECT_FALSE(w.PlaylistPanel()->isVisible());
  EXPECT_FALSE(w.mask().contains(QPoint(300, 50)));
  EXPECT_TRUE(w.mask().contains(QPoint(270, 50)));
  EXPECT_EQ(w.ListBitmap(), SkinIcon::kList);
}

TEST_F(MainWindowTest, TheTooltipLyricFollowsTheTick) {
  TestWindow& w = Open(Song("a.mp3", "[00:01.00]la\r\n[00:05.00]lb\r\n"));
  // A position of 1.5 s lies between the tags at 1 s and 5 s, so the first line shows; 6 s shows
  // the second.
  device->replies["Status AudioMCI Position"] = {0, "1500"};  // read as 1.5 s
  player().Tick();
  EXPECT_EQ(w.LyricWindowsOf().tip().text(), QStringLiteral("la"));
  EXPECT_TRUE(w.LyricWindowsOf().tip().isVisible());
  device->replies["Status AudioMCI Position"] = {0, "6000"};
  player().Tick();
  EXPECT_EQ(w.LyricWindowsOf().tip().text(), QStringLiteral("lb"));
}

TEST_F(MainWindowTest, TheTooltipLyricHidesWhileTheWindowMoves) {
  TestWindow& w = Open(Song("a.mp3", "[00:01.00]la\r\n[00:05.00]lb\r\n"));
  device->replies["Status AudioMCI Position"] = {0, "1500"};
  player().Tick();
  ASSERT_TRUE(w.LyricWindowsOf().tip().isVisible());
  QLabel* title = w.Label(kTitleLabel);
  // Pressing the title starts a window move, and ticks during the move hide the tip; after release
  // the next tick shows it again, on the same line.
  SendMouse(title, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton);
  player().Tick();
  EXPECT_FALSE(w.LyricWindowsOf().tip().isVisible());
  SendMouse(title, QEvent::MouseButtonRelease, {5, 5}, Qt::LeftButton);
  player().Tick();
  EXPECT_TRUE(w.LyricWindowsOf().tip().isVisible());
  EXPECT_EQ(w.LyricWindowsOf().tip().text(), QStringLiteral("la"));
}

TEST_F(MainWindowTest, KeyboardMovesEntriesAndShiftsTheOffset) {
  std::string a = Song("a.mp3", "[00:01.00]la"), b = Song("b.mp3"), c = Song("c.mp3");
  TestWindow& w = Open();
  // The history loads first, and playing a then puts it ahead of it.
  app->playlist.LoadHistoryText(c + "|" + b + "|");
  PlayHandedPath(player(), a);  // list: a, c, b
  ASSERT_EQ(app->playlist.HistoryText(), a + "|" + c + "|" + b + "|");
  // Only release events are sent, and the window acts on them.
  QTest::keyRelease(&w, Qt::Key_Down, Qt::ControlModifier);  // list hidden: the playing entry moves
  EXPECT_EQ(app->playlist.HistoryText(), c + "|" + a + "|" + b + "|");
  EXPECT_EQ(app->playlist.currentIndex, 2);
  QTest::keyRelease(&w, Qt::Key_Up, Qt::ControlModifier);
  EXPECT_EQ(app->playlist.currentIndex, 1);
  QTest::keyRelease(&w, Qt::Key_Down);  // without Ctrl: nothing
  EXPECT_EQ(app->playlist.currentIndex, 1);
  // A key step is 200 ms, not the menu's 500.
  QTest::keyRelease(&w, Qt::Key_Left, Qt::ControlModifier);
  EXPECT_EQ(app->lyrics.document.offsetMs, -200);
  QTest::keyRelease(&w, Qt::Key_Right, Qt::ControlModifier);
  QTest::keyRelease(&w, Qt::Key_Right, Qt::ControlModifier);
  EXPECT_EQ(app->lyrics.document.offsetMs, 200);
  // With the list shown, the selected row moves.
  w.SetListShown(true);
  w.PlaylistPanel()->setCurrentRow(2);
  // Sent to the panel itself: row 2 counts from 0, so b moves up past c.
  QTest::keyRelease(w.PlaylistPanel(), Qt::Key_Up, Qt::ControlModifier);
  EXPECT_EQ(app->playlist.HistoryText(), a + "|" + b + "|" + c + "|");
}

// X11 repeats a held key as release and press pairs sharing one timestamp;
// Qt marks them as repeats, or misses some when the press arrives late. The
// key acts once per press either way.
class HeldKeysTest : public MainWindowTest, public ::testing::WithParamInterface<bool> {
 protected:
  // The X server's events of a key held for a while, then released.
  void Hold(QWidget* target, Qt::Key key) {
    // One press, then after 660 ms ten release/press pairs 40 ms apart, then the final release.
    // Each pair shares a timestamp because the clock advances only between pairs.
    Send(target, QEvent::KeyPress, key, false);
    clock_ += 660;
    for (int i = 0; i < 10; ++i, clock_ += 40) {
      // The parameter decides whether the auto-repeat pairs carry Qt's repeat flag.
      Send(target, QEvent::KeyRelease, key, GetParam());
      Send(target, QEvent::KeyPress, key, GetParam());
    }
    Send(target, QEvent::KeyRelease, key, false);
    clock_ += 300;
  }
  // Press and release 80 ms apart, each one a separate press of its own.
  void Tap(QWidget* target, Qt::Key key) {
    Send(target, QEvent::KeyPress, key, false);
    clock_ += 80;
    Send(target, QEvent::KeyRelease, key, false);
    clock_ += 80;
  }
  void Send(QWidget* target, QEvent::Type type, Qt::Key key, bool repeat) {
    // Every event carries Ctrl, which the keys need in order to act.
    QKeyEvent e(type, key, Qt::ControlModifier, QString(), repeat);
    e.setTimestamp(clock_);
    QApplication::sendEvent(target, &e);
  }
  // The timestamps start at 1000 and only grow.
  uint64_t clock_ = 1000;
};

TEST_P(HeldKeysTest, AKeyActsOncePerPress) {
  std::string a = Song("a.mp3", "[00:01.00]la"), b = Song("b.mp3"), c = Song("c.mp3");
  TestWindow& w = Open();
  app->playlist.LoadHistoryText(c + "|" + b + "|");
  PlayHandedPath(player(), a);  // list: a, c, b
  Hold(&w, Qt::Key_Right);
  // A whole hold moves the offset by one step of 200.
  EXPECT_EQ(app->lyrics.document.offsetMs, 200);
  Hold(&w, Qt::Key_Left);
  Hold(&w, Qt::Key_Left);
  EXPECT_EQ(app->lyrics.document.offsetMs, -200);
  for (int i = 0; i < 3; ++i) Tap(&w, Qt::Key_Right);  // quick taps are presses of their own
  // Three taps are three steps: -200 + 600 = 400.
  EXPECT_EQ(app->lyrics.document.offsetMs, 400);
  Hold(&w, Qt::Key_Down);  // list hidden: the playing entry moves one place
  EXPECT_EQ(app->playlist.HistoryText(), c + "|" + a + "|" + b + "|");
  w.SetListShown(true);
  w.PlaylistPanel()->setCurrentRow(2);
  // Row 2, counted from 0, holds b in c,a,b; one step up gives c,b,a.
  Hold(w.PlaylistPanel(), Qt::Key_Up);
  EXPECT_EQ(app->playlist.HistoryText(), c + "|" + b + "|" + a + "|");
}

// Runs once with the pairs marked as repeats and once with them unmarked.
INSTANTIATE_TEST_SUITE_P(RepeatsMarkedOrMissed, HeldKeysTest, ::testing::Bool());

// Only the background, the application icon, the title and the time move the
// window; the song name and the bar's end lines are no handles.
TEST_F(MainWindowTest, OnlyTheBackgroundAndItsLabelsMoveTheWindow) {
  TestWindow& w = Open(Song("a.mp3"));
  struct Case {
    QWidget* control;
    QPoint local;
    bool moves;
  } cases[] = {
      {&w, {3, 40}, true},
      {w.Icon(kAppIcon), {8, 8}, true},
      {w.Label(kTitleLabel), {5, 5}, true},
      {w.Label(kTimeLabel), {40, 8}, true},
      {w.Label(kSongNameLabel), {100, 8}, false},
      {w.Label(kBarLeftEnd), {1, 9}, false},
      {w.Label(kBarRightEnd), {1, 9}, false},
  };
  for (const Case& c : cases) {
    for (QEvent::Type down : {QEvent::MouseButtonPress, QEvent::MouseButtonDblClick}) {
      SCOPED_TRACE(testing::Message() << c.control->geometry().x() << " " << down);
      // Each case starts from the same place, so the 30,40 drag has a known target.
      w.move(200, 200);
      const QPoint grab = c.control->mapToGlobal(c.local);
      auto send = [&](QEvent::Type type, QPoint global, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(c.local), QPointF(global), button, held, Qt::NoModifier);
        QApplication::sendEvent(c.control, &e);
      };
      // Press (or double click) at the grab point, drag 30,40 with the left button held, release:
      // a handle moves the window by exactly that.
      send(down, grab, Qt::LeftButton, Qt::LeftButton);
      send(QEvent::MouseMove, grab + QPoint(30, 40), Qt::NoButton, Qt::LeftButton);
      send(QEvent::MouseButtonRelease, grab + QPoint(30, 40), Qt::LeftButton, Qt::NoButton);
      EXPECT_EQ(w.pos(), c.moves ? QPoint(230, 240) : QPoint(200, 200));
    }
  }
  // The right button there still opens the main menu, as on the background.
  SendMouse(w.Label(kSongNameLabel), QEvent::MouseButtonPress, {100, 8}, Qt::RightButton);
  // The menu was prepared with a song open, so partial play is enabled.
  EXPECT_TRUE(w.Menus().Action(menu_id::kPartialPlay)->isEnabled());
}

// The skin's tips show while another program's window is active.
TEST_F(MainWindowTest, TipsShowWhileAnotherWindowIsActive) {
  TestWindow& w = Open();
  EXPECT_TRUE(w.testAttribute(Qt::WA_AlwaysShowToolTips));
  QWidget other;
  other.setGeometry(700, 500, 100, 100);
  other.show();
  // The window must wait until the other window is really active, or the check would not be about
  // an inactive window.
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  ASSERT_FALSE(w.isActiveWindow());
  QTest::mouseMove(w.Button(kOpenButton), {8, 8});
  // Tips appear after a delay, so the test waits up to 5 s.
  EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 5000));
  EXPECT_EQ(QToolTip::text(), QStringLiteral("打开文件"));
  // Hides the tip, so it does not carry over into later tests.
  QToolTip::hideText();
}

// The menus' double separators stay two: none is folded into its neighbour.
TEST_F(MainWindowTest, DoubleSeparatorsShowAsTwo) {
  TestWindow& w = Open(Song("a.mp3"));
  w.PrepareMainMenu();
  std::vector<QMenu*> menus = {&w.Menus().mainMenu(), &w.Menus().playlistMenu()};
  int doubles = 0;
  // Walks submenus breadth first by index: push_back grows the vector inside the loop, and an
  // iterator could be invalidated.
  for (std::size_t i = 0; i < menus.size(); ++i) {
    QMenu* menu = menus[i];
    const QList<QAction*> actions = menu->actions();
    for (qsizetype k = 0; k < actions.size(); ++k) {
      if (QMenu* sub = actions[k]->menu()) menus.push_back(sub);
      if (!actions[k]->isSeparator()) continue;
      // A separator Qt folded away has an empty geometry.
      EXPECT_FALSE(menu->actionGeometry(actions[k]).isEmpty()) << menu->title().toStdString() << " " << k;
      // Counts separators that directly follow another separator.
      doubles += k > 0 && actions[k - 1]->isSeparator();
    }
  }
  EXPECT_EQ(doubles, 3);  // one in the lyric window menu, two in the lyric sync menu
}

TEST_F(MainWindowTest, MenuPreparationOnRightButtonDown) {
  // The & in the name checks that menu text doubles it, so it is not taken as a shortcut.
  std::string a = Song("a&b.mp3", "[00:01.00]la");
  TestWindow& w = Open(a);
  // A right press on the background prepares the menus before they pop up.
  SendMouse(&w, QEvent::MouseButtonPress, {100, 10}, Qt::RightButton);
  PopupMenus& menus = w.Menus();
  EXPECT_FALSE(menus.Action(menu_id::kEarlier)->isEnabled() == false);
  EXPECT_TRUE(menus.Action(menu_id::kPartialPlay)->isEnabled());
  EXPECT_TRUE(menus.Action(menu_id::kTipMode)->isChecked());
  EXPECT_FALSE(menus.Action(menu_id::kKaraoke)->isEnabled());
  EXPECT_EQ(menus.Action(menu_id::kOffsetText)->text(), QStringLiteral("歌词偏移量：0.00秒"));
  QList<QAction*> items = menus.myMusicMenu().actions();
  ASSERT_EQ(items.size(), 3);  // clear, separator, the one entry
  EXPECT_EQ(items[0]->text(), QStringLiteral("清空列表(&E)"));
  EXPECT_TRUE(items[1]->isSeparator());
  // Entries are numbered from 01 and show the disk path with & doubled.
  EXPECT_EQ(items[2]->text(), "01." + QString::fromStdString(DiskPath(a)).replace("&", "&&"));
  EXPECT_TRUE(items[2]->isChecked());
  items[2]->trigger();  // through the dispatcher: entry 1 with list play off
  EXPECT_EQ(app->playlist.currentIndex, 1);
  menus.Action(menu_id::kLoopPlay)->trigger();
  EXPECT_TRUE(player().state.mode.loopPlay);
  // Loop play through the menu also recolours the range strip.
  EXPECT_EQ(PixelAt(100, 54), Rgb(kRangeRed));
  // Cleared list: only the clear item stays.
  menus.Action(menu_id::kClearList)->trigger();
  w.PrepareMainMenu();
  // With an empty list no separator follows the clear item.
  EXPECT_EQ(menus.myMusicMenu().actions().size(), 1);
}

TEST_F(MainWindowTest, PlaylistPanelRowsAndColours) {
  std::string a = Song("a.mp3"), b = Song("b.mp3");
  TestWindow& w = Open();
  // The history gives b, and playing a puts it first: a, b.
  app->playlist.LoadHistoryText(b + "|");
  PlayHandedPath(player(), a);
  w.SetListShown(true);
  PlaylistBox* box = w.PlaylistPanel();
  ASSERT_EQ(box->count(), 2);
  EXPECT_EQ(box->item(0)->text(), QStringLiteral("01.a.mp3"));
  EXPECT_EQ(box->item(1)->toolTip(), QString::fromStdString(DiskPath(b)));
  box->setCurrentRow(1);
  QImage image = box->viewport()->grab().toImage();
  EXPECT_EQ(image.pixelColor(1, 1), Rgb(kRowNormal));     // row 1: not selected
  // Rows are 16 pixels high, so y 1 falls in row 1 and y 17 in row 2.
  EXPECT_EQ(image.pixelColor(1, 17), Rgb(kRowSelected));  // row 2: selected
  // Text: red for the current song (row 1), blue for the others; the glyphs'
  // edges are blended with the background, so look at the hue of their ink.
  auto inkOf = [&](int top) {
    int red = 0, blue = 0;
    for (int x = 4; x < 60; ++x) {
      for (int y = top + 2; y < top + 15; ++y) {
        QColor c = image.pixelColor(x, y);
        if (c.red() > 180 && c.green() < 160 && c.blue() < 200) ++red;
        if (c.blue() > 180 && c.red() < 150 && c.green() < 150) ++blue;
      }
    }
    return std::pair{red, blue};
  };
  EXPECT_GT(inkOf(0).first, 0);
  EXPECT_EQ(inkOf(0).second, 0);
  EXPECT_EQ(inkOf(16).first, 0);
  EXPECT_GT(inkOf(16).second, 0);
  // y 20 falls in the second row: a double click plays entry 2 with list play on.
  QTest::mouseDClick(box->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
  EXPECT_EQ(app->playlist.currentIndex, 2);
  EXPECT_TRUE(player().state.mode.listPlay);
}

TEST_F(MainWindowTest, PlaylistPagesInBlocksOfFive) {
  std::string history;
  // Built from s12 down to s1, which gives twelve entries.
  for (int i = 12; i >= 1; --i) history += Song("s" + std::to_string(i) + ".mp3") + "|";
  TestWindow& w = Open();
  app->playlist.LoadHistoryText(history);
  w.FillPlaylist(0);
  w.SetListShown(true);
  PlayRow(player(), 7);
  // The panel shows five rows and pages in blocks of five: entry 7 lies in entries 6 to 10, so the
  // top index, counted from 0, is 5.
  EXPECT_EQ(w.PlaylistPanel()->TopIndex(), 5);
  PlayRow(player(), 12);
  // Twelve entries with five rows leave 12 - 5 = 7 as the last top index.
  EXPECT_EQ(w.PlaylistPanel()->TopIndex(), 7);  // the scroll bar stops at the last page
  PlayRow(player(), 2);
  EXPECT_EQ(w.PlaylistPanel()->TopIndex(), 0);
  // The rows the user scrolled to stay while the new song is among them.
  w.PlaylistPanel()->ScrollToTop(2);
  PlayRow(player(), 4);
  // Rows 3 to 7 are shown from top 2, and entry 4 is among them, so nothing scrolls.
  EXPECT_EQ(w.PlaylistPanel()->TopIndex(), 2);
  w.FillPlaylist(4);  // a refill keeps what it shows
  w.PlaylistPanel()->ScrollToTop(6);
  PlayRow(player(), 9);
  EXPECT_EQ(w.PlaylistPanel()->TopIndex(), 6);
  w.SetListShown(false);
  w.PlaylistPanel()->ScrollToTop(7);
  w.SetListShown(true);
  // Hiding and showing the panel keeps the scroll position while the playing entry is visible.
  EXPECT_EQ(w.PlaylistPanel()->TopIndex(), 7) << "entry 9 shows from row 7 too";
}

TEST_F(MainWindowTest, DropsOfAudioFilesAndOfALyric) {
  TestWindow& w = Open();
  std::vector<std::string> songs = {Song("a.mp3"), Song("b.wav"), Song("c.mid")};
  auto drop = [&](const std::vector<std::string>& paths) {
    QMimeData data;
    QList<QUrl> urls;
    for (const std::string& p : paths) urls << QUrl::fromLocalFile(QString::fromStdString(DiskPath(p)));
    data.setUrls(urls);
    // Qt hands a drop to the widget that accepted the drag's enter and moves.
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &enter);
    QDragMoveEvent move(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &move);
    QDropEvent event(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &event);
  };
  drop(songs);
  // Dropped audio goes into the list in reverse of the drop order, with list play on from entry 1.
  EXPECT_EQ(app->playlist.HistoryText(), songs[2] + "|" + songs[1] + "|" + songs[0] + "|");
  EXPECT_TRUE(player().state.mode.listPlay);
  EXPECT_EQ(app->playlist.currentIndex, 1);
  EXPECT_TRUE(player().state.open);
  EXPECT_FALSE(app->lyrics.document.loaded);
  drop({ProgramPath(dir.Write("words.lrc", "[00:01.00]la"))});
  EXPECT_TRUE(app->lyrics.document.loaded);
  // A dropped lyric loads for the current song and adds nothing to the list.
  EXPECT_EQ(app->playlist.Count(), 3);
}

TEST_F(MainWindowTest, MovesByTheTitleStayOnScreen) {
  TestWindow& w = Open();
  const QRect screen = w.screen()->geometry();
  QLabel* title = w.Label(kTitleLabel);
  SendMouse(title, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton);
  QPoint grab = title->mapToGlobal(QPoint(5, 5));
  auto moveBy = [&](QPoint delta) {
    QMouseEvent e(QEvent::MouseMove, QPointF(5, 5), QPointF(grab + delta), Qt::NoButton, Qt::LeftButton,
                  Qt::NoModifier);
    QApplication::sendEvent(title, &e);
  };
  moveBy({30, 40});
  // The deltas are measured from the grab point and do not add up: 30,40 gives 230,240.
  EXPECT_EQ(w.pos(), QPoint(230, 240));
  moveBy({-1000, -1000});
  // The window cannot leave the screen's top-left corner.
  EXPECT_EQ(w.pos(), QPoint(0, 0));
  moveBy({0, 5000});
  // x returns to 200 + 0. The window, 100 high, stops 30 pixels above the screen's bottom edge.
  EXPECT_EQ(w.pos(), QPoint(200, screen.bottom() + 1 - 30 - 100));
  SendMouse(title, QEvent::MouseButtonRelease, {5, 5}, Qt::LeftButton);
}

TEST_F(MainWindowTest, CloseSavesTheHistoryAfterClosingTheDevice) {
  std::string a = Song("a.mp3"), b = Song("b.mp3");
  TestWindow& w = Open(a);
  PlayHandedPath(player(), b);
  app->settings.useRegistryFlag = 1;
  Take();
  w.close();
  // Closing the window closes the device.
  EXPECT_EQ(Take(), (Commands{"Close AudioMCI"}));
  // The history is written after the device closes, with the last played song first.
  EXPECT_EQ(app->settings.historyAudioList, b + "|" + a + "|");
  Settings loaded;
  FakeEnvironment env;
  // With the registry flag on, the history is stored and reads back into a fresh Settings.
  LoadSettings(loaded, app->paths, env);
  EXPECT_EQ(loaded.historyAudioList, b + "|" + a + "|");
  app->settings.useRegistryFlag = 0;
  SaveSettings(app->settings, app->paths);  // the store off again for the other tests
}

}  // namespace
}  // namespace htonal
