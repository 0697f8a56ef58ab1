/*
 * Builds and runs the account dialog. Three tabs switch among the login, register and modify
 * layouts of five caption/edit rows. The main button turns the rows into an AccountForm, and
 * CheckAccountForm answers with a refusal, a logout or an operation. An operation runs
 * RunAccountOp on a detached thread that posts strip widths and the outcome back through a
 * QPointer to the window; each post is dropped once the ticket from generation_ is cancelled,
 * which done() and the destructor do by advancing it. Until the network date is known, the login
 * layout stays read-only; a queued notice from the date fetch then unlocks every visible window.
 */
#include "lyricspace/login_window.h"

#include <QApplication>
#include <QDate>
#include <QProxyStyle>
#include <QSignalBlocker>

#include <algorithm>
#include <thread>

#include "lyricspace/calendar.h"
#include "ui/balloon_tip.h"
#include "ui/flat_button.h"
#include "ui/qt_text.h"
#include "ui/tool_window.h"
#include "ui/ui_thread.h"

namespace htonal {
namespace {

// Tab i sits at kTabX[i] and selects kTabModes[i], so these arrays must keep the same order. On
// screen, register comes first, ahead of login.
constexpr std::array<AccountWindowMode, 3> kTabModes = {AccountWindowMode::kRegister, AccountWindowMode::kLogin,
                                                        AccountWindowMode::kModify};
constexpr std::array<const char*, 3> kTabTexts = {"注册", "登录", "修改资料"};
constexpr std::array<int, 3> kTabX = {12, 132, 252};
// Maximum lengths for rows 0 to 4.
constexpr std::array<int, 5> kEditLimits = {10, 20, 20, 30, 30};
constexpr int kFirstRowY = 40;
constexpr int kRowStep = 28;
constexpr int kStripFullWidth = 64;
const QColor kCurrentTab(160, 255, 255);
const QColor kOtherTab(19, 141, 172);
const QColor kStripFill(16, 124, 152);
const QColor kStripTrack(220, 255, 255);

// Password edits show "%" for every character.
class PercentMaskStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == SH_LineEdit_PasswordCharacter) return '%';
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

// Without autofill a widget paints no background, so the Window colour would not show.
void Paint(QWidget* w, QColor background, QColor text) {
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, background);
  pal.setColor(QPalette::WindowText, text);
  w->setPalette(pal);
  w->setAutoFillBackground(true);
}

// Today on this computer as the program reads it: "MM-DD-YYYY".
std::string LocalDateText() { return QDate::currentDate().toString(QStringLiteral("MM-dd-yyyy")).toStdString(); }

}  // namespace

LoginWindow::LoginWindow(AppContext& app) : QDialog(nullptr), app_(app) {
  setWindowTitle(QStringLiteral("用户登录"));
  setFixedSize(384, 222);
  PaintToolWindow(this);
  CentreOnScreen(this);
  CreateControls();
  balloon_ = new BalloonTip(main_);
  // Read before the layout: should the date arrive in between, the window
  // waits for a date it already has and takes it when shown, instead of
  // showing the waiting layout without waiting.
  waitingForDate_ = !DateKnown();
  ShowLoginLayout();
  // With ConnectionKind 0 no fetch starts here, and the window stays locked until a date reaches
  // it some other way.
  if (waitingForDate_ && ConnectionKind(app_.spaceConfig) != 0) {
    // Any login window open when the date arrives takes it, also one opened
    // after this one while the fetch was still running.
    app_.networkDate.Fetch(app_.spaceConfig, [](const std::string&) {
      // The notice is queued on the application object rather than the window, because the
      // callback holds no pointer to this window, which may be gone by then. The static handler
      // finds whichever login windows are showing.
      QMetaObject::invokeMethod(QCoreApplication::instance(), [] { NetworkDateFetched(); }, Qt::QueuedConnection);
    });
  }
}

LoginWindow::~LoginWindow() {
  // Destroyed without being closed: a running worker is cancelled all the same.
  generation_.Advance();
}

