/*
 * Collects an artist, title and seconds in three edits and two GBK paths, and hands them to upload
 * as an UploadForm. Choosing audio passes the current form through ChooseUploadAudio and shows
 * what comes back. Choosing a lyric only records its path. Upload checks the form with
 * PrepareUpload, disables the inputs, starts the strips and runs UploadLyric on a detached thread.
 * Progress and the final message are posted back through PostToWindow. Each post carries a ticket
 * from generation_, and closing or destroying the dialog advances that generation, so a post whose
 * ticket reports cancelled leaves the window alone.
 */
#include "lyricspace/upload_window.h"

#include <thread>

#include "lyricspace/name_edits.h"
#include "lyrics/lyric_reader.h"
#include "ui/dialogs.h"
#include "ui/skin_icons.h"
#include "platform/file_system.h"
#include "ui/balloon_tip.h"
#include "ui/flat_button.h"
#include "ui/qt_text.h"
#include "ui/tool_window.h"
#include "ui/ui_thread.h"

namespace htonal {
namespace {

// The three arrays are indexed like edits_ (0 artist, 1 title, 2 seconds), the order Form and
// ShowForm read and write them.
constexpr std::array<const char*, 3> kCaptions = {"歌手", "曲名", "秒数"};
constexpr std::array<int, 3> kCaptionX = {12, 209, 479};
const std::array<QRect, 3> kEdits = {QRect(42, 68, 147, 16), QRect(239, 68, 219, 16), QRect(509, 68, 35, 16)};

// An empty path is rejected before the file system is asked, and a folder does not count as a
// file.
bool IsExistingFile(const std::string& gbkPath) {
  if (gbkPath.empty()) return false;
  const FileAttributes a = GetFileAttributes(gbkPath);
  return a.exists && !a.isFolder;
}

// Plain text format makes a path show literally, even if it contains characters that would
// otherwise be read as markup.
QLabel* MakePathField(QWidget* parent, const QRect& box) {
  auto* field = new QLabel(parent);
  field->setGeometry(box);
  field->setTextFormat(Qt::PlainText);
  field->setAutoFillBackground(true);
  QPalette pal = field->palette();
  pal.setColor(QPalette::Window, QColor(160, 255, 255));
  pal.setColor(QPalette::WindowText, Qt::blue);
  field->setPalette(pal);
  return field;
}

}  // namespace

// The balloon is made after CreateControls because it is anchored to upload_, which must already
// exist.
UploadWindow::UploadWindow(AppContext& app, EditorHost host) : QDialog(nullptr), app_(app), host_(std::move(host)) {
  setWindowTitle(QStringLiteral("上传歌词"));
  setWindowIcon(AppIcon());
  setFixedSize(557, 180);
  PaintToolWindow(this);
  CentreOnScreen(this);
  CreateControls();
  balloon_ = new BalloonTip(upload_);
}

UploadWindow::~UploadWindow() {
  // Destroyed without being closed: a running upload is cancelled all the same.
  generation_.Advance();
}

// The name and points are read once, at construction, and are not refreshed while the dialog is
// open.
void UploadWindow::CreateControls() {
  const std::array<QString, 2> texts = {Q(Gbk("欢迎：") + app_.account.userName),
                                        Q(Gbk("可用点数：") + std::to_string(app_.account.points))};
  for (int i = 0; i < 2; ++i) {
    labels_[i] = new QLabel(texts[i], this);
    labels_[i]->setGeometry(i == 0 ? 12 : 136, 12, 114, 14);
    labels_[i]->setTextFormat(Qt::PlainText);
  }
  // Turning off auto-default stops Enter in an edit from pressing one of these buttons, which a
  // QDialog would otherwise do.
  auto button = [this](const QString& caption, QRect box) {
    auto* b = new QPushButton(caption, this);
    b->setGeometry(box);
    b->setAutoDefault(false);
    return b;
  };
  chooseAudio_ = button(QStringLiteral("选择音频文件"), {12, 33, 104, 24});
  chooseLyric_ = button(QStringLiteral("选择歌词文件"), {12, 97, 104, 24});
  audioField_ = MakePathField(this, {120, 37, 424, 16});
  lyricField_ = MakePathField(this, {120, 101, 424, 16});
  for (int i = 0; i < 3; ++i) {
    captions_[i] = new QLabel(QString::fromUtf8(kCaptions[i]), this);
    captions_[i]->setGeometry(kCaptionX[i], 69, 30, 14);
    edits_[i] = MakeNameEdit(this, kEdits[i], i == 2);
  }
  // The swap icon is tied to the artist and title edits only.
  swap_ = MakeSwapIcon(this, {191, 68, 20, 16}, edits_[0], edits_[1]);
  listen_ = button(QStringLiteral("试听"), {98, 142, 80, 24});
  upload_ = button(QStringLiteral("上传"), {226, 142, 80, 24});
  cancel_ = button(QStringLiteral("取消"), {354, 142, 80, 24});
  connect(chooseAudio_, &QPushButton::clicked, this, [this] { ChooseAudio(); });
  connect(chooseLyric_, &QPushButton::clicked, this, [this] { ChooseLyric(); });
  connect(listen_, &QPushButton::clicked, this, [this] { Listen(); });
  connect(upload_, &QPushButton::clicked, this, [this] { Upload(); });
  // Reject goes through done(), so cancelling also cancels a running upload.
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  strips_ = std::make_unique<ProgressStrips>(this, QPoint(234, 127));
}

// The paths come from the stored members, not from the path labels, which only display them.
UploadForm UploadWindow::Form() const {
  UploadForm form;
  form.artist = FromQ(edits_[0]->text());
  form.title = FromQ(edits_[1]->text());
  form.seconds = FromQ(edits_[2]->text());
  form.audioPath = audioPath_;
  form.lyricPath = lyricPath_;
  return form;
}

// The lyric path is left alone here; only ChooseLyric sets it.
void UploadWindow::ShowForm(const UploadForm& form) {
  edits_[0]->setText(Q(form.artist));
  edits_[1]->setText(Q(form.title));
  edits_[2]->setText(Q(form.seconds));
  audioPath_ = form.audioPath;
  audioField_->setText(Q(audioPath_));
}

// The form is built from the current edits, so ChooseUploadAudio sees what the user typed. A
// cancelled dialog returns an empty path and changes nothing.
void UploadWindow::ChooseAudio() {
  const std::string path = AskAudioFile();
  if (path.empty()) return;
  UploadForm form = Form();
  ChooseUploadAudio(form, path, app_.settings.fileNameContFlag);
  ShowForm(form);
}

void UploadWindow::ChooseLyric() {
  const std::string path = AskLyricFile();
  if (path.empty()) return;
  lyricPath_ = path;
  lyricField_->setText(Q(lyricPath_));
}

// Both files must exist, or nothing happens.
void UploadWindow::Listen() {
  if (!IsExistingFile(audioPath_) || !IsExistingFile(lyricPath_)) return;
  // The song plays as the editor plays it from the start, with this lyric.
  PlayFromEditor(app_, host_, audioPath_, ReadLyricFile(lyricPath_), std::nullopt);
  const PlayerState& song = app_.player.state;
  // The length is cut to whole seconds, for example 215900 ms becomes "215". This happens only
  // when the player reports the song open and playing.
  if (song.open && song.playState == kStatePlaying) edits_[2]->setText(QString::number(song.lengthMs / 1000));
}

void UploadWindow::Upload() {
  // busy_ is set only after PrepareUpload accepts the form, so a rejected form leaves every
  // control enabled.
  if (busy_) return;
  std::optional<UploadRequest> request = PrepareUpload(Form(), app_.account.userName);
  if (!request) return;
  busy_ = true;
  SetInputEnabled(false);
  strips_->Begin();
  // The ticket ties this run's posts to the current generation; a later Advance marks them
  // cancelled.
  const OperationGeneration::Ticket ticket = generation_.Begin();
  // config and request are init-captured by value, so the worker does not read app_ after it
  // starts. The window is reached only through the QPointer.
  std::thread([self = QPointer<UploadWindow>(this), ticket, config = app_.spaceConfig,
               request = std::move(*request)] {
    // Capturing by reference is sound here because self and ticket live in the thread lambda,
    // which outlives this UploadLyric call.
    const ProgressReport progress = [&self, &ticket](int32_t width) {
      PostToWindow(self, [ticket, width](UploadWindow& w) {
        if (!ticket.Cancelled()) w.strips_->SetWidth(width);
      });
    };
    std::optional<std::string> message = UploadLyric(config, request, ticket, progress);
    if (!message) return;
    PostToWindow(self, [ticket, message = std::move(*message)](UploadWindow& w) {
      if (!ticket.Cancelled()) w.FinishUpload(message);
    });
  }).detach();
}

// Cancel and the path labels are not in this list, so cancel stays usable during an upload.
void UploadWindow::SetInputEnabled(bool enabled) {
  for (QWidget* w : std::initializer_list<QWidget*>{chooseAudio_, chooseLyric_, swap_, listen_, upload_}) {
    w->setEnabled(enabled);
  }
  for (QLineEdit* edit : edits_) edit->setEnabled(enabled);
}

// This clears busy_ and restores the inputs before showing the message in the balloon anchored at
// the upload button.
void UploadWindow::FinishUpload(const std::string& message) {
  busy_ = false;
  SetInputEnabled(true);
  strips_->Hide();
  balloon_->ShowText(Q(message));
}

std::string UploadWindow::AskAudioFile() {
  // Only the first chosen file is taken; an empty selection yields an empty path.
  std::vector<std::string> files = ChooseAudioFilesDialog(this, app_.settings.audioFileInitPath, false);
  return files.empty() ? std::string() : files.front();
}

std::string UploadWindow::AskLyricFile() {
  return PickLyricFile(this, LyricPickPurpose::kImport, app_.settings.lyricFileFindPath);
}

// The balloon is moved along with the dialog while it is visible.
void UploadWindow::moveEvent(QMoveEvent* event) {
  QDialog::moveEvent(event);
  if (balloon_ != nullptr && balloon_->isVisible()) balloon_->Follow();
}

// Every close path (accept, reject, close) ends here. The generation is advanced first, so posts
// already queued see a cancelled ticket.
void UploadWindow::done(int result) {
  generation_.Advance();
  balloon_->hide();
  QDialog::done(result);
}

// The guard lives while exec blocks and ends when the dialog closes. No worker is waited for.
void RunUploadWindow(AppContext& app, QWidget* owner, UploadWindow& window) {
  ToolWindowGuard guard(app, owner);
  window.exec();
}

// The window lives on the stack; its destructor advances the generation once the dialog returns.
void RunUploadWindow(AppContext& app, QWidget* owner, EditorHost host) {
  UploadWindow window(app, std::move(host));
  RunUploadWindow(app, owner, window);
}

}  // namespace htonal
