// The login window, driven offscreen: its layouts, the wait for the network
// date, the tabs, the checks, and the account operations against a real
// lyric space (pure-ftpd and the date server of the server kit).
#include "lyricspace/login_window.h"

#include <QApplication>
#include <QDate>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "authoring/lyric_editor_window.h"
#include "lyricspace/calendar.h"
#include "lyricspace/holding_relay.h"
#include "lyricspace/space_servers.h"
#include "lyricspace/space_window_fixture.h"
#include "mainwin/app_fixture.h"
#include "mainwin/main_window.h"
#include "mainwin/menu_model.h"
#include "mainwin/qt_app.h"
#include "ui/balloon_tip.h"
#include "ui/flat_button.h"
#include "ui/qt_text.h"

namespace htonal {
namespace {

using test::G;
using test::kOperationLimitMs;
using test::WidthRecorder;
using M = AccountWindowMode;

// The network date Open() stores unless a test passes false; the layout test expects its rendered
// form in the standard-date row, and a new registration record ends with it.
constexpr char kDate[] = "AD07-15-2008";

// Every caption and message below is a UTF-8 literal; this turns it into a QString so it compares
// with widget texts.
QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// A lyric space on loopback ports (nothing need listen there).
SpaceConfig LoopbackSpace(int ftpPort, int datePort, int32_t timeoutMs = 5000) {
  // The user and password come from the fixture's constants so that the server kit's space accepts
  // them, and timeoutMs bounds how long an operation against a silent or absent server waits.
  SpaceConfig c;
  c.host = "127.0.0.1";
  c.port = ftpPort;
  c.user = std::string(test::kSpaceUser);
  c.password = std::string(test::kSpacePassword);
  c.dateHost = "127.0.0.1";
  c.datePort = datePort;
  c.timeoutMs = timeoutMs;
  return c;
}

// Each test builds its window through Open into w_, and TearDown closes whatever window is left
// there; `app` comes from AppFixture.
class LoginWindowTest : public ::testing::Test, public test::AppFixture {
 protected:
  void SetUp() override {
    test::QtApp();
    // Two freshly chosen free ports on which nothing listens, so any operation fails to connect
    // unless a test points the config at real servers.
    app->spaceConfig = LoopbackSpace(test::FreeLoopbackPort(), test::FreeLoopbackPort());
  }
  void TearDown() override {
    // A test may have reset w_ or never opened a window, hence the null check.
    if (w_) w_->close();
  }
  // The window opened and shown, with the network date known unless told.
  LoginWindow& Open(bool dateKnown = true) {
    // Set before the window is built, because a window built without a known date starts waiting
    // for one (see the tests that pass false).
    if (dateKnown) app->networkDate.Set(kDate);
    // Assigning over an earlier window destroys it, which is why the looping tests close w_ before
    // the next Open.
    w_ = std::make_unique<LoginWindow>(*app);
    w_->show();
    return *w_;
  }
  void Type(const std::vector<const char*>& texts) {
    // Text i goes into Edit(i), so a shorter list leaves the later edits as they were; {"abcde"}
    // fills only the first edit.
    for (std::size_t i = 0; i < texts.size(); ++i) w_->Edit(static_cast<int>(i))->setText(S(texts[i]));
  }
  // (10, 10) lies inside the label, which the layout test shows to be 110 by 22.
  void ClickTab(int i) { QTest::mouseClick(w_->TabLabel(i), Qt::LeftButton, {}, QPoint(10, 10)); }
  // Empty both when the balloon is hidden and when it is blank, so tests compare with "" to mean
  // no message.
  QString Message() const { return w_->Balloon()->isVisible() ? w_->Balloon()->text() : QString(); }
  int FocusedEdit() const {
    for (int i = 0; i < 5; ++i) {
      if (w_->focusWidget() == w_->Edit(i)) return i;
    }
    return -1;
  }
  // Presses the main button and waits for the operation's end.
  void Run() {
    QTest::mouseClick(w_->MainButton(), Qt::LeftButton);
    // A fatal failure here returns only from Run; the calling test carries on to its next line.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w_->Busy(); }, kOperationLimitMs));
  }