void LoginWindow::CreateControls() {
  for (int i = 0; i < 3; ++i) {
    auto* field = new QLabel(this);
    field->setGeometry(kTabX[i], 0, 120, 24);
    field->setFrameShape(QFrame::Panel);
    field->setFrameShadow(QFrame::Raised);
    const AccountWindowMode mode = kTabModes[i];
    // The label's parent is the tab's panel, so its geometry is relative to that panel, and
    // disabling the panel in SetInputEnabled also disables the label.
    auto* label = new FlatButton(QString::fromUtf8(kTabTexts[i]), field, [this, mode] { ChooseTab(mode); });
    label->setGeometry(5, 2, 110, 22);
    tabFields_[i] = field;
    tabLabels_[i] = label;
  }
  for (int i = 0; i < 5; ++i) {
    const int y = kFirstRowY + kRowStep * i;
    captions_[i] = new QLabel(this);
    captions_[i]->setGeometry(13, y, 112, 18);
    captions_[i]->setTextFormat(Qt::PlainText);
    edits_[i] = new QLineEdit(this);
    edits_[i]->setGeometry(124, y, 247, 18);
    edits_[i]->setMaxLength(kEditLimits[i]);
    edits_[i]->setTextMargins(0, 0, 0, 0);
  }
  forgot_ = new QCheckBox(QStringLiteral("忘记密码"), this);
  forgot_->setGeometry(147, 93, 90, 24);
  // The box only swaps the contents of rows 3 and 4; PressMainButton reads its state as well.
  connect(forgot_, &QCheckBox::toggled, this, [this](bool checked) { ForgotToggled(checked); });

  auto button = [this](const QString& caption, QRect box) {
    auto* b = new QPushButton(caption, this);
    b->setGeometry(box);
    b->setAutoDefault(false);
    return b;
  };
  main_ = button(QStringLiteral("登录"), {82, 184, 80, 24});
  cancel_ = button(QStringLiteral("取消"), {222, 184, 80, 24});
  connect(main_, &QPushButton::clicked, this, [this] { PressMainButton(); });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

  // The track first, so that the growing strip lies on it.
  for (int i : {1, 0}) {
    strips_[i] = new QLabel(this);
    // The fill starts at width 0 and grows through SetStripWidth; the track keeps the full 64
    // pixels.
    strips_[i]->setGeometry(160, 173, i == 0 ? 0 : kStripFullWidth, 8);
    Paint(strips_[i], i == 0 ? kStripFill : kStripTrack, Qt::black);
    strips_[i]->hide();
  }

  // Made after the edits, so that it outlives them when the window goes.
  auto* mask = new PercentMaskStyle;
  mask->setParent(this);
  // Only rows 1 and 2 ever hold passwords; the echo mode set in SetRow decides whether the mask
  // actually shows.
  edits_[1]->setStyle(mask);
  edits_[2]->setStyle(mask);
}

// An empty network date means it has not arrived yet.
bool LoginWindow::DateKnown() const { return !app_.networkDate.Date().empty(); }

// Each layout calls this for the rows it uses, so a row that the login layout hid reappears once
// another layout sets it.
void LoginWindow::SetRow(int i, const char* caption, const QString& text, bool editable, bool masked) {
  captions_[i]->setText(QString::fromUtf8(caption));
  edits_[i]->setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
  edits_[i]->setText(text);
  edits_[i]->setReadOnly(!editable);
  captions_[i]->show();
  edits_[i]->show();
}

void LoginWindow::ShowDateRows() {
  const std::string date = app_.networkDate.Date();
  // Both date rows are read-only. The standard date stays blank until it is known, and
  // ShowNetworkDateIfKnown fills it in later.
  SetRow(3, "本机日期：", Q(FormatChineseDate(LocalDateText())), false);
  SetRow(4, "标准日期：", date.empty() ? QString() : Q(FormatChineseDate(date)), false);
}

void LoginWindow::ShowForgotRows() {
  SetRow(3, "密码提示问题：", {}, true);
  SetRow(4, "密码问题答案：", {}, true);
}

void LoginWindow::ShowLoginLayout() {
  mode_ = AccountWindowMode::kLogin;
  const bool dateKnown = DateKnown();
  const AccountSession& account = app_.account;
  {
    // Signals are blocked so that unchecking does not run ForgotToggled; ShowDateRows below
    // rebuilds rows 3 and 4 anyway.
    const QSignalBlocker quiet(forgot_);
    forgot_->setChecked(false);
  }
  if (account.loggedIn != 0) {
    SetRow(0, "您好：", Q(account.userName), false);
    SetRow(1, "可用点数：", QString::number(account.points), false);
    forgot_->hide();
    main_->setText(QStringLiteral("退出"));
  } else {
    // When logged out, the name and password rows accept input only once the network date is
    // known.
    SetRow(0, "用户名：", {}, dateKnown);
    SetRow(1, "密码：", {}, dateKnown, true);
    forgot_->show();
    forgot_->setEnabled(dateKnown);
    main_->setText(QStringLiteral("登录"));
  }
  // Row 2, the password confirmation, has no place in the login layout.
  captions_[2]->hide();
  edits_[2]->hide();
  ShowDateRows();
  // Neither an operation nor a logout can start before the date is known.
  main_->setEnabled(dateKnown);
  MarkTab();
}

