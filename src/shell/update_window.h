// The update window "更新": the folder the new version goes to, the switch
// for a check at the next start, and the button that starts a check now.
// Modal over the main window; the check itself runs on a worker thread of
// its own (update_check) and reports nothing.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include "shell/app_context.h"

namespace htonal {

class UpdateWindow : public QDialog {
  Q_OBJECT
 public:
  // "更新", with "中..." and the update button disabled when a check runs
  // as the window opens.
  explicit UpdateWindow(AppContext& app);

  QLabel* FolderCaption() const { return folderCaption_; }
  QLabel* FolderLabel() const { return folderLabel_; }
  QCheckBox* AutoUpdateBox() const { return autoUpdate_; }
  QPushButton* UpdateButton() const { return update_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }

 private:
  void StartCheck();
  void Confirm();

  AppContext& app_;
  QLabel* folderCaption_ = nullptr;
  QLabel* folderLabel_ = nullptr;
  QCheckBox* autoUpdate_ = nullptr;
  QPushButton* update_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

// "更新(&G)": runs the window while the owner and the open lyric editor are
// disabled; returns when it closes.
void RunUpdateWindow(AppContext& app, QWidget* owner);
// The same with a window made by the caller.
void RunUpdateWindow(AppContext& app, QWidget* owner, UpdateWindow& window);

}  // namespace htonal
