/*
 * Tests for LyricTip, the tooltip lyric view that hangs beside an anchor widget. The fixture
 * builds a top-level window with a 16×16 child as that anchor, loads a two-line lyric and opens
 * the tip; each test then drives clock ticks in tooltip mode through the fixture's Tick. The
 * checks cover shown text, position, pixel colours, byte cutting, and hiding while the main window
 * moves, is minimized or hidden, or the anchor is covered.
 */
#include "ui/lyric_tip.h"

#include "lyric_window_fixture.h"
#include "ui/qt_text.h"

namespace htonal {
namespace {

// A stand-in main window with the lyric icon as the anchor.
class LyricTipTest : public test::LyricWindowFixture {
 protected:
  void SetUp() override {
    LyricWindowFixture::SetUp();
    main_ = std::make_unique<QWidget>();
    main_->setGeometry(200, 200, 273, 100);
    icon_ = new QWidget(main_.get());
    icon_->setGeometry(0, 70, 16, 16);
    main_->show();
    // The callback lets a test switch the main window's moving state by setting moving_.
    tip_ = std::make_unique<LyricTip>(icon_, [this] { return moving_; });
    Load("[00:01.00]la\r\n[00:05.00]lb\r\n");
    // Opened with no text, so the tip stays hidden until a tick hands it a line that has some.
    tip_->Open("");
  }
  void TickAt(int32_t position) { Tick(tip_.get(), kModeTooltip, position); }
  bool Shows(const QString& text) const { return tip_->isVisible() && tip_->text() == text; }

  std::unique_ptr<QWidget> main_;
  QWidget* icon_ = nullptr;
  std::unique_ptr<LyricTip> tip_;
  bool moving_ = false;
};

TEST_F(LyricTipTest, ShowsTheCurrentLineAtTheIcon) {
  TickAt(500);
  EXPECT_FALSE(tip_->isVisible());  // line 1 has no text
  TickAt(1500);
  EXPECT_TRUE(Shows("la"));
  // The icon's rect centre is (7, 77) in Qt's centre convention, placed at (200, 200) + (0, 70),
  // so (207, 277) on screen.
  EXPECT_EQ(tip_->AnchorPoint(), QPoint(207, 277));
  EXPECT_EQ(tip_->pos(), QPoint(208, 277));  // its stem at the icon's centre, beside it
  TickAt(6000);
  EXPECT_TRUE(Shows("lb"));
  const QImage image = tip_->grab().toImage();
  bool text = false, background = false;
  for (int x = 0; x < image.width(); ++x) {
    for (int y = 0; y < image.height(); ++y) {
      text |= image.pixelColor(x, y) == QColor(0, 128, 128);
      background |= image.pixelColor(x, y) == QColor(220, 255, 255);
    }
  }
  EXPECT_TRUE(text);
  EXPECT_TRUE(background);
}

TEST_F(LyricTipTest, HiddenWhileTheMainWindowMovesOrIsAway) {
  TickAt(1500);
  ASSERT_TRUE(Shows("la"));
  moving_ = true;
  TickAt(1600);
  EXPECT_FALSE(tip_->isVisible());
  moving_ = false;
  TickAt(1700);
  EXPECT_TRUE(Shows("la"));

  main_->showMinimized();
  TickAt(1800);
  EXPECT_FALSE(tip_->isVisible());
  main_->showNormal();
  TickAt(1900);
  EXPECT_TRUE(Shows("la"));

  main_->hide();
  TickAt(2000);
  EXPECT_FALSE(tip_->isVisible());
  main_->show();
  TickAt(2100);
  EXPECT_TRUE(Shows("la"));
}

TEST_F(LyricTipTest, HiddenWhileSomethingCoversTheIcon) {
  TickAt(1500);
  ASSERT_TRUE(tip_->isVisible());
  EXPECT_FALSE(tip_->AnchorCovered());
  QWidget cover(nullptr, Qt::Tool | Qt::FramelessWindowHint);
  // The 30×30 square spans x 195..224 and y 270..299, so it lies over the anchor point (207, 277).
  cover.setGeometry(195, 270, 30, 30);
  cover.show();
  EXPECT_TRUE(tip_->AnchorCovered());
  TickAt(1600);
  EXPECT_FALSE(tip_->isVisible());
  cover.hide();
  TickAt(1700);
  EXPECT_TRUE(Shows("la"));
}

TEST_F(LyricTipTest, TextCutTo255BytesOnACharacterEdge) {
  std::string wide;
  // 130 two-byte characters make 260 bytes, so all three long cases exceed the 255-byte limit.
  for (int i = 0; i < 130; ++i) wide += test::G("我");
  struct Case {
    std::string gbk;
    std::size_t bytes;
  } cases[] = {
      {std::string(300, 'a'), 255},
      {"a" + wide, 255},
      {wide, 254},  // 255 would split the 128th character
      {"short", 5},
  };
  // "a" plus 127 characters fills exactly 255 bytes on an edge; the plain wide case stops at 127
  // characters, 254 bytes.
  for (const Case& c : cases) {
    tip_->SetLyricTooltip(c.gbk);
    EXPECT_EQ(FromQ(tip_->text()).size(), c.bytes) << c.gbk.substr(0, 10);
  }
  // Setting empty text hides the tip rather than showing an empty box.
  tip_->SetLyricTooltip("");
  EXPECT_FALSE(tip_->isVisible());
}

TEST_F(LyricTipTest, ClosedTipIgnoresTicks) {
  TickAt(1500);
  tip_->Close();
  EXPECT_FALSE(tip_->isVisible());
  TickAt(6000);
  EXPECT_FALSE(tip_->isVisible());
  tip_->Open("la");
  EXPECT_TRUE(Shows("la"));
}

}  // namespace
}  // namespace htonal
