// The lyric editor: a modeless tool window over the main window in which a
// user times a lyric while the song plays, nudges tags, plays from a line,
// applies the lyric to the player and saves it. It keeps nothing but its
// controls; the actions' logic lives in editor_tags, editor_actions and
// lyric_save.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

#include <array>
#include <string>
#include <string_view>

#include "shell/app_context.h"
#include "authoring/editor_actions.h"
#include "ui/flat_button.h"

namespace htonal {

class LyricEditorWindow : public QWidget {
  Q_OBJECT
 public:
  enum ButtonId {
    kChooseAudio, kImport, kPlayFromLine, kPlayFromStart, kEndPlay, kSetCurrentTag, kSetNextTag,
    kLineEarlier, kLineLater, kApply, kSave, kCancel, kButtonCount
  };

  // Sets LyricEditorOpenFlag; the owner (the main window) keeps the window.
  LyricEditorWindow(AppContext& app, QWidget* owner, EditorHost host);
  ~LyricEditorWindow() override;

  QLineEdit* ArtistField() const { return artist_; }
  QLineEdit* TitleField() const { return title_; }
  QLineEdit* EditorField() const { return editor_; }
  QPlainTextEdit* LyricText() const { return text_; }
  QLabel* AudioPathLabel() const { return audioPath_; }
  QLabel* CurrentLineLabel() const { return lineLabel_; }
  QComboBox* AdvanceList() const { return advance_; }
  QComboBox* StepList() const { return step_; }
  FlatButton* Button(ButtonId id) const { return buttons_[id]; }

  // The lyric text as GBK, lines CR LF separated, and its replacement.
  std::string LyricTextGbk() const;
  void SetLyricTextGbk(std::string_view text);
  void RunAction(ButtonId id);

 protected:
  // The dialogs; the tests answer them.
  virtual std::string AskAudioFile();
  virtual std::string AskLyricFile();
  virtual std::string AskSaveFolder(std::string_view prompt);
  // A save that wrote nothing: the user is told; the text stays as it is.
  virtual void ReportSaveFailure(const std::string& gbkPath);

  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateFields();
  void CreateLists();
  void CreateButtons();
  void UpdateLineLabel();
  void ShowLineLabel();
  std::string AudioPath() const;

  void ChooseAudio();
  void ImportLyric();
  void PlayFrom(bool currentLine);
  void SetLineTag(bool nextLine);
  void ShiftLineTag(bool earlier);
  void SaveLyric();
  // Replaces the first prefixChars characters of line n (undoable) and
  // selects selectChars characters from the line's start.
  void ReplaceLineStart(int32_t n, int32_t prefixChars, std::string_view gbk, int32_t selectChars);
  std::string LineText(int32_t n) const;

  AppContext& app_;
  EditorHost host_;
  QLineEdit* artist_ = nullptr;
  QLineEdit* title_ = nullptr;
  QLineEdit* editor_ = nullptr;
  QPlainTextEdit* text_ = nullptr;
  QLabel* audioPath_ = nullptr;
  QLabel* lineLabel_ = nullptr;
  QComboBox* advance_ = nullptr;
  QComboBox* step_ = nullptr;
  std::array<FlatButton*, kButtonCount> buttons_{};
  int32_t lineN_ = 1, lineM_ = 1;  // what the current-line label shows
};

// "编辑歌词(&E)...": creates and shows the editor unless one is open
// (LyricEditorOpenFlag); the new window, or nullptr.
LyricEditorWindow* OpenLyricEditorWindow(AppContext& app, QWidget* owner, EditorHost host);

}  // namespace htonal
