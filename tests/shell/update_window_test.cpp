// The update window, driven offscreen, and the menu commands that open the
// update and help windows.
#include "shell/update_window.h"

#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "authoring/lyric_editor_window.h"
#include "lyricspace/fake_ftp_server.h"
#include "mainwin/app_fixture.h"
#include "mainwin/menu_model.h"
#include "mainwin/qt_app.h"
#include "platform/file_system.h"
#include "ui/modal_over_editor.h"
#include "shell/help_window.h"
#include "shell/space_for_tests.h"

namespace htonal {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// SetUp creates the Qt application before any window and points the program's folder at the
// fixture's temporary folder, in program form with a trailing "/", so downloads land where the
// test can look.
class UpdateWindowTest : public ::testing::Test, public test::AppFixture {
 protected:
  void SetUp() override {
    test::QtApp();
    app->paths.appPath = ProgramPath(dir.path().string()) + "/";
  }
};

// The folder label shows the path upper-cased ("/opt/hTonal音乐/" becomes "/OPT/HTONAL音乐/"), and the
// box mirrors the flag for both 0 and 1.
TEST_F(UpdateWindowTest, ShowsTheFolderAndTheSwitchInItsLayout) {
  app->paths.appPath = test::G("/opt/hTonal音乐/");
  for (int16_t flag : {0, 1}) {
    app->settings.autoUpdateFlag = flag;
    UpdateWindow w(*app);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("更新"));
    EXPECT_EQ(w.size(), QSize(294, 132));
    EXPECT_EQ(w.FolderCaption()->text(), QStringLiteral("保存路径"));
    EXPECT_EQ(w.FolderCaption()->geometry(), QRect(12, 12, 66, 16));
    EXPECT_EQ(w.FolderLabel()->text(), QStringLiteral("/OPT/HTONAL音乐/"));
    EXPECT_EQ(w.FolderLabel()->geometry(), QRect(82, 12, 200, 16));
    EXPECT_EQ(w.AutoUpdateBox()->text(), QStringLiteral("下次启动时自动更新"));
    EXPECT_EQ(w.AutoUpdateBox()->geometry(), QRect(67, 36, 160, 18));
    EXPECT_EQ(w.AutoUpdateBox()->isChecked(), flag == 1);
    EXPECT_EQ(w.UpdateButton()->text(), QStringLiteral("更新"));
    EXPECT_EQ(w.UpdateButton()->geometry(), QRect(117, 60, 60, 24));
    EXPECT_TRUE(w.UpdateButton()->isEnabled());
    EXPECT_EQ(w.OkButton()->geometry(), QRect(67, 95, 60, 24));
    EXPECT_EQ(w.CancelButton()->geometry(), QRect(167, 95, 60, 24));
  }
}

// A toggled box reaches the settings only through OK. Cancel leaves 0. Starting from 1, unchecking
// and pressing OK stores 0.
TEST_F(UpdateWindowTest, OkKeepsTheSwitchAndCancelDropsIt) {
  for (bool ok : {false, true}) {
    app->settings.autoUpdateFlag = 0;
    UpdateWindow w(*app);
    w.show();
    QTest::mouseClick(w.AutoUpdateBox(), Qt::LeftButton);
    ASSERT_TRUE(w.AutoUpdateBox()->isChecked());
    QTest::mouseClick(ok ? w.OkButton() : w.CancelButton(), Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(app->settings.autoUpdateFlag, ok ? 1 : 0);
  }
  app->settings.autoUpdateFlag = 1;
  UpdateWindow w(*app);
  w.show();
  QTest::mouseClick(w.AutoUpdateBox(), Qt::LeftButton);
  QTest::mouseClick(w.OkButton(), Qt::LeftButton);
  EXPECT_EQ(app->settings.autoUpdateFlag, 0);
}

TEST_F(UpdateWindowTest, UpdateStartsACheckAndClosesAndTheNextWindowSeesItRunning) {
  // The first check waits on a server that never answers; the second would find version 2.
  test::FakeFtpServer silent({.fault = test::FakeFtpServer::Fault::kSilentGreeting});
  // The silent server and its 1500 ms time-out keep the first check busy long enough for the
  // second window to open while it runs.
  app->spaceConfig = test::ConfigFor(silent.Endpoint(1500));
  UpdateWindow first(*app);
  first.show();
  QTest::mouseClick(first.UpdateButton(), Qt::LeftButton);
  EXPECT_FALSE(first.isVisible()) << "the window closes at once";
  ASSERT_TRUE(app->updateCheck.Busy());

  // A window built during a check takes the busy title and a disabled Update button. It keeps that
  // title after the check ends, because the state is read only at construction.
  UpdateWindow second(*app);
  EXPECT_EQ(second.windowTitle(), QStringLiteral("更新中..."));
  EXPECT_FALSE(second.UpdateButton()->isEnabled());
  second.show();
  QTest::mouseClick(second.UpdateButton(), Qt::LeftButton);  // disabled: nothing
  EXPECT_TRUE(second.isVisible());
  ASSERT_TRUE(test::WaitUntil([&] { return !app->updateCheck.Busy(); }, 20s));
  EXPECT_EQ(silent.Connections(), 1) << "only one check ran";
  EXPECT_EQ(second.windowTitle(), QStringLiteral("更新中...")) << "the state when it opened";

  test::FakeFtpServer server({.files = {{"2.udt", ""}, {"hTonal2.exe", "two"}}});
  app->spaceConfig = test::ConfigFor(server.Endpoint());
  // Once the check is idle, a new window is normal again, and its check saves version 2 into the
  // program's folder as Veka音乐2.exe.
  UpdateWindow third(*app);
  EXPECT_EQ(third.windowTitle(), QStringLiteral("更新"));
  third.show();
  QTest::mouseClick(third.UpdateButton(), Qt::LeftButton);
  const fs::path local = dir.path() / "Veka音乐2.exe";
  EXPECT_TRUE(test::WaitUntil([&] { return !app->updateCheck.Busy() && fs::exists(local); }, 20s));
  EXPECT_EQ(ReadDiskFileBytes(local.string(), 100), "two");
}

// The modal windows disable their owner and the open lyric editor.
TEST_F(UpdateWindowTest, TheOwnerAndTheOpenEditorAreDisabledWhileItRuns) {
  // The shared helper opens the window through RunUpdateWindow over the given owner and checks
  // that the owner and the editor are disabled.
  test::ExpectModalOverOwnerAndEditor<UpdateWindow>(*app, [this](QWidget& owner, UpdateWindow& w) { RunUpdateWindow(*app, &owner, w); });
}

// A command UI that only counts how often each window was asked for.
class WindowCounter : public test::FakeCommandUi {
 public:
  void OpenUpdateWindow() override { ++updates; }
  void OpenHelpWindow() override { ++helps; }
  int updates = 0, helps = 0;
};

// Each menu id reaches only its own window call. The ids' numeric values are pinned as well.
TEST_F(UpdateWindowTest, TheMenuOpensTheUpdateAndHelpWindows) {
  WindowCounter ui;
  DispatchMainCommand(*app, ui, menu_id::kUpdate);
  EXPECT_EQ(ui.updates, 1);
  EXPECT_EQ(ui.helps, 0);
  DispatchMainCommand(*app, ui, menu_id::kHelp);
  EXPECT_EQ(ui.updates, 1);
  EXPECT_EQ(ui.helps, 1);
  EXPECT_EQ(menu_id::kUpdate, 4112);
  EXPECT_EQ(menu_id::kHelp, 4113);
}

}  // namespace
}  // namespace htonal
