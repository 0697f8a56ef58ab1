#include "lyricwin/desktop_lyric_window.h"

#include <QPaintEvent>
#include <QTest>
#include <QWheelEvent>

#include "lyric_window_fixture.h"
#include "ui/qt_text.h"

namespace htonal {
namespace {

using namespace lyricwin;
using test::CountInk;

class DesktopWindowTest : public test::LyricWindowFixture {
 protected:
  DesktopLyricWindow& Open(int32_t mode) {
    window_ = std::make_unique<DesktopLyricWindow>(*app, mode);
    return *window_;
  }
  static QString Text(const CellTextLabel* label) { return Q(label->Text()); }
  std::unique_ptr<DesktopLyricWindow> window_;
};

// The fill label's width and the window's pixels: sung colour only left of
// the boundary, base colour only right of it, notes never sung.
TEST_F(DesktopWindowTest, FillEndsWhereTheClockSaysOnCharacterEdges) {
  // Body 我爱~你,(笑)啊 (13 bytes shown), head note 男：, tail note (完).
  Load("[00:00.00](男)我爱~你,(笑)啊(完)\r\n[00:09.00]x");
  DesktopLyricWindow& w = Open(kModeDesktopSingle);
  struct Case {
    int32_t position, px;
  } cases[] = {
      {1000, 18},   // half of 我
      {2000, 36},   // 我 sung, 爱 begins: exactly one character's edge
      {3500, 54},   // half of 爱, stretched by its "~"
      {5000, 72},   // 你 begins
      {6999, 107},
      {7000, 198},  // 啊 begins: the comma and the middle note are filled whole
      {8000, 216},
      {8990, 233},  // nearly all of the body; the tail note stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    Tick(&w, kModeDesktopSingle, c.position);
    const QRect base = w.BaseLabel(0)->geometry();
    const QRect fill = w.FillLabel(0)->geometry();
    ASSERT_EQ(Text(w.BaseLabel(0)), QStringLiteral("男：我爱你,(笑)啊(完)"));
    ASSERT_EQ(Text(w.FillLabel(0)), QStringLiteral("我爱你,(笑)啊"));
    EXPECT_EQ(fill.left(), base.left() + 18 * 4);
    EXPECT_EQ(fill.width(), c.px);
    const QImage image = w.grab().toImage();
    const int boundary = fill.left() + c.px;
    const int top = base.top(), bottom = base.bottom() + 1;
    EXPECT_EQ(CountInk(image, base.left(), fill.left(), top, bottom).sung, 0);  // the head note
    EXPECT_GT(CountInk(image, base.left(), fill.left(), top, bottom).base, 0);
    EXPECT_EQ(CountInk(image, fill.left(), boundary, top, bottom).base, 0);
    EXPECT_GT(CountInk(image, fill.left(), boundary, top, bottom).sung, 0);
    EXPECT_EQ(CountInk(image, boundary, base.right() + 1, top, bottom).sung, 0);
    EXPECT_GT(CountInk(image, boundary, base.right() + 1, top, bottom).base, 0);
  }
  // At 2000 ms the boundary is 我's right edge: 我 all sung, 爱 all base.
  Tick(&w, kModeDesktopSingle, 2000);
  const QImage image = w.grab().toImage();
  const int left = w.FillLabel(0)->x();
  EXPECT_EQ(CountInk(image, left, left + 36, 20, 56).base, 0);
  EXPECT_EQ(CountInk(image, left + 36, left + 72, 20, 56).sung, 0);
  EXPECT_GT(CountInk(image, left + 36, left + 72, 20, 56).base, 0);
}

TEST_F(DesktopWindowTest, InterludeDotsFillEvenly) {
  // Lines wider than the dots: the window is as wide as the longest line.
  Load("[00:01.00]abcdefghijkl\r\n[00:05.00]\r\n[00:07.00]b\r\n[00:08.00]");
  DesktopLyricWindow& w = Open(kModeDesktopSingle);
  struct Case {
    int32_t position, px;
  } cases[] = {{5000, 0}, {5500, 45}, {6000, 90}, {6990, 179}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    Tick(&w, kModeDesktopSingle, c.position);
    EXPECT_EQ(Text(w.BaseLabel(0)), QStringLiteral("●●●●●"));
    EXPECT_EQ(w.BaseLabel(0)->width(), 180);
    EXPECT_EQ(w.FillLabel(0)->x(), w.BaseLabel(0)->x());
    EXPECT_EQ(w.FillLabel(0)->width(), c.px);
    const QImage image = w.grab().toImage();
    const int left = w.BaseLabel(0)->x(), boundary = left + c.px;
    EXPECT_EQ(CountInk(image, left, boundary, 20, 56).base, 0);
    EXPECT_EQ(CountInk(image, boundary, left + 180, 20, 56).sung, 0);
    if (c.px >= 36) {
      EXPECT_GT(CountInk(image, left, boundary, 20, 56).sung, 0);
    }
  }
}

// Lines alternate: 2, 4, 6 on the first row, 3, 5 on the second; before the
// first line both rows wait unsung; the last line keeps its row.
TEST_F(DesktopWindowTest, TwoLinesAlternateBetweenTheRows) {
  Load("[00:01.00]a\r\n[00:02.00]bb\r\n[00:03.00]\r\n[00:04.00]ddd");  // lines 2..5, 4 is an interlude
  DesktopLyricWindow& w = Open(kModeDesktopDouble);
  const int width = 18 * app->lyrics.document.longestDisplay + 100;
  ASSERT_EQ(w.width(), width);
  struct Case {
    int32_t position;
    const char* row0;
    const char* row1;
    int fill0, fill1;
  } cases[] = {
      {0, "a", "bb", 0, 0},               // line 1: lines 2 and 3 wait
      {1500, "a", "bb", 9, 0},            // line 2 on the first row
      {2500, "●●●●●", "bb", 0, 18},       // line 3 on the second, the interlude above it next
      {3500, "●●●●●", "ddd", 90, 0},      // the interlude on the first row
      {17000, "●●●●●", "ddd", 0, 27},     // the last line keeps its row below line 4
      {test::kSongMs, "●●●●●", "ddd", 0, 54},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    Tick(&w, kModeDesktopDouble, c.position);
    EXPECT_EQ(Text(w.BaseLabel(0)), QString::fromUtf8(c.row0));
    EXPECT_EQ(Text(w.BaseLabel(1)), QString::fromUtf8(c.row1));
    const int len0 = static_cast<int>(w.BaseLabel(0)->Text().size());
    const int len1 = static_cast<int>(w.BaseLabel(1)->Text().size());
    EXPECT_EQ(w.BaseLabel(0)->geometry(), QRect(20, 20, 18 * len0, 36));
    EXPECT_EQ(w.BaseLabel(1)->geometry(), QRect(width - 20 - 18 * len1, 76, 18 * len1, 36));
    EXPECT_EQ(w.FillLabel(0)->width(), c.fill0);
    EXPECT_EQ(w.FillLabel(1)->width(), c.fill1);
  }
}

// Between line changes a tick resizes one fill label and moves nothing.
class LabelEvents : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* e) override {
    resizes += e->type() == QEvent::Resize;
    moves += e->type() == QEvent::Move;
    return false;
  }
  int resizes = 0, moves = 0;
};

