// The help window and its texts, driven offscreen.
#include "shell/help_window.h"

#include <QImage>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "authoring/lyric_editor_window.h"
#include "mainwin/app_fixture.h"
#include "mainwin/qt_app.h"
#include "platform/file_system.h"
#include "ui/modal_over_editor.h"
#include "ui/qt_text.h"

namespace htonal {
namespace {

namespace fs = std::filesystem;
using test::G;

// The expected texts below are assembled from CR LF line ends and a four-space indent.
const std::string kCrLf = "\r\n";
const std::string kIndent = "    ";

// Each text as it must read, byte for byte.
const std::string kIntro = kCrLf + G("    Veka音乐只有一个文件，是一款绿色免安装软件。可播") + kCrLf +
                           G("放MID/MP3/WAV/WMA等音频文件，独创逐字精确显示LRC歌词") + kCrLf + G("功能。");
// One expected text per tab, tabs 1 to 4 in order, read at index tab − 1.
const std::string kTabTexts[] = {
    kCrLf + kCrLf + kIndent + G("1.支持拖放式播放音频文件、关联歌词文件；") + kCrLf + kIndent +
        G("2.支持列表播放、循环播放、局部播放3种播放方式；") + kCrLf + kIndent +
        G("3.支持工具提示、滚动列表、桌面单行、桌面双行4种歌词窗口；") + kCrLf + kIndent +
        G("4.支持桌面歌词逐字精确变色显示；") + kCrLf + kIndent + G("5.支持LRC歌词编辑及Veka歌词空间访问。"),
    kCrLf + kIndent + G("1.主窗口：") + kCrLf + kIndent +
        G("Ctrl+键盘方向键(上下键移动播放列表项目，左右键歌词偏移提前或滞后0.2秒)") + kCrLf + kIndent +
        G("Ctrl+鼠标左右键(点击播放进程条阴影设置局部播放起止位置)") + kCrLf + kIndent + G("2.歌词窗口：") + kCrLf +
        kIndent + G("鼠标滚轮上下滚动(歌词偏移提前或滞后0.1秒)") + kCrLf + kIndent +
        G("Ctrl+鼠标滚轮上下滚动(歌词偏移提前或滞后0.01秒)"),
    kCrLf + kCrLf + kIndent + G("1.每行至少包含1组半角[]，相邻的[]后面为歌词；") + kCrLf + kIndent +
        G("2.歌词不含全、半角空格，半角~为延时符号；") + kCrLf + kIndent +
        G("3.歌词头部若为1组半角()即行首标注，不变色显示；") + kCrLf + kIndent +
        G("4.歌词尾部若为1组半角()即行尾标注，不变色显示；") + kCrLf + kIndent +
        G("5.歌词中间最多包含1组半角()即行中标注，不逐字而直接变色显示。"),
    kCrLf + kCrLf + kCrLf + kIndent + G("版 本 号：1.2") + kCrLf + kIndent + G("发布时间：2013年11月11日"),
};
const char* const kCaptions[] = {"功能", "快捷键", "歌词约定", "关于"};
// Each tab's strip shade, with tab 1 the lightest. A caption shows its shade unless its tab is
// current.
const QColor kShades[] = {QColor(255, 213, 213), QColor(255, 191, 191), QColor(255, 170, 170),
                          QColor(255, 149, 149)};
// Colour of both text boxes, which the current tab's caption also takes.
const QColor kBox(160, 255, 255);

TEST(HelpTexts, EveryTextByteForByte) {
  EXPECT_EQ(HelpIntroText(), kIntro);
  for (int tab = 1; tab <= 4; ++tab) {
    EXPECT_EQ(HelpTabText(tab), kTabTexts[tab - 1]) << tab;
    EXPECT_EQ(HelpTabCaption(tab), G(kCaptions[tab - 1])) << tab;
  }
  // Tab numbers outside 1–4 give an empty text.
  EXPECT_EQ(HelpTabText(0), "");
  EXPECT_EQ(HelpTabText(5), "");
  EXPECT_EQ(HelpTabText(4).find(G("作者")), std::string::npos);
}

class HelpWindowTest : public ::testing::Test, public test::AppFixture {
 protected:
  void SetUp() override {
    test::QtApp();
    // Points the app's temporary folder at the test folder, so the window looks for its picture
    // there.
    app->paths.tempPath = ProgramPath(dir.path().string()) + "/";
  }
  fs::path PicturePath() const { return dir.path() / "hTonalInfoBMP.bmp"; }
  static void ExpectCaptionColours(const HelpWindow& w, int current) {
    for (int tab = 1; tab <= 4; ++tab) {
      EXPECT_EQ(w.TabCaption(tab)->palette().color(QPalette::Window), tab == current ? kBox : kShades[tab - 1])
          << tab;
      EXPECT_EQ(w.TabStrip(tab)->palette().color(QPalette::Window), kShades[tab - 1]) << "strips keep their shade";
    }
  }
};

TEST_F(HelpWindowTest, OpensAtTheFirstTabWithItsLayoutAndColours) {
  HelpWindow w(*app);
  EXPECT_EQ(w.windowTitle(), QStringLiteral("帮助"));
  EXPECT_EQ(w.size(), QSize(440, 290));
  EXPECT_EQ(w.palette().color(QPalette::Window), QColor(79, 190, 223));
  EXPECT_EQ(w.CurrentTab(), 1);
  for (QPlainTextEdit* box : {w.IntroBox(), w.ContentBox()}) {
    EXPECT_TRUE(box->isReadOnly());
    EXPECT_EQ(box->font().pixelSize(), 16);
    EXPECT_EQ(box->palette().color(QPalette::Base), kBox);
    EXPECT_EQ(box->palette().color(QPalette::Text), QColor(Qt::blue));
  }
  // The intro box ends at y 92 and the content box starts at 116, leaving the tab row between
  // them.
  EXPECT_EQ(w.IntroBox()->geometry(), QRect(12, 12, 416, 80));
  EXPECT_EQ(w.ContentBox()->geometry(), QRect(12, 116, 416, 160));
  // Captions are 104 px wide, side by side from x = 12: 12, 116, 220 and 324. They end at 428 = 12
  // + 416, the width of the boxes.
  const int x[] = {12, 116, 220, 324};
  for (int tab = 1; tab <= 4; ++tab) {
    EXPECT_EQ(w.TabCaption(tab)->geometry(), QRect(x[tab - 1], 94, 104, 22));
    EXPECT_EQ(w.TabCaption(tab)->text(), QString::fromUtf8(kCaptions[tab - 1]));
    EXPECT_EQ(w.TabCaption(tab)->alignment(), Qt::AlignCenter);
    EXPECT_EQ(w.TabCaption(tab)->palette().color(QPalette::WindowText), QColor(Qt::blue));
    // Each strip starts 2 px above its caption and shares its bottom at 116, so a 2 px band of the
    // strip stays visible above it.
    EXPECT_EQ(w.TabStrip(tab)->geometry(), QRect(x[tab - 1], 92, 104, 24));
    EXPECT_TRUE(w.TabStrip(tab)->text().isEmpty());
  }
  ExpectCaptionColours(w, 1);
  // The focus holder sits outside the window at −100,−100, yet it takes the focus when the window
  // is activated.
  EXPECT_EQ(w.FocusHolder()->geometry(), QRect(-100, -100, 60, 24));
  EXPECT_EQ(w.FocusHolder()->text(), QStringLiteral("确定"));
  EXPECT_EQ(w.IntroTextGbk(), kIntro);
  EXPECT_EQ(w.ContentTextGbk(), kTabTexts[0]);
  w.show();
  QApplication::setActiveWindow(&w);
  EXPECT_EQ(QApplication::focusWidget(), w.FocusHolder());
}

TEST_F(HelpWindowTest, APressOnACaptionShowsItsTabAndRecolours) {
  HelpWindow w(*app);
  w.show();
  // The order 3, 2, 4, 1, 4 switches tabs both forwards and backwards.
  for (int tab : {3, 2, 4, 1, 4}) {
    QTest::mousePress(w.TabCaption(tab), Qt::LeftButton);
    EXPECT_EQ(w.CurrentTab(), tab);
    EXPECT_EQ(w.ContentTextGbk(), kTabTexts[tab - 1]) << tab;
    ExpectCaptionColours(w, tab);
    const QImage shot = w.grab().toImage();
    // x = 12 + 104·(tab − 1) + 3 lies just inside the tab's left edge. y 92 falls in the strip's
    // top band and y 96 inside the caption.
    EXPECT_EQ(shot.pixelColor(12 + 104 * (tab - 1) + 3, 92), kShades[tab - 1]) << "the strip shows above the caption";
    EXPECT_EQ(shot.pixelColor(12 + 104 * (tab - 1) + 3, 96), kBox) << "the current caption has the box's colour";
    QTest::mouseRelease(w.TabCaption(tab), Qt::LeftButton);
  }
  // The current tab again, or another button: nothing changes.
  w.ContentBox()->setPlainText(QStringLiteral("marker"));
  // Tab 4 is already current and a right press is not a switch, so the marker text must survive
  // both.
  QTest::mousePress(w.TabCaption(4), Qt::LeftButton);
  QTest::mousePress(w.TabCaption(2), Qt::RightButton);
  EXPECT_EQ(w.CurrentTab(), 4);
  EXPECT_EQ(w.ContentBox()->toPlainText(), QStringLiteral("marker"));
}

TEST_F(HelpWindowTest, ThePictureCoversTheIntroductionOnlyWhenItIsABitmap) {
  QImage red(32, 8, QImage::Format_RGB32);
  red.fill(QColor(255, 0, 0));
  struct Case {
    const char* what;
    const char* format;  // nullptr: no file; "" a text
    bool shown;
  } cases[] = {{"absent", nullptr, false}, {"a bitmap", "BMP", true}, {"a PNG", "PNG", false},
               {"text", "", false}};
  for (const Case& c : cases) {
    fs::remove(PicturePath());
    // The same red image is saved as a real BMP, or as a PNG under the .bmp name, or the file is
    // replaced by text that only starts with 'BM'.
    if (c.format != nullptr && *c.format != '\0') ASSERT_TRUE(red.save(QString::fromStdString(PicturePath()), c.format));
    if (c.format != nullptr && *c.format == '\0') dir.Write("hTonalInfoBMP.bmp", "BM but not a bitmap");
    HelpWindow w(*app);
    w.show();
    ASSERT_EQ(w.Picture() != nullptr, c.shown) << c.what;
    const QImage shot = w.grab().toImage();
    // 12 + 208, 12 + 40 is the centre of the 416 × 80 intro box in window coordinates.
    const QColor middle = shot.pixelColor(12 + 208, 12 + 40);
    if (c.shown) {
      // The picture's geometry is relative to the intro box and fills it, so the 32 × 8 image is
      // stretched.
      EXPECT_EQ(w.Picture()->geometry(), QRect(0, 0, 416, 80));
      EXPECT_EQ(middle, QColor(255, 0, 0)) << "stretched over the whole box";
      EXPECT_EQ(shot.pixelColor(12 + 1, 12 + 1), QColor(255, 0, 0));
    } else {
      EXPECT_EQ(middle, kBox) << c.what << ": the introduction shows";
    }
  }
}

// The Esc press alone must leave the window open. Only the release closes it, rejecting the
// dialog.
TEST_F(HelpWindowTest, TheReleaseOfEscClosesItFromAnyControl) {
  QWidget owner;
  owner.show();
  // The focus goes to the holder, the content box and the intro box in turn.
  for (int focus = 0; focus < 3; ++focus) {
    HelpWindow w(*app);
    bool stillOpenAfterPress = false;
    // The keys are sent from a zero-delay timer so that they arrive while RunHelpWindow is
    // running.
    QTimer::singleShot(0, [&] {
      QWidget* target = focus == 0 ? static_cast<QWidget*>(w.FocusHolder())
                                   : focus == 1 ? static_cast<QWidget*>(w.ContentBox())
                                                : static_cast<QWidget*>(w.IntroBox());
      target->setFocus();
      QTest::keyPress(target, Qt::Key_Escape);
      stillOpenAfterPress = w.isVisible();
      QTest::keyRelease(target, Qt::Key_Escape);
      if (w.isVisible()) w.reject();  // a failing test must not hang
    });
    RunHelpWindow(*app, &owner, w);
    EXPECT_TRUE(stillOpenAfterPress) << focus;
    EXPECT_EQ(w.result(), QDialog::Rejected);
  }
}

TEST_F(HelpWindowTest, TheOwnerAndTheOpenEditorAreDisabledWhileItRuns) {
  test::ExpectModalOverOwnerAndEditor<HelpWindow>(*app, [this](QWidget& owner, HelpWindow& w) { RunHelpWindow(*app, &owner, w); });
}

}  // namespace
}  // namespace htonal
