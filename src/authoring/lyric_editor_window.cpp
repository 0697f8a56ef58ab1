/*
 * Builds the non-modal lyric editor: artist, title and editor fields, the lyric text, the chosen
 * audio path, a current-line label, advance and step lists, and flat buttons placed from a table
 * in ButtonId order. Every button goes through RunAction to a method that reads GBK text from the
 * widgets and leaves playback to the editor actions. lineN_ and lineM_ cache the caret line and
 * the line count and are refreshed on text changes, arrow-key releases and left clicks.
 * lyricEditorOpenFlag stays 1 while a window is open, and OpenLyricEditorWindow checks it to allow
 * a single editor.
 */
#include "authoring/lyric_editor_window.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTextBlock>

#include "authoring/editor_tags.h"
#include "authoring/lyric_save.h"
#include "authoring/text_file.h"
#include "lyrics/lyric_reader.h"
#include "ui/dialogs.h"
#include "ui/skin_icons.h"
#include "platform/gbk_text.h"
#include "ui/qt_text.h"
#include "ui/save_failure.h"
#include "ui/tool_window.h"

namespace htonal {
namespace {

constexpr int kWidth = 668, kHeight = 405;
constexpr int kFieldHeight = 16, kButtonHeight = 24, kListHeight = 20;

struct ButtonPlace {
  const char* caption;
  int x, y, w;
};

// In the order of LyricEditorWindow::ButtonId.
constexpr ButtonPlace kButtons[] = {
    {"选择音频文件", 12, 264, 100}, {"导入歌词", 456, 264, 90},
    {"从当前行播放", 12, 306, 100}, {"从开头播放", 121, 306, 100},
    {"结束播放", 230, 306, 100},     {"设置当前行时间标签", 346, 320, 150},
    {"设置下一行时间标签", 505, 320, 150}, {"当前行提前", 12, 362, 154},
    {"当前行滞后", 176, 362, 154},   {"应用歌词", 346, 362, 93},
    {"保存", 454, 362, 93},          {"取消", 562, 362, 93},
};
// A new button needs a ButtonId and a row here in the same place; the assert catches a count
// mismatch but not a wrong order.
static_assert(std::size(kButtons) == LyricEditorWindow::kButtonCount);

// Magenta text on RGB(190,255,255): the fields and lists.
void PaintEntry(QWidget* w) {
  QPalette pal = w->palette();
  for (QPalette::ColorRole role : {QPalette::Base, QPalette::Button, QPalette::Window}) {
    pal.setColor(role, QColor(190, 255, 255));
  }
  for (QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText}) {
    pal.setColor(role, Qt::magenta);
  }
  w->setPalette(pal);
}

QLabel* MakeLabel(QWidget* parent, const QString& text, QRect box) {
  auto* label = new QLabel(text, parent);
  label->setGeometry(box);
  label->setFont(SongFont(16));
  label->setTextFormat(Qt::PlainText);
  return label;
}

bool IsArrowKey(int key) { return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right; }

}  // namespace

LyricEditorWindow::LyricEditorWindow(AppContext& app, QWidget* owner, EditorHost host)
    : QWidget(owner, Qt::Window), app_(app), host_(std::move(host)) {
  setObjectName(kLyricEditorObjectName);
  // Closing deletes the window, which runs the destructor and clears the open flag.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("编辑歌词"));
  setWindowIcon(AppIcon());
  setFixedSize(kWidth, kHeight);
  PaintToolWindow(this);
  CentreOnScreen(this);
  CreateFields();
  CreateLists();
  CreateButtons();
  app_.lyricEditorOpenFlag = 1;
  // With empty text the label starts as "当前行：1/1".
  UpdateLineLabel();
}

LyricEditorWindow::~LyricEditorWindow() { app_.lyricEditorOpenFlag = 0; }

void LyricEditorWindow::CreateFields() {
  MakeLabel(this, QStringLiteral("歌手"), {12, 13, 30, kFieldHeight});
  MakeLabel(this, QStringLiteral("曲名"), {192, 13, 30, kFieldHeight});
  MakeLabel(this, QStringLiteral("编者"), {512, 13, 30, kFieldHeight});
  auto field = [this](QRect box) {
    auto* edit = new QLineEdit(this);
    edit->setGeometry(box);
    edit->setFrame(false);
    edit->setFont(SongFont(16));
    PaintEntry(edit);
    return edit;
  };
  artist_ = field({42, 12, 140, kFieldHeight});
  title_ = field({222, 12, 280, kFieldHeight});
  editor_ = field({542, 12, 113, kFieldHeight});

  text_ = new QPlainTextEdit(this);
  text_->setGeometry(12, 36, 643, 220);
  text_->setFont(SongFont(16));
  text_->setLineWrapMode(QPlainTextEdit::NoWrap);
  text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  text_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  PaintEntry(text_);
  // Key releases reach the edit but mouse releases reach its viewport, so both are filtered.
  text_->installEventFilter(this);
  text_->viewport()->installEventFilter(this);
  connect(text_, &QPlainTextEdit::textChanged, this, [this] { UpdateLineLabel(); });

  audioPath_ = MakeLabel(this, "", {114, 268, 332, kFieldHeight});
  audioPath_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  lineLabel_ = MakeLabel(this, "", {555, 268, 100, kFieldHeight});
}