void LoginWindow::ShowRegisterLayout() {
  // Reached only through ChooseTab, which already requires the date, so the main button needs no
  // enabling here.
  mode_ = AccountWindowMode::kRegister;
  SetRow(0, "用户名：", {}, true);
  SetRow(1, "密码：", {}, true, true);
  SetRow(2, "确认密码：", {}, true, true);
  SetRow(3, "密码提示问题：", {}, true);
  SetRow(4, "密码问题答案：", {}, true);
  forgot_->hide();
  main_->setText(QStringLiteral("注册"));
  MarkTab();
}

void LoginWindow::ShowModifyLayout() {
  mode_ = AccountWindowMode::kModify;
  const AccountSession& account = app_.account;
  // Hint and answer are prefilled from the session; both password rows start empty.
  SetRow(0, "您好：", Q(account.userName), false);
  SetRow(1, "密码：", {}, true, true);
  SetRow(2, "确认密码：", {}, true, true);
  SetRow(3, "密码提示问题：", Q(account.hint), true);
  SetRow(4, "密码问题答案：", Q(account.answer), true);
  forgot_->hide();
  main_->setText(QStringLiteral("修改"));
  MarkTab();
}

void LoginWindow::MarkTab() {
  for (int i = 0; i < 3; ++i) {
    const bool current = kTabModes[i] == mode_;
    // The current tab gets the light colour on both field and label, with blue text. The other
    // tabs keep the tool background and a darker label with white text.
    Paint(tabFields_[i], current ? kCurrentTab : ToolBackground(), Qt::black);
    Paint(tabLabels_[i], current ? kCurrentTab : kOtherTab, current ? QColor(Qt::blue) : QColor(Qt::white));
  }
}

void LoginWindow::ChooseTab(AccountWindowMode mode) {
  // Ignored while an operation runs or before the date is known. Register is offered only when
  // logged out, modify only when logged in, and login always.
  if (busy_ || !DateKnown()) return;
  const bool loggedIn = app_.account.loggedIn != 0;
  switch (mode) {
    case AccountWindowMode::kRegister:
      if (!loggedIn) ShowRegisterLayout();
      return;
    case AccountWindowMode::kLogin: ShowLoginLayout(); return;
    case AccountWindowMode::kModify:
      if (loggedIn) ShowModifyLayout();
      return;
  }
}

void LoginWindow::ForgotToggled(bool checked) {
  // Before the date is known the rows stay locked, so toggling the box changes nothing.
  if (!DateKnown()) return;
  if (checked) {
    ShowForgotRows();
  } else {
    ShowDateRows();
  }
}

void LoginWindow::NetworkDateFetched() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* login = qobject_cast<LoginWindow*>(w);
    if (login != nullptr && login->isVisible()) login->ShowNetworkDateIfKnown();
  }
}

void LoginWindow::ShowNetworkDateIfKnown() {
  // Runs at most once per window: waitingForDate_ is cleared here and set only in the constructor.
  if (!waitingForDate_ || !DateKnown()) return;
  // Until now the window could only show the logged-out login layout.
  waitingForDate_ = false;
  edits_[0]->setReadOnly(false);
  edits_[1]->setReadOnly(false);
  forgot_->setEnabled(true);
  main_->setEnabled(true);
  // Row 4 holds the date only while the box is unchecked; when checked, it holds the typed answer,
  // which must not be overwritten.
  if (!forgot_->isChecked()) edits_[4]->setText(Q(FormatChineseDate(app_.networkDate.Date())));
}

void LoginWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A date that arrived before this window was visible reached no window, so it is picked up here.
  ShowNetworkDateIfKnown();
}

void LoginWindow::moveEvent(QMoveEvent* event) {
  QDialog::moveEvent(event);
  // Keeps a shown balloon beside the main button when the window moves.
  if (balloon_ != nullptr && balloon_->isVisible()) balloon_->Follow();
}

void LoginWindow::done(int result) {
  // Advancing the generation cancels the running worker's ticket, so its queued posts are dropped;
  // the worker itself is not waited for.
  generation_.Advance();
  balloon_->hide();
  QDialog::done(result);
}

void LoginWindow::ShowMessage(const std::string& gbk) { balloon_->ShowText(Q(gbk)); }