  std::unique_ptr<LoginWindow> w_;
};

TEST_F(LoginWindowTest, ControlsWhereTheyBelong) {
  LoginWindow& w = Open();
  EXPECT_EQ(w.windowTitle(), S("用户登录"));
  EXPECT_EQ(w.size(), QSize(384, 222));
  EXPECT_EQ(w.palette().color(QPalette::Window), QColor(79, 190, 223));
  EXPECT_EQ(w.font().pixelSize(), 14);
  EXPECT_EQ(w.font().family(), SongFaceFamily());
  const char* tabs[] = {"注册", "登录", "修改资料"};
  for (int i = 0; i < 3; ++i) {
    // Tab fields step 120 pixels from x = 12 and their labels sit 5 further right and 2 lower, so
    // for i = 2 the field starts at 252 and its label at 257.
    EXPECT_EQ(w.TabField(i)->geometry(), QRect(12 + 120 * i, 0, 120, 24)) << i;
    EXPECT_EQ(QRect(w.TabLabel(i)->mapTo(&w, QPoint(0, 0)), w.TabLabel(i)->size()), QRect(17 + 120 * i, 2, 110, 22));
    EXPECT_EQ(w.TabLabel(i)->text(), S(tabs[i]));
  }
  const int limits[] = {10, 20, 20, 30, 30};
  for (int i = 0; i < 5; ++i) {
    // Rows step 28 pixels from y = 40, so row 4 sits at y = 152; captions and edits overlap by one
    // pixel at x = 124.
    EXPECT_EQ(w.Caption(i)->geometry(), QRect(13, 40 + 28 * i, 112, 18)) << i;
    EXPECT_EQ(w.Edit(i)->geometry(), QRect(124, 40 + 28 * i, 247, 18)) << i;
    EXPECT_EQ(w.Edit(i)->maxLength(), limits[i]) << i;
  }
  EXPECT_EQ(w.ForgotBox()->geometry(), QRect(147, 93, 90, 24));
  EXPECT_EQ(w.ForgotBox()->text(), S("忘记密码"));
  EXPECT_EQ(w.MainButton()->geometry(), QRect(82, 184, 80, 24));
  EXPECT_EQ(w.CancelButton()->geometry(), QRect(222, 184, 80, 24));
  EXPECT_EQ(w.CancelButton()->text(), S("取消"));
  EXPECT_EQ(w.Strip(0)->geometry(), QRect(160, 173, 0, 8));
  EXPECT_EQ(w.Strip(1)->geometry(), QRect(160, 173, 64, 8));
  EXPECT_FALSE(w.Strip(0)->isVisible());
  EXPECT_FALSE(w.Strip(1)->isVisible());
  // Twelve letters go into an edit whose maxLength is 10, so only the first ten remain.
  QTest::keyClicks(w.Edit(0), "abcdefghijkl");
  EXPECT_EQ(w.Edit(0)->text(), "abcdefghij");
}

TEST_F(LoginWindowTest, EachLayoutShowsItsRows) {
  struct Row { const char* caption; const char* text; bool editable; bool masked; };
  struct Case {
    const char* name;
    bool loggedIn;
    int tab;  // clicked after opening (1, the login tab, is where the window opens)
    bool forgot;
    std::vector<Row> rows;  // a null caption for a hidden row
    const char* button;
    bool forgotShown;
  };
  // The local date is written as MM-dd-yyyy, rendered by FormatChineseDate and converted from GBK
  // to UTF-8, matching what the local-date row shows.
  const std::string today =
      GbkToUtf8(FormatChineseDate(QDate::currentDate().toString("MM-dd-yyyy").toStdString()));
  const Row hidden{nullptr, "", false, false};
  const Row localDate{"本机日期：", today.c_str(), false, false};
  const Row networkDate{"标准日期：", "2008年07月15日", false, false};
  // The loop reads rows[0] to rows[4], so each case lists exactly five rows.
  const std::vector<Case> cases = {
      {"logged out", false, 1, false,
       {{"用户名：", "", true, false}, {"密码：", "", true, true}, hidden, localDate, networkDate}, "登录", true},
      {"forgot password", false, 1, true,
       {{"用户名：", "", true, false}, {"密码：", "", true, true}, hidden, {"密码提示问题：", "", true, false},
        {"密码问题答案：", "", true, false}},
       "登录", true},
      {"logged in", true, 1, false,
       {{"您好：", "歌者abc", false, false}, {"可用点数：", "17", false, false}, hidden, localDate, networkDate},
       "退出", false},
      {"register", false, 0, false,
       {{"用户名：", "", true, false}, {"密码：", "", true, true}, {"确认密码：", "", true, true},
        {"密码提示问题：", "", true, false}, {"密码问题答案：", "", true, false}},
       "注册", false},
      {"modify", true, 2, false,
       {{"您好：", "歌者abc", false, false}, {"密码：", "", true, true}, {"确认密码：", "", true, true},
        {"密码提示问题：", "我的问题是什么", true, false}, {"密码问题答案：", "blue", true, false}},
       "修改", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app->account = {};
    // Logged-in cases get a full account whose name, points, hint and answer are what their rows
    // expect to display.
    if (c.loggedIn) app->account = {1, G("歌者abc"), "password1", G("我的问题是什么"), "blue", 17, "AD01-02-2020"};
    Open();
    // The window opens on tab 1, so only the other tabs need a click.
    if (c.tab != 1) ClickTab(c.tab);
    if (c.forgot) w_->ForgotBox()->click();
    for (int i = 0; i < 5; ++i) {
      const Row& r = c.rows[i];
      EXPECT_EQ(w_->Caption(i)->isVisible(), r.caption != nullptr) << i;
      EXPECT_EQ(w_->Edit(i)->isVisible(), r.caption != nullptr) << i;
      if (r.caption == nullptr) continue;
      EXPECT_EQ(w_->Caption(i)->text(), S(r.caption)) << i;
      EXPECT_EQ(w_->Edit(i)->text(), S(r.text)) << i;
      EXPECT_EQ(w_->Edit(i)->isReadOnly(), !r.editable) << i;
      EXPECT_EQ(w_->Edit(i)->echoMode(), r.masked ? QLineEdit::Password : QLineEdit::Normal) << i;
    }
    EXPECT_EQ(w_->MainButton()->text(), S(c.button));
    EXPECT_TRUE(w_->MainButton()->isEnabled());
    EXPECT_EQ(w_->ForgotBox()->isVisible(), c.forgotShown);
    if (c.forgot) {
      // A second click unchecks the box, and the two date rows come back.
      w_->ForgotBox()->click();
      EXPECT_EQ(w_->Caption(3)->text(), S("本机日期：")) << "unchecked: the dates again";
      EXPECT_EQ(w_->Edit(4)->text(), S("2008年07月15日"));
    }
    w_->close();
  }
}

TEST_F(LoginWindowTest, PasswordsShowAPercentSignForEachCharacter) {
  LoginWindow& w = Open();
  ClickTab(0);
  QTest::keyClicks(w.Edit(1), "secret12");
  QTest::keyClicks(w.Edit(2), "abc");
  EXPECT_EQ(w.Edit(1)->text(), "secret12");
  // Eight typed characters give eight percent signs, while text() still holds the real password.
  EXPECT_EQ(w.Edit(1)->displayText(), "%%%%%%%%");
  EXPECT_EQ(w.Edit(2)->displayText(), "%%%");
  QTest::keyClicks(w.Edit(0), "abc");
  EXPECT_EQ(w.Edit(0)->displayText(), "abc");
}

TEST_F(LoginWindowTest, WithoutTheNetworkDateNothingCanBeDone) {
  // Offline means no fetch starts, so the window stays without a date for the whole test.
  app->spaceConfig.offline = true;  // no connection: the date is not even asked for
  LoginWindow& w = Open(false);
  EXPECT_FALSE(app->networkDate.Busy());
  EXPECT_TRUE(w.Edit(0)->isReadOnly());
  EXPECT_TRUE(w.Edit(1)->isReadOnly());
  EXPECT_FALSE(w.ForgotBox()->isEnabled());
  EXPECT_FALSE(w.MainButton()->isEnabled());
  EXPECT_EQ(w.Caption(4)->text(), S("标准日期："));
  EXPECT_EQ(w.Edit(4)->text(), "");
  // Without a date, clicks on the register and modify tabs leave the window in login mode.
  for (int tab : {0, 2}) {
    ClickTab(tab);
    EXPECT_EQ(w.Mode(), M::kLogin) << tab;
  }
  // PressMainButton is called directly because the disabled button would ignore a click; even then
  // nothing starts and no message shows.
  w.PressMainButton();
  EXPECT_EQ(Message(), "");
  EXPECT_FALSE(w.Busy());
}

TEST_F(LoginWindowTest, TheWindowWakesWhenTheNetworkDateArrives) {
  test::SpaceServers space({.withDateServer = true, .fixedDate = "Tue, 15 Jul 2008 16:00:00 GMT"});
  ASSERT_EQ(space.failure(), "");
  // The date server's answer waits in the relay until both windows have been
  // looked at; the fetch waits as long as the test would.
  test::HoldingRelay relay(space.datePort());
  // The date port given to the window is the relay's, so the date answer passes through the relay;
  // the timeout equals the test's own wait limit.
  app->spaceConfig = LoopbackSpace(space.ftpPort(), relay.port(), kOperationLimitMs);
  Open(false);
  EXPECT_TRUE(app->networkDate.Busy());
  EXPECT_TRUE(w_->Edit(0)->isReadOnly());
  EXPECT_FALSE(w_->MainButton()->isEnabled());
  // Closed at once and opened again: whichever window is open when the date
  // comes takes it; the closed one is left alone.
  std::unique_ptr<LoginWindow> closed = std::move(w_);
  closed->close();
  LoginWindow& w = Open(false);
  // Answers() reaching 1 means the date server has finished and hung up; because the relay still
  // holds the bytes, the checks below see the waiting state however fast the machine is.
  ASSERT_TRUE(QTest::qWaitFor([&] { return relay.Answers() == 1; }, kOperationLimitMs));
  EXPECT_EQ(app->networkDate.Date(), "") << "the answer is still held";
  EXPECT_TRUE(w.Edit(0)->isReadOnly());
  EXPECT_FALSE(w.MainButton()->isEnabled());
  relay.Release();
  // Release lets the held answer through; the main button becoming enabled is the sign that the
  // open window has taken the date.
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.MainButton()->isEnabled(); }, kOperationLimitMs));
  // The closed window is never updated: it stays read-only with an empty date row.
  EXPECT_TRUE(closed->Edit(0)->isReadOnly());
  EXPECT_EQ(closed->Edit(4)->text(), "");
  EXPECT_EQ(app->networkDate.Date(), "AD07-16-2008");
  EXPECT_EQ(w.Edit(4)->text(), S("2008年07月16日"));
  EXPECT_TRUE(w.Edit(4)->isReadOnly());
  EXPECT_FALSE(w.Edit(0)->isReadOnly());
  EXPECT_FALSE(w.Edit(1)->isReadOnly());
  EXPECT_TRUE(w.ForgotBox()->isEnabled());
  ClickTab(0);
  // Contrast with the offline test, where the same click left the mode at login.
  EXPECT_EQ(w.Mode(), M::kRegister);
}

