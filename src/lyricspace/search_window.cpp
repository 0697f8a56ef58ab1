/*
 * Runs the lyric-space search dialog and sends searches and lyric operations (preview, import,
 * save) to detached worker threads. Each worker holds a ticket from its kind's generation and
 * posts progress, rows and results to the UI thread through a QPointer, and a post is dropped once
 * its ticket is cancelled. EndWork re-enables input only when neither searching_ nor operating_ is
 * set. A fetched save goes on through a folder prompt to a second worker that reports to the owner
 * when there is one, so the points follow a charged save even after the dialog is gone.
 */
#include "lyricspace/search_window.h"

#include <QHeaderView>

#include <cstdlib>
#include <thread>

#include "authoring/lyric_save.h"
#include "authoring/text_window.h"
#include "lyricspace/name_edits.h"
#include "lyricspace/space_lyric_tasks.h"
#include "ui/dialogs.h"
#include "ui/skin_icons.h"
#include "platform/gbk_text.h"
#include "ui/flat_button.h"
#include "ui/qt_text.h"
#include "ui/save_failure.h"
#include "ui/tool_window.h"
#include "ui/ui_thread.h"

namespace htonal {
namespace {

struct Place {
  int x, y, w, h;
};
constexpr std::array<const char*, 3> kBoxTexts = {"歌手", "曲名", "秒数"};
// Each edit starts where its box ends (12+45=57, 224+45=269, 464+45=509), and index i of these
// tables is the same row.
constexpr std::array<Place, 3> kBoxes = {{{12, 13, 45, 14}, {224, 13, 45, 14}, {464, 13, 45, 14}}};
constexpr std::array<Place, 3> kEdits = {{{57, 12, 147, 16}, {269, 12, 174, 16}, {509, 12, 35, 16}}};
constexpr std::array<const char*, 5> kColumns = {"名称", "大小", "下载次数", "好评", "差评"};
// The widths add to 528 pixels, just inside the 532-pixel list, and the last column is not
// stretched.
constexpr std::array<int, 5> kColumnWidths = {252, 60, 96, 60, 60};
constexpr std::array<Place, 3> kModeLabels = {{{12, 31, 114, 14}, {12, 47, 114, 14}, {12, 239, 114, 14}}};
constexpr int kImportShowDelayMs = 100;
// The raw GBK text of a row's first column, for the selected name.
constexpr int kFirstColumnRole = Qt::UserRole;

QRect Rect(const Place& p) { return {p.x, p.y, p.w, p.h}; }

QString PointsText(int32_t points) { return Q(Gbk("可用点数：") + std::to_string(points)); }

}  // namespace

// Example: "A - B - C" gives {"A", "B"}, "Song" gives {"Song", ""}, and a field such as "A*"
// becomes "".
std::array<std::string, 2> NamesOfSongKey(std::string_view songKey) {
  std::array<std::string, 2> names;
  std::size_t from = 0;
  for (std::string& name : names) {
    if (from > songKey.size()) break;
    const std::size_t dash = FindAsciiChar(songKey, '-', from);
    const std::string_view field = songKey.substr(from, dash == kNotFound ? std::string_view::npos : dash - from);
    name = std::string(TrimSpaces(field));
    if (FindAsciiChar(name, '*') != kNotFound) name.clear();
    // Past the last dash, from becomes size()+1 so the next round breaks. A key ending in a dash
    // still has from == size() and yields an empty second field.
    from = dash == kNotFound ? songKey.size() + 1 : dash + 1;
  }
  return names;
}

// The dialog has no Qt parent, and owner_ is held only as a QPointer, so an owner closed meanwhile
// reads as null when a save reports back.
SearchWindow::SearchWindow(AppContext& app, SearchMode mode, QWidget* owner)
    : QDialog(nullptr), app_(app), mode_(mode), owner_(owner) {
  setWindowTitle(mode_ == SearchMode::kDownload ? QStringLiteral("下载歌词") : QStringLiteral("连接Veka歌词"));
  setWindowIcon(AppIcon());
  setFixedSize(556, 268);
  PaintToolWindow(this);
  CentreOnScreen(this);
  CreateControls();
  // Only the download mode gets labels, so labels_ stays all nullptr in import mode and ShowPoints
  // checks for that.
  if (mode_ == SearchMode::kDownload) CreateModeLabels();
  FillInitialTexts();
  importTimer_.setSingleShot(true);
  importTimer_.setInterval(kImportShowDelayMs);
  connect(&importTimer_, &QTimer::timeout, this, [this] { ImportShown(); });
}

SearchWindow::~SearchWindow() {
  // Destroyed without being closed: running workers are cancelled all the same.
  searchGeneration_.Advance();
  lyricGeneration_.Advance();
}

void SearchWindow::CreateControls() {
  for (int i = 0; i < 3; ++i) {
    boxes_[i] = new QCheckBox(QString::fromUtf8(kBoxTexts[i]), this);
    boxes_[i]->setGeometry(Rect(kBoxes[i]));
    boxes_[i]->setChecked(i < 2);
    edits_[i] = MakeNameEdit(this, Rect(kEdits[i]), i == 2);
  }
  swap_ = MakeSwapIcon(this, {206, 12, 20, 16}, edits_[0], edits_[1]);

  auto button = [this](const QString& caption, QRect box) {
    auto* b = new QPushButton(caption, this);
    b->setGeometry(box);
    b->setAutoDefault(false);
    return b;
  };
  search_ = button(QStringLiteral("搜索Veka歌词"), {218, 34, 120, 24});
  action_ = button(mode_ == SearchMode::kDownload ? QStringLiteral("下载") : QStringLiteral("导入"),
                   {182, 234, 60, 24});
  cancel_ = button(QStringLiteral("取消"), {314, 234, 60, 24});
  connect(search_, &QPushButton::clicked, this, [this] { PressSearch(); });
  connect(action_, &QPushButton::clicked, this, [this] { PressAction(); });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

  list_ = new QTreeWidget(this);
  list_->setGeometry(12, 64, 532, 159);
  list_->setRootIsDecorated(false);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setAllColumnsShowFocus(true);
  list_->setUniformRowHeights(true);
  list_->setColumnCount(static_cast<int>(kColumns.size()));
  QStringList headers;
  for (const char* c : kColumns) headers << QString::fromUtf8(c);
  list_->setHeaderLabels(headers);
  list_->header()->setStretchLastSection(false);
  for (int i = 0; i < static_cast<int>(kColumnWidths.size()); ++i) list_->setColumnWidth(i, kColumnWidths[i]);
  connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] { SelectionChanged(); });
  connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { Preview(); });

  strips_ = std::make_unique<ProgressStrips>(this, QPoint(246, 226));
}