TEST_F(DesktopWindowTest, TicksOnlyResizeTheFill) {
  Load("[00:01.00]abcdefgh\r\n[00:05.00]ijklmnop\r\n[00:09.00]q");
  DesktopLyricWindow& w = Open(kModeDesktopDouble);
  Tick(&w, kModeDesktopDouble, 1000);
  LabelEvents events;
  for (int row = 0; row < 2; ++row) {
    w.BaseLabel(row)->installEventFilter(&events);
    w.FillLabel(row)->installEventFilter(&events);
  }
  for (int32_t p = 1100; p < 5000; p += 100) {
    events.resizes = events.moves = 0;
    Tick(&w, kModeDesktopDouble, p);
    EXPECT_LE(events.resizes, 1) << p;
    EXPECT_EQ(events.moves, 0) << p;
  }
  events.resizes = 0;
  Tick(&w, kModeDesktopDouble, 5000);  // the line changes: the texts move, two fills change
  EXPECT_EQ(w.FillLabel(0)->width(), 0);
  EXPECT_EQ(w.FillLabel(1)->width(), 0);
  EXPECT_EQ(Text(w.BaseLabel(1)), QStringLiteral("ijklmnop"));
}

TEST_F(DesktopWindowTest, SizeAndPlaceFollowTheLongestLineAndTheRememberedTop) {
  Load("[00:01.00]abcdefghij\r\n[00:05.00]abc");
  ASSERT_EQ(app->lyrics.document.longestDisplay, 10);
  const QRect screen = LyricScreenGeometry();
  struct Case {
    int32_t mode, remembered;
    QSize size;
    int top;
  } cases[] = {
      {kModeDesktopSingle, -1, {220, 76}, screen.height() - 176},
      {kModeDesktopDouble, -1, {280, 132}, screen.height() - 232},
      {kModeDesktopSingle, 40, {220, 76}, 40},
      {kModeDesktopDouble, screen.height() - 232, {280, 132}, screen.height() - 232},
      {kModeDesktopDouble, screen.height() - 231, {280, 132}, screen.height() - 232},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.remembered);
    app->settings.wFormTop = c.remembered;
    DesktopLyricWindow& w = Open(c.mode);
    EXPECT_EQ(w.size(), c.size);
    EXPECT_EQ(w.pos(), QPoint((screen.width() - c.size.width()) / 2, c.top));
    EXPECT_EQ(app->settings.wFormTop, c.top);
    EXPECT_TRUE(w.windowFlags() & Qt::Tool);
    EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
  }
}