TEST_F(LoginWindowTest, TabsFollowTheLoginState) {
  struct Case { bool loggedIn; int tab; M mode; int marked; };
  // Register needs a logged-out user and modify a logged-in one; any other click falls back to
  // login. `marked` is the tab whose label is highlighted.
  const Case cases[] = {
      {false, 0, M::kRegister, 0}, {false, 2, M::kLogin, 1}, {false, 1, M::kLogin, 1},
      {true, 0, M::kLogin, 1},     {true, 2, M::kModify, 2}, {true, 1, M::kLogin, 1},
  };
  for (const Case& c : cases) {
    app->account = {};
    // Only loggedIn is set; the rest of the account stays empty.
    app->account.loggedIn = c.loggedIn ? 1 : 0;
    Open();
    ClickTab(c.tab);
    EXPECT_EQ(w_->Mode(), c.mode) << c.loggedIn << c.tab;
    for (int i = 0; i < 3; ++i) {
      // A tab counts as marked when its label's window colour is the highlight colour.
      const bool marked = w_->TabLabel(i)->palette().color(QPalette::Window) == QColor(160, 255, 255);
      EXPECT_EQ(marked, i == c.marked) << c.loggedIn << c.tab << i;
    }
    w_->close();
  }
  app->account = {};
  Open();
  // Check the forgot box, leave the tab and come back: the box is unchecked again and the date
  // rows return.
  w_->ForgotBox()->click();
  ClickTab(0);
  ClickTab(1);
  EXPECT_EQ(w_->Mode(), M::kLogin);
  EXPECT_FALSE(w_->ForgotBox()->isChecked()) << "the login tab starts unchecked";
  EXPECT_EQ(w_->Caption(3)->text(), S("本机日期："));
}

