/*
 * Non-native Qt dialogs for audio files, lyric files and folders. Each converts the program's GBK
 * paths to disk paths on the way in and back on the way out. Each disables its owner windows
 * through a scoped guard that re-enables them when the function returns. Audio choices also pass
 * through TakeChosenAudioFiles, which limits and checks them and gives the next start folder.
 */
#include "ui/dialogs.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>

#include "ui/file_choice.h"
#include "platform/file_system.h"
#include "ui/qt_text.h"

namespace htonal {
namespace {

// Qt compares filter patterns by case on Linux: both spellings are listed.
QString Patterns(const QStringList& extensions) {
  QStringList out;
  // E.g. {"mp3"} gives "*.MP3 *.mp3".
  for (const QString& e : extensions) out << "*." + e.toUpper() << "*." + e.toLower();
  return out.join(' ');
}

// Holds QPointers, so a window deleted while the dialog runs is skipped on re-enabling; both
// windows are enabled afterwards whatever their earlier state.
class DisabledWhileOpen {
 public:
  DisabledWhileOpen(QWidget* owner, QWidget* extra) : owner_(owner), extra_(extra) {
    for (QWidget* w : {owner_.data(), extra_.data()}) {
      if (w) w->setEnabled(false);
    }
  }
  ~DisabledWhileOpen() {
    for (QWidget* w : {owner_.data(), extra_.data()}) {
      if (w) w->setEnabled(true);
    }
  }

 private:
  QPointer<QWidget> owner_, extra_;
};

QString DiskFolder(std::string_view gbkFolder) { return QString::fromStdString(DiskPath(gbkFolder)); }
std::string GbkPath(const QString& diskPath) { return ProgramPath(diskPath.toStdString()); }

}  // namespace

QStringList AudioFilters() {
  return {"MID 文件 (" + Patterns({"mid"}) + ")", "MP3 文件 (" + Patterns({"mp3"}) + ")",
          "WAV 文件 (" + Patterns({"wav"}) + ")", "WMA 文件 (" + Patterns({"wma"}) + ")",
          "音频文件 (" + Patterns({"mp3", "wav", "mid", "wma"}) + ")"};
}

std::vector<std::string> ChooseAudioFilesDialog(QWidget* owner, std::string& audioFileInitPath, bool multi) {
  DisabledWhileOpen guard(owner, nullptr);
  // No Qt parent; the owner is disabled by the guard instead.
  QFileDialog dialog(nullptr, QStringLiteral("选择音频文件"), DiskFolder(audioFileInitPath));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::ReadOnly, false);
  dialog.setNameFilters(AudioFilters());
  // The last filter, the combined audio one, is preselected.
  dialog.selectNameFilter(AudioFilters().back());
  dialog.setFileMode(multi ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  if (dialog.exec() != QDialog::Accepted) return {};
  std::vector<std::string> names;
  // Only the file names are kept; the folder is taken once from directory(), so every selection is
  // joined to that folder.
  for (const QString& file : dialog.selectedFiles()) names.push_back(GbkPath(QFileInfo(file).fileName()));
  AudioChoice choice = TakeChosenAudioFiles(GbkPath(dialog.directory().absolutePath()), names);
  // The start folder moves only when at least one file was taken.
  if (!choice.paths.empty()) audioFileInitPath = choice.folder;
  return choice.paths;
}

std::string PickLyricFile(QWidget* owner, LyricPickPurpose purpose, std::string_view lyricFileFindPath) {
  DisabledWhileOpen guard(owner, nullptr);
  QString title = purpose == LyricPickPurpose::kAssociate ? QStringLiteral("关联歌词文件") : QStringLiteral("导入歌词");
  QFileDialog dialog(nullptr, title, DiskFolder(lyricFileFindPath));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setNameFilter("歌词文件(" + Patterns({"lrc"}) + ")");
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setLabelText(QFileDialog::Accept, QStringLiteral("确定(&D)"));
  // A cancel or an empty selection gives "".
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return "";
  return GbkPath(dialog.selectedFiles().front());
}

std::string BrowseForFolder(QWidget* owner, QWidget* extra, std::string_view prompt, std::string_view initialFolder) {
  DisabledWhileOpen guard(owner, extra);
  QFileDialog dialog(nullptr, Q(prompt));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  // An empty initial folder leaves Qt's default directory.
  if (!initialFolder.empty()) {
    dialog.setDirectory(DiskFolder(initialFolder));
    dialog.selectFile(DiskFolder(initialFolder));
  }
  // The status line under the view: the path of the selected folder.
  auto* status = new QLabel(DiskFolder(initialFolder), &dialog);
  status->setObjectName(QStringLiteral("statusLine"));
  // Appended as a new full-width row below the dialog's existing grid rows.
  if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
    grid->addWidget(status, grid->rowCount(), 0, 1, grid->columnCount());
  }
  // currentChanged passes the disk path of the highlighted entry.
  QObject::connect(&dialog, &QFileDialog::currentChanged, status, &QLabel::setText);
  // A cancel hands back the initial folder unchanged.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::string(initialFolder);
  return GbkPath(dialog.selectedFiles().front());
}

}  // namespace htonal
