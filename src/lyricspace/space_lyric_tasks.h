// The lyric space's work that has no window of its own: the background fetch
// of the open song's lyric, whose progress shows in the main window's two
// download strips, and the rating of the lyric imported last. Both run on
// worker threads that only post to the UI thread.
#pragma once

#include <QObject>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "shell/app_context.h"
#include "lyricspace/lyric_search.h"
#include "lyricspace/operation.h"

namespace htonal {

// A lyric of the space becomes the open song's lyric: a loaded one is marked
// unloaded and its window hidden, then the document is built with loadedFlag
// 2. True when it is then loaded with 2; the caller opens the lyric window.
bool MakeSpaceLyricCurrent(AppContext& app, std::string_view compiled);

// What the background fetch shows in the main window.
class DownloadProgressView {
 public:
  virtual ~DownloadProgressView() = default;
  // Both 4-pixel strips shown, the first `width` pixels wide (0..16).
  virtual void ShowDownloadProgress(int32_t width) = 0;
  virtual void EndDownloadProgress() = 0;
  // The one-shot 100-ms timer that opens the lyric window.
  virtual void StartLyricShowTimer() = 0;
};

// The fetch of "veka/" + SongKey + ".lrc" when a song opens without a lyric.
// It belongs to the song it started with (the player's open counter): once
// that song is closed or another one opened, nothing it brings is used.
class SongLyricFetcher : public QObject, public SongLyricFetch {
 public:
  SongLyricFetcher(AppContext& app, DownloadProgressView& view);
  ~SongLyricFetcher() override;

  void Start(const std::string& songKey, int32_t lengthMs, int16_t openCounter) override;
  // The song closed: the running fetch stops after its current step.
  void Cancel() { generation_.Advance(); }
  // Fetch threads that have not ended yet.
  int Running() const { return running_->load(); }

 private:
  // True while the fetch's ticket holds and its song is still the open one.
  bool StillCurrent(const OperationGeneration::Ticket& ticket, int16_t openCounter);
  void Finish(const OperationGeneration::Ticket& ticket, int16_t openCounter, const std::string& compiled);

  AppContext& app_;
  DownloadProgressView& view_;
  OperationGeneration generation_;
  std::shared_ptr<std::atomic<int>> running_ = std::make_shared<std::atomic<int>>(0);
};

// "好评(&G)" / "差评(&B)": one rating at a time; the name of the lyric
// imported last is taken and emptied at once, so an import is rated once.
class LyricRating {
 public:
  // False when a rating still runs (the request is ignored, the name kept).
  bool Rate(AppContext& app, bool good);
  bool Busy() const { return busy_->Busy(); }

 private:
  // Shared with the worker, which may outlive the window that started it.
  std::shared_ptr<RatingBusyFlag> busy_ = std::make_shared<RatingBusyFlag>();
};

}  // namespace htonal
