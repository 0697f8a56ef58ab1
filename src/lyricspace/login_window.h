// The login window "用户登录": register, log in (with the password or the
// hint question's answer), change the account's data, log out. Modal over the
// main window; its account operations run on worker threads that post their
// progress and outcome back, and closing the window cancels a running one.
// The rules (checks, requests, the operations) live in accounts.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <array>
#include <string>

#include "shell/app_context.h"
#include "lyricspace/accounts.h"
#include "lyricspace/operation.h"

namespace htonal {

class BalloonTip;
class FlatButton;

class LoginWindow : public QDialog {
  Q_OBJECT
 public:
  // Opened in login mode for the current account; fetches the network date
  // when there is a connection and the date is not known yet.
  explicit LoginWindow(AppContext& app);
  ~LoginWindow() override;

  AccountWindowMode Mode() const { return mode_; }
  // Tab i (0 "注册", 1 "登录", 2 "修改资料"): its field and its label.
  QWidget* TabField(int i) const { return tabFields_[i]; }
  FlatButton* TabLabel(int i) const { return tabLabels_[i]; }
  // Row i (0..4): its caption and its edit.
  QLabel* Caption(int i) const { return captions_[i]; }
  QLineEdit* Edit(int i) const { return edits_[i]; }
  QCheckBox* ForgotBox() const { return forgot_; }
  QPushButton* MainButton() const { return main_; }
  QPushButton* CancelButton() const { return cancel_; }
  // 0: the strip that grows with the operation, 1: the track under it.
  QLabel* Strip(int i) const { return strips_[i]; }
  BalloonTip* Balloon() const { return balloon_; }
  // An account operation runs.
  bool Busy() const { return busy_; }

  // A click on a tab: the mode it stands for, when the rules allow it.
  void ChooseTab(AccountWindowMode mode);
  // The main button: a check, a logout or an operation.
  void PressMainButton();

 protected:
  void done(int result) override;
  void showEvent(QShowEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  void CreateControls();
  void SetRow(int i, const char* caption, const QString& text, bool editable, bool masked = false);
  void ShowDateRows();
  void ShowForgotRows();
  void ShowLoginLayout();
  void ShowRegisterLayout();
  void ShowModifyLayout();
  void MarkTab();
  void ShowNetworkDateIfKnown();
  void ForgotToggled(bool checked);
  void ShowMessage(const std::string& gbk);
  void ApplyRefusal(const AccountCheck& check);
  void StartOperation(AccountOp op, std::string request);
  void SetInputEnabled(bool enabled);
  void SetStripWidth(int32_t width);
  void FinishOperation(const AccountOutcome& outcome);
  bool DateKnown() const;
  // Every visible login window learns that the network date may have come.
  static void NetworkDateFetched();

  AppContext& app_;
  AccountWindowMode mode_ = AccountWindowMode::kLogin;
  OperationGeneration generation_;
  bool busy_ = false;
  bool waitingForDate_ = false;  // built before the network date was known
  bool closed_ = false;

  std::array<QWidget*, 3> tabFields_{};
  std::array<FlatButton*, 3> tabLabels_{};
  std::array<QLabel*, 5> captions_{};
  std::array<QLineEdit*, 5> edits_{};
  QCheckBox* forgot_ = nullptr;
  QPushButton* main_ = nullptr;
  QPushButton* cancel_ = nullptr;
  std::array<QLabel*, 2> strips_{};
  BalloonTip* balloon_ = nullptr;
};

// "用户登录(&L)...": runs the window while the owner and the open lyric
// editor are disabled; returns when it closes (never waiting for a worker).
void RunLoginWindow(AppContext& app, QWidget* owner);
// The same with a window made by the caller.
void RunLoginWindow(AppContext& app, QWidget* owner, LoginWindow& window);

}  // namespace htonal
