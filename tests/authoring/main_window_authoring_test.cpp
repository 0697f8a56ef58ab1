// The authoring windows reached from the main window: the menu commands, the
// one editor, the lyric switch it turns back on, and the real folder dialog
// of the editor's save with the main window disabled meanwhile.
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <filesystem>

#include <gtest/gtest.h>

#include "authoring/lyric_browser_window.h"
#include "authoring/lyric_editor_window.h"
#include "mainwin/app_fixture.h"
#include "mainwin/main_window.h"
#include "mainwin/menu_model.h"
#include "mainwin/qt_app.h"
#include "ui/qt_text.h"

namespace htonal {
namespace {

// A fixed screen width, no network, and an update check that does nothing, so the main window can
// be built without outside effects.
class QuietEnvironment : public SettingsEnvironment {
 public:
  int PrimaryScreenWidth() override { return 1024; }
  bool IsConnected() override { return false; }
  void StartUpdateCheck() override {}
};

class MainWindowAuthoringTest : public ::testing::Test, public test::AppFixture {
 protected:
  // The window uses app from the AppFixture base, which exists before any member. It is shown so
  // that the visibility and enabled checks mean something.
  MainWindowAuthoringTest() : window_(*app, environment_, "") { window_.show(); }
  // Only direct children of the main window are searched. It returns null once the editor has been
  // deleted.
  LyricEditorWindow* Editor() {
    return window_.findChild<LyricEditorWindow*>(QString(), Qt::FindDirectChildrenOnly);
  }

  QApplication& qtApp_ = test::QtApp();  // before any widget
  QuietEnvironment environment_;
  MainWindow window_;
};

TEST_F(MainWindowAuthoringTest, TheMenuOpensOneModelessEditor) {
  DispatchMainCommand(*app, window_, menu_id::kEditor);
  LyricEditorWindow* editor = Editor();
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->isVisible());
  // The editor is modeless, so the main window stays enabled.
  EXPECT_TRUE(window_.isEnabled());
  DispatchMainCommand(*app, window_, menu_id::kEditor);
  // findChildren searches at any depth, so this shows that a second command reuses the open
  // editor.
  EXPECT_EQ(window_.findChildren<LyricEditorWindow*>().size(), 1);
  editor->close();
  // Closing only schedules the editor's deletion. Running deferred deletes here lets Editor() see
  // it gone, so the next command builds a new one.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(Editor(), nullptr);
  DispatchMainCommand(*app, window_, menu_id::kEditor);
  EXPECT_NE(Editor(), nullptr);
  Editor()->close();
}

TEST_F(MainWindowAuthoringTest, PlayingFromTheEditorTurnsTheLyricSwitchBackOn) {
  // The click turns the lyric window off first, as the asserts confirm. Playing must then turn it
  // back on.
  QTest::mouseClick(window_.Icon(layout::kLyricIcon), Qt::LeftButton);
  ASSERT_FALSE(app->lyricWindowShown);
  ASSERT_EQ(window_.LyricBitmap(), SkinIcon::kNoLyric);
  DispatchMainCommand(*app, window_, menu_id::kEditor);
  LyricEditorWindow* editor = Editor();
  ASSERT_NE(editor, nullptr);
  editor->AudioPathLabel()->setText(Q(Song("a.mp3")));
  editor->SetLyricTextGbk("[00:01.00]one");
  editor->RunAction(LyricEditorWindow::kPlayFromStart);
  EXPECT_TRUE(app->lyricWindowShown);
  EXPECT_EQ(window_.LyricBitmap(), SkinIcon::kLyric);
  EXPECT_EQ(app->lyrics.document.loaded, 1);
  editor->close();
}

TEST_F(MainWindowAuthoringTest, TheBrowserRunsModalWhileALyricIsLoaded) {
  int opened = 0;
  // The timer fires inside the browser's modal loop. It counts the browser only when one is the
  // active modal widget, and reject() ends that loop.
  std::function<void()> closeIt = [&] {
    if (auto* w = qobject_cast<LyricBrowserWindow*>(QApplication::activeModalWidget())) {
      ++opened;
      EXPECT_FALSE(window_.isEnabled());
      w->reject();
    }
  };
  QTimer::singleShot(0, closeIt);
  DispatchMainCommand(*app, window_, menu_id::kBrowseLyric);
  // This runs the first timer now, while no browser is open, so it cannot fire inside the later
  // dialog.
  QCoreApplication::processEvents();
  EXPECT_EQ(opened, 0) << "no lyric loaded";
  // Songs from Song() carry a lyric text, so after this a lyric is loaded.
  app->player.OpenSong(Song("a.mp3", "[00:01.00]la"), 0, true);
  QTimer::singleShot(0, closeIt);
  DispatchMainCommand(*app, window_, menu_id::kBrowseLyric);
  // The command returns only after the modal loop has ended, so the count is already final.
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(window_.isEnabled());
}

TEST_F(MainWindowAuthoringTest, TheSaveAsksForAFolderWithTheMainWindowDisabled) {
  DispatchMainCommand(*app, window_, menu_id::kEditor);
  LyricEditorWindow* editor = Editor();
  ASSERT_NE(editor, nullptr);
  editor->ArtistField()->setText("A&B");
  editor->TitleField()->setText("Song");
  editor->SetLyricTextGbk("[00:01.00]one");
  const std::string folder = dir.path().string();
  bool asked = false;
  // This runs inside the folder dialog's loop. It types the folder into the dialog's line edit and
  // accepts, which lets the save go on.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    asked = true;
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("选择歌词文件 \"A&&B - Song.lrc\" 保存路径..."));
    EXPECT_FALSE(window_.isEnabled());
    EXPECT_FALSE(editor->isEnabled());
    dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QString::fromStdString(folder));
    QMetaObject::invokeMethod(dialog, "accept");
  });
  editor->RunAction(LyricEditorWindow::kSave);
  EXPECT_TRUE(asked);
  EXPECT_TRUE(window_.isEnabled());
  EXPECT_TRUE(editor->isEnabled());
  // The file is named as SavedLyricFileName builds it and lands in the fixture's folder.
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "A&B - Song.lrc"));
  editor->close();
}

}  // namespace
}  // namespace htonal