TEST_F(LoginWindowTest, ARefusedCheckSpeaksInTheBalloonAndFocusesItsEdit) {
  // `edits` fill Edit(0) onward, `focus` is the edit expected to hold focus afterwards, and
  // `emptied` is an edit whose text the check clears (-1 for none).
  struct Case { int tab; bool forgot; std::vector<const char*> edits; const char* message; int focus; int emptied; };
  const Case cases[] = {
      {1, false, {""}, "您还没有输入用户名！", 0, -1},
      {1, false, {"abcd"}, "您输入的用户名不能少于5个字符！", 0, -1},
      {1, false, {"1abcd"}, "您输入的用户名第1个字符不能是数字！", 0, -1},
      {1, false, {"abcde", "1234567"}, "您输入的密码不能少于8个字符！", 1, -1},
      {1, true, {"abcde", "", "", "a question", "   "}, "您还没有输入密码问题答案！", 4, 4},
      {0, false, {"abcde", "12345678", "12345679"}, "您的确认密码与设置密码不一致！", 2, 2},
      {0, false, {"abcde", "12345678", "12345678", "short"}, "您设置的密码提示问题不能少于8个字符！", 3, -1},
      {0, false, {"ab", "12345678", "12345678", "a question", "yes"}, "您设置的用户名不能少于5个字符！", 0, -1},
  };
  for (const Case& c : cases) {
    Open();
    ClickTab(c.tab);
    if (c.forgot) w_->ForgotBox()->click();
    Type(c.edits);
    // A plain click rather than Run: a refused check starts no operation, so Busy is already false
    // at the next line.
    QTest::mouseClick(w_->MainButton(), Qt::LeftButton);
    EXPECT_FALSE(w_->Busy());
    EXPECT_EQ(Message(), S(c.message));
    EXPECT_EQ(FocusedEdit(), c.focus) << c.message;
    if (c.emptied >= 0) {
      EXPECT_EQ(w_->Edit(c.emptied)->text(), "") << c.message;
    }
    // The balloon hangs from the main button's bottom centre.
    EXPECT_EQ(w_->Balloon()->AnchorPoint(), w_->MainButton()->mapToGlobal(QPoint(40, 24)));
    w_->close();
    // w_ still owns the closed window, so its balloon can still be queried.
    EXPECT_FALSE(w_->Balloon()->isVisible()) << "the balloon goes with its window";
  }
}

