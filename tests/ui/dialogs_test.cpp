// The dialogs, driven as a user would: they open modal, their owner (and the
// extra window) is disabled meanwhile, and their answers reach the program.
#include "ui/dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <functional>

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "mainwin/qt_app.h"
#include "test_support.h"

namespace htonal {
namespace {

// Runs `act` on the dialog once it is open (the dialog's exec() blocks the test).
void WhenOpen(std::function<void(QFileDialog&)> act) {
  // A zero-delay timer fires once the dialog's exec() is spinning the event loop, so the active
  // modal widget is the dialog under test.
  QTimer::singleShot(0, [act] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) {
      ADD_FAILURE() << "no dialog open";
      return;
    }
    act(*dialog);
  });
}

// Finds the name field of Qt's own dialog widget by its object name and fills it, as a user typing
// would.
void Type(QFileDialog& dialog, const QString& text) {
  dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(text);
}

// app_ is declared before the widgets, so the QApplication exists before owner_ and extra_ are
// constructed, since members are built in declaration order.
class DialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    owner_.show();
    extra_.show();
  }
  QApplication& app_ = test::QtApp();  // before any widget
  test::TempDir dir_;
  QWidget owner_, extra_;
  // The temporary folder in program form, without a trailing "/".
  std::string Folder() const { return ProgramPath(dir_.path().string()); }
};

// Two quoted names typed into the field come back as two full paths. With the last argument true,
// initPath is updated to the chosen folder with a trailing "/".
TEST_F(DialogsTest, OpenAudioChoosesSeveralFilesAndRemembersTheFolder) {
  dir_.Write("a.mp3", "x");
  dir_.Write("b.wav", "x");
  std::string initPath = Folder();
  bool ownerDisabled = false;
  WhenOpen([&](QFileDialog& d) {
    EXPECT_EQ(d.windowTitle(), QStringLiteral("选择音频文件"));
    EXPECT_EQ(d.nameFilters(), AudioFilters());
    EXPECT_TRUE(d.selectedNameFilter().startsWith(QStringLiteral("音频文件")));
    EXPECT_EQ(d.fileMode(), QFileDialog::ExistingFiles);
    ownerDisabled = !owner_.isEnabled();
    Type(d, "\"a.mp3\" \"b.wav\"");
    QMetaObject::invokeMethod(&d, "accept");
  });
  std::vector<std::string> chosen = ChooseAudioFilesDialog(&owner_, initPath, true);
  EXPECT_TRUE(ownerDisabled);
  EXPECT_TRUE(owner_.isEnabled());
  EXPECT_EQ(chosen, (std::vector<std::string>{Folder() + "/a.mp3", Folder() + "/b.wav"}));
  EXPECT_EQ(initPath, Folder() + "/");
}

// Rejecting the dialog returns no files and leaves initPath exactly as it was passed.
TEST_F(DialogsTest, CancelledOpenAudioChangesNothing) {
  std::string initPath = Folder();
  WhenOpen([](QFileDialog& d) { d.reject(); });
  EXPECT_TRUE(ChooseAudioFilesDialog(&owner_, initPath, false).empty());
  EXPECT_EQ(initPath, Folder());
  EXPECT_TRUE(owner_.isEnabled());
}

// Both purposes use the same accept label and lyric filter and open in the given folder; only the
// title differs. The returned path is in program (GBK) form.
TEST_F(DialogsTest, PickLyricFileByPurpose) {
  dir_.Write("歌.lrc", "[00:01]x");
  struct Case {
    LyricPickPurpose purpose;
    QString title;
  } cases[] = {{LyricPickPurpose::kAssociate, QStringLiteral("关联歌词文件")},
               {LyricPickPurpose::kImport, QStringLiteral("导入歌词")}};
  for (const auto& c : cases) {
    WhenOpen([&](QFileDialog& d) {
      EXPECT_EQ(d.windowTitle(), c.title);
      EXPECT_EQ(d.labelText(QFileDialog::Accept), QStringLiteral("确定(&D)"));
      EXPECT_TRUE(d.nameFilters().front().startsWith(QStringLiteral("歌词文件(*.LRC")));
      EXPECT_EQ(QDir(d.directory()).absolutePath(), QString::fromStdString(dir_.path().string()));
      EXPECT_FALSE(owner_.isEnabled());
      Type(d, QStringLiteral("歌.lrc"));
      QMetaObject::invokeMethod(&d, "accept");
    });
    EXPECT_EQ(PickLyricFile(&owner_, c.purpose, Folder()), Folder() + "/" + test::G("歌.lrc"));
  }
  WhenOpen([](QFileDialog& d) { d.reject(); });
  EXPECT_EQ(PickLyricFile(&owner_, LyricPickPurpose::kAssociate, Folder()), "");
}

// The status line shows the current folder, and the extra window is disabled alongside the owner.
// Cancelling returns the initial folder, even when that is "". Accepting a typed subfolder returns
// its full path.
TEST_F(DialogsTest, BrowseForFolderShowsThePathAndReturnsTheInitialOnCancel) {
  std::filesystem::create_directory(dir_.path() / "子目录");
  std::string prompt = test::G("选择歌词文件搜索路径...");
  WhenOpen([&](QFileDialog& d) {
    EXPECT_EQ(d.windowTitle(), QStringLiteral("选择歌词文件搜索路径..."));
    EXPECT_FALSE(owner_.isEnabled());
    EXPECT_FALSE(extra_.isEnabled());
    auto* status = d.findChild<QLabel*>(QStringLiteral("statusLine"));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text(), QString::fromStdString(dir_.path().string()));
    d.reject();
  });
  EXPECT_EQ(BrowseForFolder(&owner_, &extra_, prompt, Folder()), Folder());
  EXPECT_TRUE(owner_.isEnabled());
  EXPECT_TRUE(extra_.isEnabled());

  WhenOpen([&](QFileDialog& d) {
    d.setDirectory(QString::fromStdString(dir_.path().string()));
    Type(d, QStringLiteral("子目录"));
    QMetaObject::invokeMethod(&d, "accept");
  });
  EXPECT_EQ(BrowseForFolder(&owner_, nullptr, prompt, Folder()), Folder() + "/" + test::G("子目录"));
  WhenOpen([](QFileDialog& d) { d.reject(); });
  EXPECT_EQ(BrowseForFolder(&owner_, nullptr, prompt, ""), "");
}

}  // namespace
}  // namespace htonal
