/*
 * Builds the update dialog over the shared AppContext: the save folder, a checkbox for the stored
 * auto-update flag, and buttons to start a check, confirm or cancel. The update button starts the
 * check and then rejects, so a checkbox change is dropped. OK writes the checkbox to the settings
 * and accepts. Cancel rejects with nothing changed. RunUpdateWindow keeps a ToolWindowGuard alive
 * exactly as long as the modal exec loop.
 */
#include "shell/update_window.h"

#include "platform/gbk_text.h"
#include "ui/qt_text.h"
#include "ui/tool_window.h"

namespace htonal {

UpdateWindow::UpdateWindow(AppContext& app) : QDialog(nullptr), app_(app) {
  // The state when the window opens; it is not followed afterwards.
  const bool checking = app_.updateCheck.Busy();
  // Busy() is read once, so the title and the enabled update button keep their opening state.
  setWindowTitle(checking ? QStringLiteral("更新中...") : QStringLiteral("更新"));
  setFixedSize(294, 132);
  PaintToolWindow(this);
  CentreOnScreen(this);

  folderCaption_ = new QLabel(QStringLiteral("保存路径"), this);
  folderCaption_->setGeometry(12, 12, 66, 16);
  // Plain text, so a path containing '<' or '&' is shown literally rather than read as rich text.
  folderLabel_ = new QLabel(Q(ToUpperAscii(app_.paths.appPath)), this);
  folderLabel_->setGeometry(82, 12, 200, 16);
  folderLabel_->setTextFormat(Qt::PlainText);
  autoUpdate_ = new QCheckBox(QStringLiteral("下次启动时自动更新"), this);
  autoUpdate_->setGeometry(67, 36, 160, 18);
  // Only the stored value 1 shows as checked; Confirm writes back 0 or 1.
  autoUpdate_->setChecked(app_.settings.autoUpdateFlag == 1);

  auto button = [this](const QString& caption, int x, int y) {
    auto* b = new QPushButton(caption, this);
    b->setGeometry(x, y, 60, 24);
    // With autoDefault off, no button becomes the dialog's default when it gets focus.
    b->setAutoDefault(false);
    return b;
  };
  update_ = button(QStringLiteral("更新"), 117, 60);
  ok_ = button(QStringLiteral("确定"), 67, 95);
  cancel_ = button(QStringLiteral("取消"), 167, 95);
  update_->setEnabled(!checking);
  connect(update_, &QPushButton::clicked, this, [this] { StartCheck(); });
  connect(ok_, &QPushButton::clicked, this, [this] { Confirm(); });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void UpdateWindow::StartCheck() {
  // A check that runs already makes this one do nothing.
  app_.updateCheck.Start(app_.spaceConfig, app_.paths.appPath);
  reject();
}

void UpdateWindow::Confirm() {
  // Kept in memory; the settings store writes it at exit.
  app_.settings.autoUpdateFlag = autoUpdate_->isChecked() ? 1 : 0;
  accept();
}

void RunUpdateWindow(AppContext& app, QWidget* owner, UpdateWindow& window) {
  ToolWindowGuard guard(app, owner);
  // Without an owner the window keeps its default icon.
  if (owner != nullptr) window.setWindowIcon(owner->windowIcon());
  window.exec();
}

void RunUpdateWindow(AppContext& app, QWidget* owner) {
  UpdateWindow window(app);
  RunUpdateWindow(app, owner, window);
}

}  // namespace htonal