TEST_F(LoginWindowTest, AnUnreachableSpaceEndsWithoutAMessage) {
  LoginWindow& w = Open();  // nothing listens on the space's port
  Type({"abcde", "12345678"});
  // Run returns once the failed connection has ended the operation.
  Run();
  EXPECT_EQ(Message(), "");
  EXPECT_TRUE(w.MainButton()->isEnabled());
  EXPECT_TRUE(w.Edit(0)->isEnabled());
  EXPECT_FALSE(w.Strip(0)->isVisible());
  EXPECT_EQ(app->account.loggedIn, 0);
}

// The account operations against the server kit's lyric space, whose
// "user/" holds vekademo (password vekademo1, hint "favourite colour",
// answer "blue", 20 points).
class LoginSpaceTest : public LoginWindowTest {
 protected:
  // One server kit serves the whole suite, and the files a test writes stay for the rest of the
  // run; that is why each test registers a name of its own.
  static void SetUpTestSuite() { space_ = new test::SpaceServers(); }
  static void TearDownTestSuite() {
    delete space_;
    space_ = nullptr;
  }
  void SetUp() override {
    LoginWindowTest::SetUp();
    ASSERT_EQ(space_->failure(), "");
    // The real FTP port, but a free date port, since Open stores the date before the window needs
    // it.
    app->spaceConfig = LoopbackSpace(space_->ftpPort(), test::FreeLoopbackPort());
  }
  static inline test::SpaceServers* space_ = nullptr;
};

