// The upload window "上传歌词": a logged-in user names a song (artist, title,
// seconds), chooses its audio file and a lyric file, may try the lyric
// against the song in the player ("试听"), and offers the lyric to the lyric
// space ("上传"). The upload runs on a worker thread; its message shows in a
// balloon at "上传". The rules live in lyric_upload.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <array>
#include <memory>
#include <string>

#include "shell/app_context.h"
#include "authoring/editor_actions.h"
#include "lyricspace/lyric_upload.h"
#include "lyricspace/operation.h"
#include "ui/progress_strips.h"

namespace htonal {

class BalloonTip;
class FlatButton;

class UploadWindow : public QDialog {
  Q_OBJECT
 public:
  // The host's indicators follow what "试听" does to the player.
  UploadWindow(AppContext& app, EditorHost host);
  ~UploadWindow() override;

  // 0: "欢迎：", 1: "可用点数：".
  QLabel* InfoLabel(int i) const { return labels_[i]; }
  QPushButton* ChooseAudioButton() const { return chooseAudio_; }
  QPushButton* ChooseLyricButton() const { return chooseLyric_; }
  QLabel* AudioPathField() const { return audioField_; }
  QLabel* LyricPathField() const { return lyricField_; }
  // Row i (0 artist, 1 title, 2 seconds): its caption and its edit.
  QLabel* Caption(int i) const { return captions_[i]; }
  QLineEdit* Edit(int i) const { return edits_[i]; }
  FlatButton* SwapIcon() const { return swap_; }
  QPushButton* ListenButton() const { return listen_; }
  QPushButton* UploadButton() const { return upload_; }
  QPushButton* CancelButton() const { return cancel_; }
  QLabel* Strip(int i) const { return strips_->Strip(i); }
  BalloonTip* Balloon() const { return balloon_; }
  bool Busy() const { return busy_; }

  void ChooseAudio();
  void ChooseLyric();
  void Listen();
  void Upload();

 protected:
  // The dialogs; the tests answer them ("" when cancelled).
  virtual std::string AskAudioFile();
  virtual std::string AskLyricFile();

  void done(int result) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  void CreateControls();
  UploadForm Form() const;
  void ShowForm(const UploadForm& form);
  void SetInputEnabled(bool enabled);
  void FinishUpload(const std::string& message);

  AppContext& app_;
  EditorHost host_;
  OperationGeneration generation_;
  bool busy_ = false;
  std::string audioPath_, lyricPath_;  // GBK, as chosen

  std::array<QLabel*, 2> labels_{};
  QPushButton* chooseAudio_ = nullptr;
  QPushButton* chooseLyric_ = nullptr;
  QLabel* audioField_ = nullptr;
  QLabel* lyricField_ = nullptr;
  std::array<QLabel*, 3> captions_{};
  std::array<QLineEdit*, 3> edits_{};
  FlatButton* swap_ = nullptr;
  QPushButton* listen_ = nullptr;
  QPushButton* upload_ = nullptr;
  QPushButton* cancel_ = nullptr;
  std::unique_ptr<ProgressStrips> strips_;
  BalloonTip* balloon_ = nullptr;
};

// "上传歌词(&U)...": runs the window while the owner and the open lyric editor
// are disabled; returns when it closes (never waiting for a worker).
void RunUploadWindow(AppContext& app, QWidget* owner, EditorHost host);
// The same with a window made by the caller.
void RunUploadWindow(AppContext& app, QWidget* owner, UploadWindow& window);

}  // namespace htonal