void LyricEditorWindow::CreateLists() {
  auto list = [this](QRect box, int items, std::string (*itemText)(int), int preselected) {
    auto* combo = new QComboBox(this);
    combo->setGeometry(box);
    combo->setFont(SongFont(14));
    PaintEntry(combo);
    for (int k = 0; k < items; ++k) combo->addItem(Q(itemText(k)));
    // The defaults select 300 ms of advance and 100 ms of step.
    combo->setCurrentIndex(preselected);
    return combo;
  };
  advance_ = list({450, 296, 101, kListHeight}, kAdvanceItems, AdvanceItemText, kDefaultAdvanceItem);
  step_ = list({137, 338, 72, kListHeight}, kStepItems, StepItemText, kDefaultStepItem);
}

void LyricEditorWindow::CreateButtons() {
  for (int id = 0; id < kButtonCount; ++id) {
    const ButtonPlace& b = kButtons[id];
    // Each button captures its table index, which RunAction casts back to a ButtonId.
    auto* button = new FlatButton(QString::fromUtf8(b.caption), this, [this, id] { RunAction(ButtonId(id)); });
    button->setGeometry(b.x, b.y, b.w, kButtonHeight);
    button->setFont(SongFont(14));
    buttons_[id] = button;
  }
}

// The label

void LyricEditorWindow::UpdateLineLabel() {
  // Lines are QTextDocument blocks; the 0-based block number becomes 1-based.
  lineN_ = text_->textCursor().blockNumber() + 1;
  lineM_ = text_->document()->blockCount();
  ShowLineLabel();
}

void LyricEditorWindow::ShowLineLabel() { lineLabel_->setText(Q(CurrentLineText(lineN_, lineM_))); }

bool LyricEditorWindow::eventFilter(QObject* watched, QEvent* event) {
  // Text edits refresh through textChanged; arrow moves and left clicks refresh here on release,
  // once the caret has moved.
  if (watched == text_ && event->type() == QEvent::KeyRelease &&
      IsArrowKey(static_cast<QKeyEvent*>(event)->key())) {
    UpdateLineLabel();
  }
  if (watched == text_->viewport() && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    UpdateLineLabel();
  }
  return QWidget::eventFilter(watched, event);
}

void LyricEditorWindow::closeEvent(QCloseEvent* event) {
  // Clearing here as well lets a new editor open at once, before the deferred deletion runs the
  // destructor.
  app_.lyricEditorOpenFlag = 0;
  event->accept();
}

// Texts

std::string LyricEditorWindow::LyricTextGbk() const {
  return FromQ(text_->toPlainText().replace(QChar('\n'), QStringLiteral("\r\n")));
}