TEST_F(LoginSpaceTest, RegisterWritesTheRecordOnceAndKeepsTheUserLoggedOut) {
  LoginWindow& w = Open();
  ClickTab(0);
  Type({"alice1", "password1", "password1", "my question", "my answer"});
  WidthRecorder strip;
  // The recorder collects each width the first strip takes while the operation runs.
  w.Strip(0)->installEventFilter(&strip);
  QTest::mouseClick(w.MainButton(), Qt::LeftButton);
  // The operation runs asynchronously, so the window is busy straight after the click.
  EXPECT_TRUE(w.Busy());
  for (QWidget* c : {w.TabField(0), w.TabField(1), w.TabField(2), static_cast<QWidget*>(w.ForgotBox()),
                     static_cast<QWidget*>(w.MainButton())}) {
    EXPECT_FALSE(c->isEnabled());
  }
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(w.Edit(i)->isEnabled()) << i;
  EXPECT_TRUE(w.CancelButton()->isEnabled());
  EXPECT_TRUE(w.Strip(0)->isVisible());
  EXPECT_TRUE(w.Strip(1)->isVisible());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !w.Busy(); }, kOperationLimitMs));
  // The strip grows in steps up to 64, the full width of Strip(1).
  EXPECT_EQ(strip.widths, (std::vector<int>{0, 16, 32, 40, 48, 56, 64}));
  EXPECT_EQ(Message(), S("您设置的用户名alice1注册成功！"));
  // The record is five CRLF-separated key lines; a new user gets 20 points and the window's
  // network date.
  EXPECT_EQ(space_->FileBytes("user/alice1.use"),
            "Pass:password1\r\nHint:my question\r\nAnsw:my answer\r\nPoin:20\r\nDate:AD07-15-2008");
  EXPECT_EQ(app->account.loggedIn, 0);
  EXPECT_FALSE(w.Strip(0)->isVisible());
  EXPECT_FALSE(w.Strip(1)->isVisible());
  EXPECT_TRUE(w.MainButton()->isEnabled());
  EXPECT_TRUE(w.Edit(0)->isEnabled());

  Type({"alice1", "password2", "password2", "another question", "another"});
  Run();
  EXPECT_EQ(Message(), S("您设置的用户名已经被注册！"));
  EXPECT_EQ(FocusedEdit(), 0);
  // The refused second registration leaves the first record in place, so its first line still
  // holds the first password.
  EXPECT_EQ(space_->FileBytes("user/alice1.use")->substr(0, 15), "Pass:password1\r");
}

TEST_F(LoginSpaceTest, RegistrationIsClosedWhileTheMarkerExists) {
  space_->PutFile("user/veka.use", "");
  struct Reopen {
    // Removing the marker in a destructor means it never outlives this test, even if an assertion
    // ends it early, so later tests of the shared suite can still register.
    ~Reopen() { std::filesystem::remove(space->ServerPath("user/veka.use")); }
    test::SpaceServers* space;
  } reopen{space_};
  Open();
  ClickTab(0);
  Type({"carol1", "password1", "password1", "my question", "my answer"});
  Run();
  EXPECT_EQ(Message(), S("注册用户功能暂时关闭！"));
  // No record file was created for the refused user.
  EXPECT_FALSE(space_->FileBytes("user/carol1.use").has_value());
}

TEST_F(LoginSpaceTest, LoginShowsThePointsAndLogoutForgetsTheUser) {
  LoginWindow& w = Open();
  Type({"nobody1", "password1"});
  Run();
  EXPECT_EQ(Message(), S("您设置的用户名还没有注册！"));
  EXPECT_EQ(FocusedEdit(), 0);

  Type({"vekademo", "wrongpass"});
  Run();
  EXPECT_EQ(Message(), S("您输入的密码不正确！"));
  // A wrong password puts focus on the password edit, not the user name.
  EXPECT_EQ(FocusedEdit(), 1);
  EXPECT_EQ(app->account.loggedIn, 0);

  Type({"vekademo", "vekademo1"});
  Run();
  EXPECT_EQ(Message(), S("您已经登录成功！"));
  EXPECT_EQ(app->account.loggedIn, 1);
  EXPECT_EQ(app->account.userName, "vekademo");
  EXPECT_EQ(app->account.password, "vekademo1");
  EXPECT_EQ(app->account.hint, "favourite colour");
  EXPECT_EQ(app->account.answer, "blue");
  EXPECT_EQ(app->account.points, 20);
  // The registration date comes from the kit's own record for this user, not from the network
  // date.
  EXPECT_EQ(app->account.registrationDate, "AD12-01-2026");
  EXPECT_EQ(w.Caption(0)->text(), S("您好："));
  EXPECT_EQ(w.Edit(0)->text(), "vekademo");
  EXPECT_EQ(w.Caption(1)->text(), S("可用点数："));
  // displayText is checked because after login the second edit shows points, unmasked.
  EXPECT_EQ(w.Edit(1)->displayText(), "20");
  EXPECT_EQ(w.MainButton()->text(), S("退出"));

  QTest::mouseClick(w.MainButton(), Qt::LeftButton);
  // Logging out finishes inside the click: the window is not busy and the account is already
  // cleared.
  EXPECT_FALSE(w.Busy()) << "logging out asks no server";
  EXPECT_EQ(app->account.loggedIn, 0);
  EXPECT_EQ(app->account.userName, "");
  EXPECT_EQ(app->account.points, 0);
  EXPECT_EQ(w.Caption(0)->text(), S("用户名："));
  EXPECT_EQ(w.Edit(0)->text(), "");
  EXPECT_FALSE(w.Edit(0)->isReadOnly());
  EXPECT_EQ(w.Edit(1)->echoMode(), QLineEdit::Password);
  EXPECT_TRUE(w.ForgotBox()->isVisible());
  EXPECT_TRUE(w.ForgotBox()->isEnabled());
  EXPECT_EQ(w.MainButton()->text(), S("登录"));
}

