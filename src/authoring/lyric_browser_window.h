// The browse window "浏览歌词内容": the loaded lyric as the program's
// normalised LRC text, corrected by hand and saved into a chosen folder.
// Modal over the main window; the program's lyric does not change.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <string>
#include <string_view>

#include "shell/app_context.h"

namespace htonal {

class LyricBrowserWindow : public QDialog {
  Q_OBJECT
 public:
  explicit LyricBrowserWindow(AppContext& app);

  QPlainTextEdit* LyricText() const { return text_; }
  QLabel* PathLabel() const { return pathLabel_; }
  QPushButton* ChooseButton() const { return choose_; }
  QPushButton* SaveButton() const { return save_; }
  QPushButton* CancelButton() const { return cancel_; }

  // The lyric text as GBK, lines CR LF separated.
  std::string LyricTextGbk() const;
  std::string Label() const;

 protected:
  // The folder dialog; the tests answer it.
  virtual std::string AskFolder(std::string_view initialFolder);
  // A save that wrote nothing: the user is told and the window stays open.
  virtual void ReportSaveFailure(const std::string& gbkPath);
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ChooseFolder();
  void Save();

  QPlainTextEdit* text_ = nullptr;
  QLabel* pathLabel_ = nullptr;
  QPushButton* choose_ = nullptr;
  QPushButton* save_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

// "浏览歌词内容(&S)...": runs the window while the owner and the open lyric
// editor are disabled; returns when it closes.
void RunLyricBrowser(AppContext& app, QWidget* owner);
// The same with a window made by the caller (the tests' answering one).
void RunLyricBrowser(AppContext& app, QWidget* owner, LyricBrowserWindow& window);

}  // namespace htonal