void SearchWindow::CreateModeLabels() {
  const std::array<QString, 3> texts = {Q(Gbk("欢迎：") + app_.account.userName), PointsText(app_.account.points),
                                        QStringLiteral("下载一次扣1点")};
  for (int i = 0; i < 3; ++i) {
    labels_[i] = new QLabel(texts[i], this);
    labels_[i]->setGeometry(Rect(kModeLabels[i]));
    labels_[i]->setTextFormat(Qt::PlainText);
  }
}

void SearchWindow::FillInitialTexts() {
  if (mode_ != SearchMode::kImport) return;
  const std::array<std::string, 2> names = NamesOfSongKey(app_.player.state.songKey);
  edits_[0]->setText(Q(names[0]));
  edits_[1]->setText(Q(names[1]));
  // Seconds are the absolute length truncated, e.g. lengthMs 185600 or -185600 both give 185.
  edits_[2]->setText(QString::number(std::abs(app_.player.state.lengthMs) / 1000));
}

void SearchWindow::SelectionChanged() {
  const QList<QTreeWidgetItem*> rows = list_->selectedItems();
  // The name comes from the raw bytes AddRow stored under kFirstColumnRole, not from the converted
  // text shown.
  selectedName_ = rows.isEmpty()
                      ? std::string()
                      : SelectedNameOfColumn(rows.front()->data(0, kFirstColumnRole).toByteArray().toStdString());
}

void SearchWindow::ShowPoints() {
  if (labels_[1] != nullptr) labels_[1]->setText(PointsText(app_.account.points));
}

void SearchWindow::SetInputEnabled(bool enabled) {
  for (int i = 0; i < 3; ++i) {
    boxes_[i]->setEnabled(enabled);
    edits_[i]->setEnabled(enabled);
  }
  swap_->setEnabled(enabled);
  search_->setEnabled(enabled);
  action_->setEnabled(enabled);
  list_->setEnabled(enabled);
}

void SearchWindow::BeginWork() {
  SetInputEnabled(false);
  strips_->Begin();
}

void SearchWindow::EndWork() {
  if (Busy()) return;  // the other kind still runs
  SetInputEnabled(true);
  strips_->Hide();
}

// ---- Search ----------------------------------------------------------------

