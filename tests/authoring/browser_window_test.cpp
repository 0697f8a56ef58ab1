// The browse window and the text window, driven offscreen.
#include "authoring/lyric_browser_window.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "authoring/lyric_editor_window.h"
#include "authoring/text_window.h"
#include "lyrics/lrc_writer.h"
#include "lyrics/lyric_builder.h"
#include "lyrics/lyric_compiler.h"
#include "mainwin/app_fixture.h"
#include "mainwin/qt_app.h"
#include "ui/qt_text.h"

namespace htonal {
namespace {

// Replaces the folder dialog and the failure report with scripted answers and records of each
// call.
class TestBrowser : public LyricBrowserWindow {
 public:
  using LyricBrowserWindow::LyricBrowserWindow;
  std::vector<std::string> answers;  // "" answers as a cancel: the initial folder
  std::vector<std::string> initials;
  std::vector<std::string> failures;

 protected:
  // Takes the front answer; an empty answer, or none left, returns the initial folder, which is
  // how the window sees a cancel.
  std::string AskFolder(std::string_view initial) override {
    initials.emplace_back(initial);
    std::string a = answers.empty() ? "" : answers.front();
    if (!answers.empty()) answers.erase(answers.begin());
    return a.empty() ? std::string(initial) : a;
  }
  void ReportSaveFailure(const std::string& path) override { failures.push_back(path); }
};

std::string FileBytes(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

class BrowserTest : public ::testing::Test, public test::AppFixture {
 protected:
  // A QApplication must exist before any widget is built.
  void SetUp() override { test::QtApp(); }
  // A song playing with its lyric from the file beside it.
  void PlayWithLyric(const std::string& lrc) {
    // The song is written with its lyric file beside it, so opening the song loads that lyric.
    std::string song = Song("A - B.mp3", lrc);
    app->player.OpenSong(song, 0, true);
    ASSERT_EQ(app->lyrics.document.loaded, 1);
  }
  std::string Folder(const std::string& name) {
    std::filesystem::create_directories(dir.path() / name);
    // The folder is returned in the program's own path form, as the dialog would answer.
    return ProgramPath((dir.path() / name).string());
  }
};

TEST_F(BrowserTest, ShowsTheNormalisedLyricAndTheFileName) {
  // The lines are out of order and padded, so the window's text shows the normalised lyric, sorted
  // and trimmed.
  PlayWithLyric("[00:02.00]two\r\n[00:01.00]  one ");
  TestBrowser w(*app);
  EXPECT_EQ(w.windowTitle(), QStringLiteral("浏览歌词内容"));
  EXPECT_EQ(w.size(), QSize(424, 238));
  EXPECT_EQ(w.palette().color(QPalette::Window), QColor(79, 190, 223));
  EXPECT_EQ(w.LyricText()->geometry(), QRect(12, 12, 400, 150));
  EXPECT_EQ(w.LyricText()->palette().color(QPalette::Text), QColor(Qt::blue));
  EXPECT_EQ(w.PathLabel()->geometry(), QRect(100, 178, 312, 14));
  EXPECT_EQ(w.SaveButton()->geometry(), QRect(122, 205, 60, 24));
  EXPECT_EQ(w.font().pixelSize(), 14);
  // The window's text is exactly what the LRC writer makes from the loaded document.
  EXPECT_EQ(w.LyricTextGbk(), WriteLrcText(app->lyrics.document));
  EXPECT_NE(w.LyricTextGbk().find("[00:01.00]one\r\n[00:02.00]two"), std::string::npos);
  EXPECT_EQ(w.Label(), "A - B.lrc");
}

TEST_F(BrowserTest, SaveNeedsAFolderThenWritesAndCloses) {
  PlayWithLyric("[00:01.00]one");
  TestBrowser w(*app);
  w.show();
  // The label is still a bare file name, so save does nothing and the window stays open.
  QTest::mouseClick(w.SaveButton(), Qt::LeftButton);
  EXPECT_TRUE(w.isVisible()) << "a bare file name cannot be saved";
  const std::string d = Folder("d");
  w.answers = {d};
  QTest::mouseClick(w.ChooseButton(), Qt::LeftButton);
  // The first dialog starts from "" because the label names no folder yet.
  EXPECT_EQ(w.initials, std::vector<std::string>{""});
  EXPECT_EQ(w.Label(), d + "/A - B.lrc");
  w.answers = {""};  // cancelled: the label stays
  QTest::mouseClick(w.ChooseButton(), Qt::LeftButton);
  // The next dialog starts from the label's folder, with its trailing slash.
  EXPECT_EQ(w.initials.back(), d + "/");
  EXPECT_EQ(w.Label(), d + "/A - B.lrc");
  w.LyricText()->setPlainText("[00:01.00]mended\n[00:02.00]two");
  // The plain "\n" breaks of the edited text are saved as "\r\n", then the window accepts and
  // hides.
  QTest::mouseClick(w.SaveButton(), Qt::LeftButton);
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(w.result(), QDialog::Accepted);
  EXPECT_EQ(FileBytes(dir.path() / "d" / "A - B.lrc"), "[00:01.00]mended\r\n[00:02.00]two");
}

TEST_F(BrowserTest, AFailedSaveKeepsTheWindowAndTellsTheUser) {
  PlayWithLyric("[00:01.00]one");
  TestBrowser w(*app);
  w.show();
  const std::string d = Folder("gone");
  w.answers = {d};
  QTest::mouseClick(w.ChooseButton(), Qt::LeftButton);
  // The folder is removed after it was chosen, so the write has nowhere to go.
  std::filesystem::remove(dir.path() / "gone");
  w.LyricText()->setPlainText("[00:01.00]my corrections");
  QTest::mouseClick(w.SaveButton(), Qt::LeftButton);
  EXPECT_TRUE(w.isVisible()) << "nothing was written: the work must not be closed away";
  EXPECT_EQ(w.failures, std::vector<std::string>{d + "/A - B.lrc"});
  EXPECT_EQ(w.LyricText()->toPlainText(), QStringLiteral("[00:01.00]my corrections"));
}

TEST_F(BrowserTest, ALyricNotFromAFileOffersOnlyCancel) {
  std::string song = Song("a.mp3");
  app->player.OpenSong(song, 0, true);
  // The lyric is built from compiled text, not read from a file, so the label is empty and choose
  // and save both do nothing.
  BuildLyricDocument(app->lyrics.document, CompileLyrics("[00:01.00]x"), 10000, 1);
  TestBrowser w(*app);
  w.show();
  EXPECT_EQ(w.Label(), "");
  QTest::mouseClick(w.ChooseButton(), Qt::LeftButton);
  QTest::mouseClick(w.SaveButton(), Qt::LeftButton);
  EXPECT_TRUE(w.initials.empty());
  EXPECT_TRUE(w.isVisible());
  QTest::mouseClick(w.CancelButton(), Qt::LeftButton);
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(w.result(), QDialog::Rejected);
}

TEST_F(BrowserTest, TheSavedTextIsCutAt32768Bytes) {
  PlayWithLyric("[00:01.00]one");
  TestBrowser w(*app);
  w.answers = {Folder("e")};
  QTest::mouseClick(w.ChooseButton(), Qt::LeftButton);
  // 40000 characters are typed, and only 32768 bytes reach the file.
  w.LyricText()->setPlainText(QString(40000, 'x'));
  QTest::mouseClick(w.SaveButton(), Qt::LeftButton);
  EXPECT_EQ(FileBytes(dir.path() / "e" / "A - B.lrc"), std::string(32768, 'x'));
}

TEST_F(BrowserTest, DoubleClickSelectsAll) {
  PlayWithLyric("[00:01.00]one\r\n[00:02.00]two");
  TestBrowser w(*app);
  w.show();
  // A double click anywhere in the text selects all of it, not just a word.
  QTest::mouseDClick(w.LyricText()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(w.LyricText()->textCursor().selectedText().size(), w.LyricText()->toPlainText().size());
}

TEST_F(BrowserTest, TheOwnerAndTheOpenEditorAreDisabledWhileItRuns) {
  PlayWithLyric("[00:01.00]one");
  QWidget owner;
  owner.show();
  // The editor is opened on the same owner, so the browser's guard finds it as the open lyric
  // editor.
  auto* editor = OpenLyricEditorWindow(*app, &owner, {});
  ASSERT_NE(editor, nullptr);
  TestBrowser w(*app);
  bool ownerEnabled = true, editorEnabled = true;
  // A zero timer fires inside the modal loop of RunLyricBrowser, samples both windows while the
  // guard holds them, then rejects to end the loop.
  QTimer::singleShot(0, [&] {
    ownerEnabled = owner.isEnabled();
    editorEnabled = editor->isEnabled();
    w.reject();
  });
  RunLyricBrowser(*app, &owner, w);
  EXPECT_FALSE(ownerEnabled);
  EXPECT_FALSE(editorEnabled);
  // Once the run returns, the guard's destructor has enabled both windows again.
  EXPECT_TRUE(owner.isEnabled());
  EXPECT_TRUE(editor->isEnabled());
  editor->close();
}

TEST(TextWindow, SizesItselfToTheTextAndClosesOnOkOrEsc) {
  test::QtApp();
  // The height is 14 pixels a line for one more line than the text has, plus 60: one line gives
  // 88.
  EXPECT_EQ(TextWindowHeight("one"), 14 * 2 + 60);
  EXPECT_EQ(TextWindowHeight("one\r\ntwo\r\nthree"), 14 * 4 + 60);
  QWidget owner;
  owner.show();
  for (bool useEsc : {false, true}) {
    bool checked = false;
    // ShowTextWindow blocks in its own loop, so the checks run from a timer that finds the window
    // as the active modal widget.
    QTimer::singleShot(0, [&] {
      QWidget* w = QApplication::activeModalWidget();
      if (w == nullptr) return;
      checked = true;
      EXPECT_EQ(w->windowTitle(), "T&B");
      // The width 224 is the 200-pixel label plus 12 pixels of margin on each side.
      EXPECT_EQ(w->size(), QSize(224, 14 * 3 + 60));
      EXPECT_FALSE(owner.isEnabled());
      auto* label = w->findChild<QLabel*>("text");
      // "\r\n" becomes "\n" in the label, and "&" is shown as it is.
      EXPECT_EQ(label->text(), "a&b\nc");
      EXPECT_EQ(label->geometry(), QRect(12, 12, 200, 14 * 3));
      auto* ok = w->findChild<QPushButton*>();
      EXPECT_EQ(ok->text(), QStringLiteral("确定"));
      // The button's x of 82 is (224 - 60) / 2, which centres it; its top sits 34 pixels above the
      // bottom.
      EXPECT_EQ(ok->geometry(), QRect(82, 14 * 3 + 60 - 34, 60, 24));
      if (useEsc) {
        QTest::keyPress(w, Qt::Key_Escape);
        // Escape closes the window on the key's release, not its press.
        EXPECT_TRUE(w->isVisible()) << "the press alone does not close it";
        QTest::keyRelease(w, Qt::Key_Escape);
      } else {
        QTest::mouseClick(ok, Qt::LeftButton);
      }
    });
    ShowTextWindow(&owner, "T&B", "a&b\r\nc");
    EXPECT_TRUE(checked);
    EXPECT_TRUE(owner.isEnabled());
  }
}

}  // namespace
}  // namespace htonal