TEST_F(DesktopWindowTest, DraggedOnlyVerticallyWithinTheScreen) {
  Load("[00:01.00]abcdefghij");
  app->settings.wFormTop = 200;
  DesktopLyricWindow& w = Open(kModeDesktopSingle);
  Tick(&w, kModeDesktopSingle, 1500);
  const QRect screen = LyricScreenGeometry();
  const int left = w.x();
  const QPoint grab(30, 30);
  test::SendMouse(&w, QEvent::MouseButtonPress, grab, w.pos() + grab, Qt::LeftButton);
  struct Case {
    QPoint cursor;
    int top;
  } cases[] = {
      {{500, 300}, 300 - 30},
      {{0, 310}, 310 - 30},  // sideways: stays centred
      {{500, -400}, 0},
      {{500, 5000}, screen.height() - 76 - 30},
  };
  for (const Case& c : cases) {
    test::SendMouse(&w, QEvent::MouseMove, w.mapFromGlobal(c.cursor), c.cursor, Qt::LeftButton);
    EXPECT_EQ(w.pos(), QPoint(left, c.top)) << c.cursor.x() << "," << c.cursor.y();
  }
  test::SendMouse(&w, QEvent::MouseButtonRelease, grab, w.pos() + grab, Qt::NoButton);
  EXPECT_FALSE(w.Dragging());
  test::SendMouse(&w, QEvent::MouseMove, {30, 30}, {500, 100}, Qt::NoButton);  // no drag any more
  EXPECT_EQ(w.y(), screen.height() - 106);
}

TEST_F(DesktopWindowTest, WheelShiftsTheOffsetByTenthsOrWithCtrlByHundredths) {
  Load("[00:01.00]abc");
  DesktopLyricWindow& w = Open(kModeDesktopSingle);
  struct Case {
    int delta;
    Qt::KeyboardModifiers mods;
    int32_t step;
  } cases[] = {
      {120, Qt::NoModifier, -100},  // away from the user: earlier
      {-120, Qt::NoModifier, 100},
      {120, Qt::ControlModifier, -10},
      {-120, Qt::ControlModifier, 10},
      {120, Qt::ControlModifier | Qt::ShiftModifier, -100},  // not Ctrl alone
      {-120, Qt::ShiftModifier, 100},
      {240, Qt::NoModifier, -200},  // two notches at once
  };
  for (const Case& c : cases) {
    app->lyrics.document.offsetMs = 0;
    QWheelEvent e(QPointF(10, 10), QPointF(w.mapToGlobal(QPoint(10, 10))), QPoint(), QPoint(0, c.delta),
                  Qt::NoButton, c.mods, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&w, &e);
    EXPECT_EQ(app->lyrics.document.offsetMs, c.step) << c.delta << " " << c.mods;
  }
}