void SearchWindow::PressSearch() {
  // The list and the selection are cleared even when no connection lets the search start.
  list_->clear();
  selectedName_.clear();
  if (ConnectionKind(app_.spaceConfig) == 0) return;
  searchGeneration_.Advance();  // an older search stops at its next step
  SearchForm form;
  form.artistChecked = boxes_[0]->isChecked();
  form.titleChecked = boxes_[1]->isChecked();
  form.secondsChecked = boxes_[2]->isChecked();
  form.artist = FromQ(edits_[0]->text());
  form.title = FromQ(edits_[1]->text());
  form.seconds = FromQ(edits_[2]->text());
  const SearchPattern pattern = MakeSearchPattern(form);
  if (form.artistChecked) edits_[0]->setText(Q(pattern.artistEdit));
  if (form.titleChecked) edits_[1]->setText(Q(pattern.titleEdit));
  // The advance above already drops any older search's finish, so searching_ must be cleared here
  // or Busy() would stay true.
  if (pattern.pattern.empty()) {
    searching_ = false;
    EndWork();
    return;
  }
  searching_ = true;
  BeginWork();
  // Taken after the advance, so only this search's posts pass the check.
  const OperationGeneration::Ticket ticket = searchGeneration_.Begin();
  // The worker copies the config and pattern and reaches the dialog only through the QPointer,
  // since the dialog may be gone before it posts.
  std::thread([self = QPointer<SearchWindow>(this), ticket, config = app_.spaceConfig, pattern = pattern.pattern] {
    // self and ticket are taken by reference. Both live in the thread's closure until SearchLyrics
    // returns, and each posted closure copies what it needs.
    const ProgressReport progress = [&self, &ticket](int32_t width) {
      PostToWindow(self, [ticket, width](SearchWindow& w) {
        if (!ticket.Cancelled()) w.strips_->SetWidth(width);
      });
    };
    const SearchRowReport onRow = [&self, &ticket](int index, const SearchRow& row) {
      PostToWindow(self, [ticket, index, row](SearchWindow& w) {
        if (!ticket.Cancelled()) w.AddRow(index, row);
      });
    };
    // A false return posts nothing more, so FinishSearch is not reached.
    if (!SearchLyrics(config, pattern, ticket, progress, onRow)) return;
    PostToWindow(self, [ticket](SearchWindow& w) {
      if (!ticket.Cancelled()) w.FinishSearch();
    });
  }).detach();
}

void SearchWindow::AddRow(int index, const SearchRow& row) {
  const std::array<std::string, 5> columns = SearchRowColumns(index, row);
  auto* item = new QTreeWidgetItem(list_);
  for (int i = 0; i < static_cast<int>(columns.size()); ++i) item->setText(i, Q(columns[i]));
  // The first column's raw bytes are kept for SelectionChanged. The item is owned by list_ and
  // goes with list_->clear().
  item->setData(0, kFirstColumnRole, QByteArray::fromStdString(columns[0]));
}

void SearchWindow::FinishSearch() {
  searching_ = false;
  EndWork();
}

// ---- Lyric operations --------------------------------------------------------

void SearchWindow::PressAction() {
  const int16_t connection = ConnectionKind(app_.spaceConfig);
  if (mode_ == SearchMode::kDownload) {
    // Download acts only when SaveButtonActs accepts the connection kind and the points, while
    // import needs just a connection.
    if (SaveButtonActs(connection, app_.account.points)) RunLyricOp(LyricOp::kSave);
  } else if (connection != 0) {
    RunLyricOp(LyricOp::kImport);
  }
}

void SearchWindow::Preview() { RunLyricOp(LyricOp::kPreview); }

void SearchWindow::RunLyricOp(LyricOp op) {
  if (!LyricOpApplies(selectedName_)) return;
  lyricGeneration_.Advance();  // an older operation stops at its next step
  operating_ = true;
  // Recorded so ShowImport can tell whether the song open at the start is still the open one.
  importSongCounter_ = app_.player.state.openCounter;
  BeginWork();
  const OperationGeneration::Ticket ticket = lyricGeneration_.Begin();
  std::thread([self = QPointer<SearchWindow>(this), ticket, config = app_.spaceConfig, op, name = selectedName_] {
    const ProgressReport progress = [&self, &ticket](int32_t width) {
      PostToWindow(self, [ticket, width](SearchWindow& w) {
        if (!ticket.Cancelled()) w.strips_->SetWidth(width);
      });
    };
    // Qualified because the member RunLyricOp would otherwise hide the free function of the same
    // name.
    std::optional<LyricOpResult> result = htonal::RunLyricOp(config, op, name, ticket, progress);
    if (!result) return;
    PostToWindow(self, [ticket, result = std::move(*result)](SearchWindow& w) {
      if (!ticket.Cancelled()) w.FinishLyricOp(ticket, result);
    });
  }).detach();
}

