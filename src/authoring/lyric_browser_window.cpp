/*
 * Builds the modal browse dialog. It shows the lyric document written as LRC text in a
 * blue-on-cyan editor, a path label seeded from the player's lyric path, and choose, save and
 * cancel buttons. Text changes between Qt's "\n" lines and GBK CR LF text on the way in and out,
 * so a saved file keeps CR LF breaks. Choose and Save check the browse rules against the label as
 * it reads at that moment. A successful save closes the dialog with accept; a failed one reports
 * and stays open.
 */
#include "authoring/lyric_browser_window.h"

#include <QEvent>

#include "authoring/browse_rules.h"
#include "authoring/text_file.h"
#include "lyrics/lrc_writer.h"
#include "ui/dialogs.h"
#include "ui/skin_icons.h"
#include "platform/codepage.h"
#include "ui/qt_text.h"
#include "ui/save_failure.h"
#include "ui/tool_window.h"

namespace htonal {
namespace {

void PaintBlueOn(QWidget* w, QColor background) {
  QPalette pal = w->palette();
  pal.setColor(QPalette::Base, background);
  pal.setColor(QPalette::Window, background);
  pal.setColor(QPalette::Text, Qt::blue);
  pal.setColor(QPalette::WindowText, Qt::blue);
  w->setPalette(pal);
  w->setAutoFillBackground(true);
}

}  // namespace

LyricBrowserWindow::LyricBrowserWindow(AppContext& app) : QDialog(nullptr) {
  setWindowTitle(QStringLiteral("浏览歌词内容"));
  setWindowIcon(AppIcon());
  setFixedSize(424, 238);
  PaintToolWindow(this);
  CentreOnScreen(this);

  text_ = new QPlainTextEdit(this);
  text_->setGeometry(12, 12, 400, 150);
  text_->setLineWrapMode(QPlainTextEdit::NoWrap);
  text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  text_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  PaintBlueOn(text_, QColor(190, 255, 255));
  text_->setPlainText(Q(WriteLrcText(app.lyrics.document)).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  // Mouse events arrive at the viewport, not at the edit itself, so the filter must sit there for
  // the double click to be seen.
  text_->viewport()->installEventFilter(this);

  pathLabel_ = new QLabel(Q(InitialBrowseLabel(app.player.state.lyricPath)), this);
  pathLabel_->setGeometry(100, 178, 312, 14);
  pathLabel_->setTextFormat(Qt::PlainText);
  PaintBlueOn(pathLabel_, QColor(160, 255, 255));

  auto button = [this](const QString& caption, QRect box) {
    auto* b = new QPushButton(caption, this);
    b->setGeometry(box);
    // With autoDefault off no button becomes the dialog's default, so Enter does not press one.
    b->setAutoDefault(false);
    return b;
  };
  choose_ = button(QStringLiteral("选择路径"), {12, 173, 80, 24});
  save_ = button(QStringLiteral("保存"), {122, 205, 60, 24});
  cancel_ = button(QStringLiteral("取消"), {242, 205, 60, 24});
  connect(choose_, &QPushButton::clicked, this, [this] { ChooseFolder(); });
  connect(save_, &QPushButton::clicked, this, [this] { Save(); });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

std::string LyricBrowserWindow::LyricTextGbk() const {
  return FromQ(text_->toPlainText().replace(QChar('\n'), QStringLiteral("\r\n")));
}

std::string LyricBrowserWindow::Label() const { return PathFromQ(pathLabel_->text()); }

std::string LyricBrowserWindow::AskFolder(std::string_view initialFolder) {
  return BrowseForFolder(this, nullptr, Utf8ToGbk("选择歌词文件保存路径..."), initialFolder);
}

bool LyricBrowserWindow::eventFilter(QObject* watched, QEvent* event) {
  // A double click in the text selects all of it and is consumed, so the edit's own word selection
  // does not follow.
  if (watched == text_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
    text_->selectAll();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void LyricBrowserWindow::ChooseFolder() {
  const std::string label = Label();
  if (!CanChooseBrowseFolder(label)) return;
  // Only the folder part changes; the file name after the last "/" is kept.
  pathLabel_->setText(Q(BrowseLabelInFolder(label, AskFolder(BrowseLabelFolder(label)))));
}

void LyricBrowserWindow::Save() {
  const std::string label = Label();
  if (!CanSaveBrowseLabel(label)) return;
  if (!WriteTextFile(label, BrowseSavedText(LyricTextGbk()), false)) {
    ReportSaveFailure(label);
    return;
  }
  accept();
}

void LyricBrowserWindow::ReportSaveFailure(const std::string& gbkPath) { ShowSaveFailure(this, gbkPath); }

void RunLyricBrowser(AppContext& app, QWidget* owner, LyricBrowserWindow& window) {
  // The guard lives across the whole exec, so the owner stays disabled until the dialog closes.
  ToolWindowGuard guard(app, owner);
  window.exec();
}

void RunLyricBrowser(AppContext& app, QWidget* owner) {
  LyricBrowserWindow window(app);
  RunLyricBrowser(app, owner, window);
}

}  // namespace htonal