TEST_F(LoginSpaceTest, TheHintQuestionThenItsAnswerLogIn) {
  LoginWindow& w = Open();
  w.ForgotBox()->click();
  Type({"vekademo"});
  Run();
  EXPECT_EQ(Message(), S("请输入密码问题答案！"));
  EXPECT_EQ(w.Edit(3)->text(), "favourite colour");
  // With the box checked and only a user name typed, the first run fetches the user's hint
  // question into Edit(3) and moves focus to Edit(4) for the answer.
  EXPECT_EQ(FocusedEdit(), 4);

  w.Edit(4)->setText("red");
  Run();
  EXPECT_EQ(Message(), S("您输入的密码问题答案不正确！"));
  EXPECT_EQ(FocusedEdit(), 4);
  EXPECT_EQ(app->account.loggedIn, 0);

  w.Edit(4)->setText("  blue ");
  QTest::mouseClick(w.MainButton(), Qt::LeftButton);
  // The trimming is visible right after the click, before the operation ends.
  EXPECT_EQ(w.Edit(4)->text(), "blue") << "the answer is trimmed when it is sent";
  ASSERT_TRUE(QTest::qWaitFor([&] { return !w.Busy(); }, kOperationLimitMs));
  EXPECT_EQ(Message(), S("您已经登录成功！"));
  EXPECT_EQ(app->account.loggedIn, 1);
  EXPECT_EQ(app->account.password, "vekademo1");
  EXPECT_EQ(w.Edit(1)->text(), "20");
}

TEST_F(LoginSpaceTest, ModifyRewritesTheRecordButNotTheSession) {
  // A record of the same form as a registered one, with 7 points, so the modify test can see which
  // fields change.
  space_->PutFile("user/bobby1.use", "Pass:oldpass11\r\nHint:old question\r\nAnsw:oldans\r\nPoin:7\r\nDate:AD01-02-2003");
  LoginWindow& w = Open();
  Type({"bobby1", "oldpass11"});
  Run();
  ASSERT_EQ(app->account.loggedIn, 1);
  EXPECT_EQ(w.Edit(1)->text(), "7");
  ClickTab(2);
  ASSERT_EQ(w.Mode(), M::kModify);
  EXPECT_EQ(w.Edit(3)->text(), "old question");
  EXPECT_EQ(w.Edit(4)->text(), "oldans");
  w.Edit(1)->setText("newpass11");
  w.Edit(2)->setText("newpass11");
  w.Edit(3)->setText("new question");
  Run();
  EXPECT_EQ(Message(), S("您对用户名bobby1的资料修改成功！"));
  // Only the password and the hint change; the answer, points and date are written back as they
  // were.
  EXPECT_EQ(space_->FileBytes("user/bobby1.use"),
            "Pass:newpass11\r\nHint:new question\r\nAnsw:oldans\r\nPoin:7\r\nDate:AD01-02-2003");
  // The logged-in session keeps the values it read at login.
  EXPECT_EQ(app->account.password, "oldpass11");
  EXPECT_EQ(app->account.hint, "old question");
  EXPECT_EQ(w.Mode(), M::kModify);
}

TEST_F(LoginWindowTest, ClosingWhileTheServerIsSilentLeavesAtOnceAndDropsTheResult) {
  app->networkDate.Set(kDate);
  test::CheckClosingWhileWorking<LoginWindow>(
      *app, {.open = [&] {
               auto w = std::make_unique<LoginWindow>(*app);
               w->show();
               return w;
             },
             .start = [](LoginWindow& w) {
               w.Edit(0)->setText("vekademo");
               w.Edit(1)->setText("vekademo1");
               QTest::mouseClick(w.MainButton(), Qt::LeftButton);
             },
             .untouched = [&](LoginWindow* w) {
               // The check passes null when no window remains, so the balloon is looked at only
               // when there is one.
               if (w != nullptr) {
                 EXPECT_EQ(w->Balloon()->text(), "");
               }
               EXPECT_EQ(app->account.loggedIn, 0);
             }});
}