void SearchWindow::FinishLyricOp(const OperationGeneration::Ticket& ticket, const LyricOpResult& result) {
  // A fetched save keeps operating_ set and input disabled through the folder prompt and the save
  // worker.
  if (result.done && result.op == LyricOp::kSave) {
    StartSave(ticket, result);
    return;
  }
  operating_ = false;
  EndWork();
  if (!result.done) return;
  if (result.op == LyricOp::kPreview) ShowTextWindow(this, PreviewTitle(), result.text);
  if (result.op == LyricOp::kImport) ShowImport(result);
}

void SearchWindow::ShowImport(const LyricOpResult& result) {
  // The lyric was fetched for the song that played when the import began.
  const PlayerState& song = app_.player.state;
  // If the song was closed or another opened since, the lyric is dropped and the dialog stays
  // open.
  if (!song.open || song.openCounter != importSongCounter_) return;
  if (!MakeSpaceLyricCurrent(app_, result.text)) return;
  // Kept for a later LyricRating::Rate, which takes and empties it.
  app_.pendingRatingName = result.name;
  importTimer_.start();
}

void SearchWindow::ImportShown() {
  // Stopped first so that done(), seeing the timer inactive, does not open the lyric window a
  // second time.
  importTimer_.stop();
  app_.OpenLyricWindow();
  accept();
}

void SearchWindow::StartSave(const OperationGeneration::Ticket& ticket, const LyricOpResult& fetched) {
  // The window can be closed while this prompt is open, which advances the generation and returns
  // here without touching operating_.
  const std::string folder = AskSaveFolder(SaveFolderPrompt(fetched.localName));
  if (ticket.Cancelled()) return;
  // An empty folder means none was chosen, so the operation ends with no save.
  if (folder.empty()) {
    operating_ = false;
    EndWork();
    return;
  }
  // A charged save reports back even when the window has gone meanwhile:
  // the session's points must follow the server's.
  QPointer<QWidget> keeper = owner_ ? owner_.data() : static_cast<QWidget*>(this);
  // app is taken as a pointer and the user name as it is now, so the points change applies only to
  // the account that asked.
  std::thread([keeper, self = QPointer<SearchWindow>(this), app = &app_, ticket, config = app_.spaceConfig,
               fetched, folder, user = app_.account.userName] {
    const ProgressReport progress = [&self, &ticket](int32_t width) {
      PostToWindow(self, [ticket, width](SearchWindow& w) {
        if (!ticket.Cancelled()) w.strips_->SetWidth(width);
      });
    };
    std::optional<SaveOutcome> outcome = SaveLyric(config, fetched, folder, user, ticket, progress);
    if (!outcome) return;
    PostToWindow(keeper, [self, app, ticket, user, outcome = std::move(*outcome)](QWidget& keeperWidget) {
      AccountSession& account = app->account;
      // Example: after a logout or a switch to another account, a charged save leaves the points
      // unchanged, as does a count already at 0.
      if (outcome.charged && account.loggedIn != 0 && account.userName == user && account.points > 0) {
        --account.points;
      }
      // With the dialog gone or its work cancelled, only a write failure is still reported, over
      // the keeper.
      if (self && !ticket.Cancelled()) {
        self->FinishSave(outcome);
      } else if (outcome.result == SaveResult::kWriteFailed) {
        ShowSaveFailure(&keeperWidget, outcome.path);
      }
    });
  }).detach();
}

void SearchWindow::FinishSave(const SaveOutcome& outcome) {
  operating_ = false;
  EndWork();
  ShowPoints();
  if (outcome.result == SaveResult::kWriteFailed) ReportSaveFailure(outcome.path);
}

std::string SearchWindow::AskSaveFolder(std::string_view prompt) { return BrowseForFolder(this, nullptr, prompt, ""); }

void SearchWindow::ReportSaveFailure(const std::string& gbkPath) { ShowSaveFailure(this, gbkPath); }

// Every way of closing (accept, reject or close) passes here, so both kinds of workers are
// cancelled and their later posts dropped.
void SearchWindow::done(int result) {
  searchGeneration_.Advance();
  lyricGeneration_.Advance();
  // An imported lyric waiting for its window gets it now.
  if (importTimer_.isActive()) {
    importTimer_.stop();
    app_.OpenLyricWindow();
  }
  QDialog::done(result);
}

void RunSearchWindow(AppContext& app, QWidget* owner, SearchWindow& window) {
  ToolWindowGuard guard(app, owner);
  window.exec();
}

void RunSearchWindow(AppContext& app, QWidget* owner, SearchMode mode) {
  SearchWindow window(app, mode, owner);
  RunSearchWindow(app, owner, window);
}

}  // namespace htonal