// With Alt held X11 hands the wheel over as a horizontal one; Alt is no part
// of the key state that picks the fine step.
TEST_F(DesktopWindowTest, AltWheelShiftsTheOffsetLikeThePlainWheel) {
  Load("[00:01.00]abc");
  DesktopLyricWindow& w = Open(kModeDesktopSingle);
  struct Case {
    QPoint delta;
    Qt::KeyboardModifiers mods;
    Qt::MouseButtons buttons;
    int32_t step;
  } cases[] = {
      {{120, 0}, Qt::AltModifier, Qt::NoButton, -100},
      {{-120, 0}, Qt::AltModifier, Qt::NoButton, 100},
      {{0, 120}, Qt::AltModifier, Qt::NoButton, -100},
      {{120, 0}, Qt::AltModifier | Qt::ControlModifier, Qt::NoButton, -10},  // still Ctrl alone
      {{-120, 0}, Qt::AltModifier | Qt::ShiftModifier, Qt::NoButton, 100},
      {{120, 0}, Qt::NoModifier, Qt::NoButton, 0},                    // a tilted wheel shifts nothing
      {{0, -120}, Qt::ControlModifier, Qt::RightButton, 100},        // a held button is part of the state
  };
  for (const Case& c : cases) {
    app->lyrics.document.offsetMs = 0;
    QWheelEvent e(QPointF(10, 10), QPointF(w.mapToGlobal(QPoint(10, 10))), QPoint(), c.delta, c.buttons, c.mods,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(&w, &e);
    EXPECT_EQ(app->lyrics.document.offsetMs, c.step) << c.delta.x() << "," << c.delta.y() << " " << c.mods;
  }
}

// See-through: the window is shaped to its glyphs; over a text it shows its
// background at opacity 150, until the mouse leaves.
TEST_F(DesktopWindowTest, BackgroundShowsWhileTheMouseIsOverText) {
  Load("[00:01.00]abcdefghij");
  DesktopLyricWindow& w = Open(kModeDesktopSingle);
  Tick(&w, kModeDesktopSingle, 1500);
  ASSERT_TRUE(w.isVisible());
  const QRect text = w.BaseLabel(0)->geometry();
  // A glyph pixel of the base text, and the window's background.
  const QImage image = w.grab().toImage();
  QPoint ink(-1, -1);
  for (int x = text.left(); x <= text.right() && ink.x() < 0; ++x) {
    for (int y = text.top(); y <= text.bottom() && ink.x() < 0; ++y) {
      if (image.pixelColor(x, y) == QColor(0, 164, 242)) ink = {x, y};
    }
  }
  ASSERT_GE(ink.x(), 0);
  EXPECT_TRUE(w.mask().contains(ink));
  EXPECT_FALSE(w.mask().contains(QPoint(w.width() / 2, 5)));
  EXPECT_FALSE(w.mask().contains(QPoint(5, 40)));
  EXPECT_EQ(w.mask(), w.TextRegion() & w.RoundedRegion());

  test::SendMouse(&w, QEvent::MouseMove, {5, 40}, w.mapToGlobal(QPoint(5, 40)), Qt::NoButton);
  EXPECT_FALSE(w.BackgroundShown());  // beside the text
  test::SendMouse(&w, QEvent::MouseMove, ink, w.mapToGlobal(ink), Qt::NoButton);
  EXPECT_TRUE(w.BackgroundShown());
  EXPECT_EQ(w.mask(), w.RoundedRegion());
  EXPECT_NEAR(w.windowOpacity(), 150 / 255.0, 0.01);
  EXPECT_FALSE(w.mask().contains(QPoint(0, 0)));  // the rounded corner
  EXPECT_TRUE(w.mask().contains(QPoint(5, 40)));
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&w, &leave);
  EXPECT_FALSE(w.BackgroundShown());
  EXPECT_EQ(w.mask(), w.TextRegion() & w.RoundedRegion());
  EXPECT_NEAR(w.windowOpacity(), 1.0, 0.01);
}

// Painting is clipped to the window's shape, so outside the glyphs the window
// keeps the pixels of earlier, longer lines. When the hover widens the shape
// the whole window is painted anew, else those glyphs would show.
class PaintedRegion : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) region += static_cast<QPaintEvent*>(e)->region();
    return false;
  }
  QRegion region;
};

TEST_F(DesktopWindowTest, HoverPaintsTheWholeWindowAnew) {
  Load("[00:01.00]abcdefghijklmnop\r\n[00:05.00]ab\r\n[00:09.00]c");
  DesktopLyricWindow& w = Open(kModeDesktopSingle);
  Tick(&w, kModeDesktopSingle, 1500);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  const QRect longText = w.BaseLabel(0)->geometry();
  Tick(&w, kModeDesktopSingle, 5500);
  QApplication::processEvents();
  const QRect shortText = w.BaseLabel(0)->geometry();
  ASSERT_LT(shortText.width(), longText.width());
  PaintedRegion painted;
  w.installEventFilter(&painted);
  test::SendMouse(&w, QEvent::MouseMove, shortText.center(), w.mapToGlobal(shortText.center()), Qt::NoButton);
  ASSERT_TRUE(w.BackgroundShown());
  QApplication::processEvents();
  // The window paints its background around its opaque text labels.
  const QRegion background = w.RoundedRegion() - shortText;
  EXPECT_EQ(painted.region & background, background);
  EXPECT_TRUE(painted.region.contains(QRect(longText.left(), longText.top(), 18, 36)));  // the earlier first glyph
}

TEST_F(DesktopWindowTest, NothingToShowBeforeTheFirstLine) {
  Load("[00:01.00]abc");
  DesktopLyricWindow& w = Open(kModeDesktopSingle);
  Tick(&w, kModeDesktopSingle, 500);  // line 1: no text
  EXPECT_FALSE(w.isVisible());
  Tick(&w, kModeDesktopSingle, 1500);
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(Text(w.BaseLabel(0)), QStringLiteral("abc"));
}

}  // namespace
}  // namespace htonal