TEST_F(LoginWindowTest, ClosingWhileTheDateServerIsSilent) {
  test::SpaceServers space({.withDateServer = true, .fixedDate = {}, .silentDate = true});
  ASSERT_EQ(space.failure(), "");
  // A silent date server with a one-second timeout, so the fetch ends on its own soon after the
  // window is gone.
  app->spaceConfig = LoopbackSpace(space.ftpPort(), space.datePort(), 1000);
  Open(false);
  EXPECT_TRUE(app->networkDate.Busy());
  w_->close();
  EXPECT_FALSE(w_->isVisible());
  w_.reset();
  // The window is destroyed first; then the test waits for the fetch to give up.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !app->networkDate.Busy(); }, kOperationLimitMs));
  QTest::qWait(50);  // the fetch's notice reaches no window
  EXPECT_EQ(app->networkDate.Date(), "");
  Open(false);
  // With no date stored, a fresh window starts another fetch and stays disabled meanwhile.
  EXPECT_TRUE(app->networkDate.Busy()) << "a later opening tries again";
  EXPECT_FALSE(w_->MainButton()->isEnabled());
}

// The menu command and the grey rules of the main window.
class LoginMenuTest : public LoginWindowTest {
 protected:
  class Environment : public SettingsEnvironment {
   public:
    // A fixed screen width, no connection, and an update check that does nothing, so the main
    // window builds without touching the network.
    int PrimaryScreenWidth() override { return 1024; }
    bool IsConnected() override { return false; }
    void StartUpdateCheck() override {}
  } environment_;
};

TEST_F(LoginMenuTest, TheLoginItemNeedsAConnectionAndTheSpaceItemsAUser) {
  MainWindow main(*app, environment_, "");
  PopupMenus& menus = main.Menus();
  struct Case { bool offline; int16_t loggedIn; bool login; bool space; };
  // Offline disables the login item; online and logged out enables login only; logged in also
  // enables download and upload.
  const Case cases[] = {{true, 0, false, false}, {false, 0, true, false}, {false, 1, true, true}};
  for (const Case& c : cases) {
    app->spaceConfig.offline = c.offline;
    app->account.loggedIn = c.loggedIn;
    // PrepareMainMenu recomputes the greying from app state, so each case is checked after it.
    main.PrepareMainMenu();
    EXPECT_EQ(menus.Action(menu_id::kLogin)->isEnabled(), c.login) << c.offline << c.loggedIn;
    EXPECT_EQ(menus.Action(menu_id::kDownload)->isEnabled(), c.space) << c.offline << c.loggedIn;
    EXPECT_EQ(menus.Action(menu_id::kUpload)->isEnabled(), c.space) << c.offline << c.loggedIn;
  }
}

TEST_F(LoginMenuTest, TheCommandOpensTheWindowModalOverTheMainWindowAndTheEditor) {
  app->networkDate.Set(kDate);
  MainWindow main(*app, environment_, "");
  main.show();
  auto* editor = OpenLyricEditorWindow(*app, &main, {});
  ASSERT_NE(editor, nullptr);
  bool seen = false;
  // The zero-delay timer fires inside the modal loop the command runs, so it can inspect the modal
  // window and close it with Escape; `seen` proves that it ran.
  QTimer::singleShot(0, [&] {
    auto* login = qobject_cast<LoginWindow*>(QApplication::activeModalWidget());
    if (login == nullptr) return;
    seen = true;
    EXPECT_EQ(login->Mode(), M::kLogin);
    EXPECT_FALSE(main.isEnabled());
    EXPECT_FALSE(editor->isEnabled());
    QTest::keyClick(login, Qt::Key_Escape);
  });
  DispatchMainCommand(*app, main, menu_id::kLogin);
  // The command returns only after the modal window has closed, after which the main window and
  // the editor are enabled again.
  EXPECT_TRUE(seen);
  EXPECT_TRUE(main.isEnabled());
  EXPECT_TRUE(editor->isEnabled());
  editor->close();
}

}  // namespace
}  // namespace htonal
