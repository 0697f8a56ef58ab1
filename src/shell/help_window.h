// The help window "帮助": an introduction (or the help picture over it) and
// four tabs with the program's functions, shortcuts, lyric conventions and
// version. Modal over the main window; nothing in it can be edited; the
// release of Esc closes it.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <array>
#include <string>

#include "shell/app_context.h"
#include "shell/help_texts.h"

namespace htonal {

class HelpWindow : public QDialog {
  Q_OBJECT
 public:
  // Opens at tab 1; the picture is looked for in the temporary folder once, now.
  explicit HelpWindow(const AppContext& app);

  int CurrentTab() const { return currentTab_; }
  // A click on the caption of tab 1..4: that tab's text, the captions recoloured.
  void ChooseTab(int tab);

  QPlainTextEdit* IntroBox() const { return intro_; }
  // The help picture over the introduction; nullptr when there is none.
  QLabel* Picture() const { return picture_; }
  QLabel* TabCaption(int tab) const { return captions_[tab - 1]; }
  QLabel* TabStrip(int tab) const { return strips_[tab - 1]; }
  QPlainTextEdit* ContentBox() const { return content_; }
  QPushButton* FocusHolder() const { return focusHolder_; }
  // The boxes' texts as GBK with CR LF between lines.
  std::string IntroTextGbk() const;
  std::string ContentTextGbk() const;

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  QPlainTextEdit* TextBox(QRect box, const std::string& gbk, Qt::ScrollBarPolicy scrolling);
  void ShowPictureIfThere(const std::string& tempPath);
  void ColourCaptions();

  int currentTab_ = 1;
  QPlainTextEdit* intro_ = nullptr;
  QLabel* picture_ = nullptr;
  std::array<QLabel*, kHelpTabCount> captions_{};
  std::array<QLabel*, kHelpTabCount> strips_{};
  QPlainTextEdit* content_ = nullptr;
  QPushButton* focusHolder_ = nullptr;
};

// "帮助(&H)": runs the window while the owner and the open lyric editor are
// disabled; returns when it closes.
void RunHelpWindow(AppContext& app, QWidget* owner);
// The same with a window made by the caller.
void RunHelpWindow(AppContext& app, QWidget* owner, HelpWindow& window);

}  // namespace htonal