void LoginWindow::PressMainButton() {
  // A press while busy, with ConnectionKind 0 or without a date does nothing.
  if (busy_ || ConnectionKind(app_.spaceConfig) == 0 || !DateKnown()) return;
  AccountForm form;
  form.mode = mode_;
  form.loggedIn = app_.account.loggedIn != 0;
  form.forgotPassword = forgot_->isChecked();
  for (int i = 0; i < 5; ++i) form.edits[i] = FromQ(edits_[i]->text());
  form.session = app_.account;
  form.networkDate = app_.networkDate.Date();
  AccountCheck check = CheckAccountForm(form);
  if (check.logout) {
    // A default AccountSession has loggedIn 0, so the login layout rebuilt next shows the
    // logged-out rows.
    app_.account = AccountSession{};
    ShowLoginLayout();
    return;
  }
  if (check.op == AccountOp::kNone) {
    ApplyRefusal(check);
    return;
  }
  // The trimmed answer is written back before the request is sent, so the edit shows exactly what
  // was checked.
  if (check.answerEdit) edits_[4]->setText(Q(*check.answerEdit));
  StartOperation(check.op, std::move(check.request));
}

void LoginWindow::ApplyRefusal(const AccountCheck& check) {
  // Edit numbers are 1-based and 0 means none: a clearEdit of 2 empties edits_[1]. The edit is
  // cleared before the message appears, and focus moves after it.
  if (check.clearEdit > 0) edits_[check.clearEdit - 1]->clear();
  ShowMessage(check.message);
  if (check.focusEdit > 0) edits_[check.focusEdit - 1]->setFocus();
}

void LoginWindow::StartOperation(AccountOp op, std::string request) {
  // busy_ makes ChooseTab and PressMainButton ignore clicks until FinishOperation clears it.
  busy_ = true;
  SetInputEnabled(false);
  SetStripWidth(0);
  strips_[1]->show();
  strips_[0]->show();
  const OperationGeneration::Ticket ticket = generation_.Begin();
  // The worker only posts: every call reaches the window on the UI thread,
  // and only while the window exists and the operation was not cancelled.
  std::thread([self = QPointer<LoginWindow>(this), ticket, config = app_.spaceConfig, op,
               request = std::move(request)] {
    // The thread owns copies of the config and the request, so it reads nothing from app_. This
    // lambda refers to self and ticket inside the thread's own closure, which lives for as long as
    // RunAccountOp runs.
    const ProgressReport progress = [&self, &ticket](int32_t width) {
      PostToWindow(self, [ticket, width](LoginWindow& w) {
        if (!ticket.Cancelled()) w.SetStripWidth(width);
      });
    };
    std::optional<AccountOutcome> outcome = RunAccountOp(config, op, request, ticket, progress);
    // No outcome means the ticket was cancelled during the run, so nothing is posted.
    if (!outcome) return;
    PostToWindow(self, [ticket, outcome = std::move(*outcome)](LoginWindow& w) {
      // Tested again on the UI thread, because the window may have been closed between the post
      // and its delivery.
      if (!ticket.Cancelled()) w.FinishOperation(outcome);
    });
  }).detach();
}

void LoginWindow::SetInputEnabled(bool enabled) {
  // cancel_ stays enabled so the user can still close the window, which cancels the operation.
  for (QWidget* tab : tabFields_) tab->setEnabled(enabled);
  for (QLineEdit* edit : edits_) edit->setEnabled(enabled);
  forgot_->setEnabled(enabled);
  main_->setEnabled(enabled);
}

void LoginWindow::SetStripWidth(int32_t width) {
  // Widths from the worker are clamped to 0..64, so 80 shows the full strip.
  strips_[0]->resize(std::clamp(width, 0, kStripFullWidth), strips_[0]->height());
}

void LoginWindow::FinishOperation(const AccountOutcome& outcome) {
  busy_ = false;
  SetInputEnabled(true);
  for (QLabel* strip : strips_) strip->hide();
  // Input returns and the strip disappears even when no session could be opened; in that case no
  // message is shown.
  if (!outcome.connected) return;
  if (outcome.hintEdit) edits_[3]->setText(Q(*outcome.hintEdit));
  if (outcome.login) {
    // A successful login replaces the session and rebuilds the login layout, which then shows the
    // greeting, the points and the logout caption.
    app_.account = *outcome.login;
    ShowLoginLayout();
  }
  ShowMessage(outcome.message);
  if (outcome.focusEdit > 0) edits_[outcome.focusEdit - 1]->setFocus();
}

void RunLoginWindow(AppContext& app, QWidget* owner, LoginWindow& window) {
  // The guard disables the owner and the lyric editor while exec runs; a cancelled worker may
  // still be running after this returns.
  ToolWindowGuard guard(app, owner);
  if (owner != nullptr) window.setWindowIcon(owner->windowIcon());
  window.exec();
}

void RunLoginWindow(AppContext& app, QWidget* owner) {
  // The window lives on the stack, and its destructor advances the generation once exec returns.
  LoginWindow window(app);
  RunLoginWindow(app, owner, window);
}

}  // namespace htonal