void LyricEditorWindow::SetLyricTextGbk(std::string_view text) {
  text_->setPlainText(Q(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

std::string LyricEditorWindow::AudioPath() const { return PathFromQ(audioPath_->text()); }

std::string LyricEditorWindow::LineText(int32_t n) const {
  // n is 1-based; a line past the end gives an invalid block, whose text is empty.
  return FromQ(text_->document()->findBlockByNumber(n - 1).text());
}

// Actions

void LyricEditorWindow::RunAction(ButtonId id) {
  switch (id) {
    case kChooseAudio: ChooseAudio(); break;
    case kImport: ImportLyric(); break;
    case kPlayFromLine: PlayFrom(true); break;
    case kPlayFromStart: PlayFrom(false); break;
    // Playback is sent to the end mark rather than stopped.
    case kEndPlay: app_.player.JumpToEndMark(); break;
    case kSetCurrentTag: SetLineTag(false); break;
    case kSetNextTag: SetLineTag(true); break;
    case kLineEarlier: ShiftLineTag(true); break;
    case kLineLater: ShiftLineTag(false); break;
    case kApply: ApplyEditorLyric(app_, host_, LyricTextGbk()); break;
    case kSave: SaveLyric(); break;
    case kCancel: close(); break;
    case kButtonCount: break;
  }
}

std::string LyricEditorWindow::AskAudioFile() {
  std::vector<std::string> files = ChooseAudioFilesDialog(this, app_.settings.audioFileInitPath, false);
  // A cancelled dialog gives "", which the label shows and which IsExistingAudioChoice then
  // rejects.
  return files.empty() ? "" : files.front();
}

std::string LyricEditorWindow::AskLyricFile() {
  return PickLyricFile(this, LyricPickPurpose::kImport, app_.settings.lyricFileFindPath);
}

std::string LyricEditorWindow::AskSaveFolder(std::string_view prompt) {
  return BrowseForFolder(this, parentWidget(), prompt, "");
}

void LyricEditorWindow::ChooseAudio() {
  std::string path = AskAudioFile();
  audioPath_->setText(Q(path));
  // Artist and title are overwritten from the file name on each choice, with the setting deciding
  // which field is the artist.
  SongNames names = NamesFromAudioPath(path, app_.settings.fileNameContFlag);
  artist_->setText(Q(names.artist));
  title_->setText(Q(names.title));
}

void LyricEditorWindow::ImportLyric() {
  std::string path = AskLyricFile();
  if (path.empty()) return;
  // A file that reads as nothing (unreadable, a pipe, empty) leaves the
  // user's text and its undo as they were.
  std::string imported = ImportedLyricText(ReadLyricFile(path));
  if (imported.empty()) return;
  SetLyricTextGbk(imported);
}

void LyricEditorWindow::PlayFrom(bool currentLine) {
  std::string line = LineText(lineN_);
  std::optional<std::string_view> fromLine;
  if (currentLine) fromLine = line;
  PlayFromEditor(app_, host_, AudioPath(), LyricTextGbk(), fromLine);
}

void LyricEditorWindow::SetLineTag(bool nextLine) {
  if (!CanTagWhilePlaying(app_, AudioPath(), LyricTextGbk())) return;
  if (nextLine) {
    // On the last line there is no next line and nothing is tagged; otherwise the line number
    // moves down before writing.
    if (lineM_ <= lineN_) return;
    ++lineN_;
    ShowLineLabel();
  }
  const int32_t position = ReadPlayPosition(app_);
  // Position 65430 ms with the default 300 ms advance writes a tag for 65130 ms, replacing the old
  // tag prefix; the 10 characters selected afterwards are the new tag's length.
  const std::string tag = SetButtonTimeTag(TagTimeAt(position, ItemMs(advance_->currentIndex())));
  ReplaceLineStart(lineN_, TagPrefixChars(LineText(lineN_)), tag, 10);
}

void LyricEditorWindow::ShiftLineTag(bool earlier) {
  if (!CanTagWhilePlaying(app_, AudioPath(), LyricTextGbk())) return;
  const std::string line = LineText(lineN_);
  std::optional<int32_t> tagMs = ReadLineTagTime(line);
  if (!tagMs) return;
  const int32_t t = ShiftedTagTime(*tagMs, ItemMs(step_->currentIndex()), earlier, app_.player.state.lengthMs);
  const int32_t prefix = TagPrefixChars(line);
  // The new tag replaces the old prefix and the same character count is selected, clamped to the
  // line's end in ReplaceLineStart.
  ReplaceLineStart(lineN_, prefix, ShiftButtonTimeTag(t), prefix);
}

void LyricEditorWindow::ReplaceLineStart(int32_t n, int32_t prefixChars, std::string_view gbk,
                                         int32_t selectChars) {
  QTextBlock block = text_->document()->findBlockByNumber(n - 1);
  if (!block.isValid()) return;
  const int s = block.position();
  QTextCursor cursor(text_->document());
  cursor.setPosition(s);
  cursor.setPosition(s + prefixChars, QTextCursor::KeepAnchor);
  // The replacement forms one undo step.
  cursor.beginEditBlock();
  cursor.insertText(Q(gbk));
  cursor.endEditBlock();
  // The block is looked up again because the insert changed its length; the selection end stops
  // before the line break, so it never runs into the next line.
  block = text_->document()->findBlockByNumber(n - 1);
  const int end = std::min(s + selectChars, block.position() + block.length() - 1);
  cursor.setPosition(s);
  cursor.setPosition(end, QTextCursor::KeepAnchor);
  text_->setTextCursor(cursor);
  text_->setFocus();
  UpdateLineLabel();
}

void LyricEditorWindow::SaveLyric() {
  const std::string text = LyricTextGbk();
  const EditorFields fields{FromQ(artist_->text()), FromQ(title_->text()), FromQ(editor_->text())};
  // Nothing is saved without lyric text and a title; artist and editor may be blank.
  if (IsBlankText(text) || IsBlankText(fields.title)) return;
  const std::string fileName = SavedLyricFileName(fields);
  const std::string fileText = SavedLyricText(text, fields);
  // The edit shows the text to be written before the folder is asked for, so it stays changed even
  // when the dialog is cancelled.
  SetLyricTextGbk(fileText);
  const std::string folder = AskSaveFolder(SaveFolderPrompt(fileName));
  if (folder.empty()) return;
  const std::string path = JoinFolder(folder, fileName);
  // A failed write reports and leaves the window open; a successful one says nothing.
  if (!WriteTextFile(path, fileText, false)) ReportSaveFailure(path);
}

void LyricEditorWindow::ReportSaveFailure(const std::string& gbkPath) { ShowSaveFailure(this, gbkPath); }

LyricEditorWindow* OpenLyricEditorWindow(AppContext& app, QWidget* owner, EditorHost host) {
  // While the flag is 1 no window is made and the caller gets nullptr.
  if (app.lyricEditorOpenFlag == 1) return nullptr;
  auto* editor = new LyricEditorWindow(app, owner, std::move(host));
  editor->show();
  return editor;
}

}  // namespace htonal
