// The search window of the lyric space's published lyrics, in two modes:
// "连接Veka歌词" (mode 0) imports a lyric into the playing song, "下载歌词"
// (mode 1) saves one as a file for a point. Both search by artist, title and
// length and preview a lyric on a double click. Searches and lyric operations
// run on worker threads, each kind with its own generation, so a newer one
// or closing the window cancels the older; the rules live in lyric_search.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "shell/app_context.h"
#include "lyricspace/lyric_search.h"
#include "lyricspace/operation.h"
#include "ui/progress_strips.h"

namespace htonal {

class FlatButton;

enum class SearchMode : int16_t { kImport = 0, kDownload = 1 };

class SearchWindow : public QDialog {
  Q_OBJECT
 public:
  // The owner (the main window) hears of a charged save when the window is
  // gone by then; nullptr for none.
  SearchWindow(AppContext& app, SearchMode mode, QWidget* owner = nullptr);
  ~SearchWindow() override;

  SearchMode Mode() const { return mode_; }
  // Row i (0 artist, 1 title, 2 seconds): its box and its edit.
  QCheckBox* Box(int i) const { return boxes_[i]; }
  QLineEdit* Edit(int i) const { return edits_[i]; }
  FlatButton* SwapIcon() const { return swap_; }
  QPushButton* SearchButton() const { return search_; }
  QPushButton* ActionButton() const { return action_; }  // "下载" or "导入"
  QPushButton* CancelButton() const { return cancel_; }
  QTreeWidget* List() const { return list_; }
  // Mode 1: "欢迎：", "可用点数：", "下载一次扣1点"; nullptr in mode 0.
  QLabel* InfoLabel(int i) const { return labels_[i]; }
  QLabel* Strip(int i) const { return strips_->Strip(i); }
  // The selected row's server file name ("" when none).
  const std::string& SelectedName() const { return selectedName_; }
  // A search or a lyric operation runs.
  bool Busy() const { return searching_ || operating_; }

  void PressSearch();
  void PressAction();
  void Preview();

 protected:
  // The dialogs; the tests answer them.
  virtual std::string AskSaveFolder(std::string_view prompt);
  virtual void ReportSaveFailure(const std::string& gbkPath);

  void done(int result) override;

 private:
  void CreateControls();
  void CreateModeLabels();
  void FillInitialTexts();
  void SelectionChanged();
  void ShowPoints();

  void SetInputEnabled(bool enabled);
  void BeginWork();
  void EndWork();
  void AddRow(int index, const SearchRow& row);
  void FinishSearch();
  void RunLyricOp(LyricOp op);
  void FinishLyricOp(const OperationGeneration::Ticket& ticket, const LyricOpResult& result);
  void ShowImport(const LyricOpResult& result);
  void StartSave(const OperationGeneration::Ticket& ticket, const LyricOpResult& fetched);
  void FinishSave(const SaveOutcome& outcome);
  void ImportShown();

  AppContext& app_;
  SearchMode mode_;
  QPointer<QWidget> owner_;
  OperationGeneration searchGeneration_;
  OperationGeneration lyricGeneration_;
  bool searching_ = false;
  bool operating_ = false;
  std::string selectedName_;
  int16_t importSongCounter_ = 0;  // the song an import started for
  QTimer importTimer_;

  std::array<QCheckBox*, 3> boxes_{};
  std::array<QLineEdit*, 3> edits_{};
  FlatButton* swap_ = nullptr;
  QPushButton* search_ = nullptr;
  QPushButton* action_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QTreeWidget* list_ = nullptr;
  std::array<QLabel*, 3> labels_{};
  std::unique_ptr<ProgressStrips> strips_;
};

// The artist and title edits of mode 0: the song key's first two "-" fields,
// trimmed, each "" when it holds a "*".
std::array<std::string, 2> NamesOfSongKey(std::string_view songKey);

// "连接Veka歌词(&C)..." (mode 0) and "下载歌词(&D)..." (mode 1): runs the window
// while the owner and the open lyric editor are disabled; returns when it closes.
void RunSearchWindow(AppContext& app, QWidget* owner, SearchMode mode);
// The same with a window made by the caller.
void RunSearchWindow(AppContext& app, QWidget* owner, SearchWindow& window);

}  // namespace htonal
