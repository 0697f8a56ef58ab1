/*
 * Hands fetched lyric text to the open song's document and runs the two windowless lyric-space
 * jobs on detached threads. SongLyricFetcher tickets each fetch with its own generation and the
 * song's open counter. Every posted progress width and the final text must pass StillCurrent on
 * the UI thread before the view or the document is touched. LyricRating lets one rating run at a
 * time through a shared busy flag.
 */
#include "lyricspace/space_lyric_tasks.h"

#include <thread>
#include <utility>

#include "ui/ui_thread.h"

namespace htonal {

bool MakeSpaceLyricCurrent(AppContext& app, std::string_view compiled) {
  // Empty text changes nothing, so a loaded lyric stays shown.
  if (compiled.empty()) return false;
  LyricDocument& doc = app.lyrics.document;
  if (doc.loaded) {
    doc.loaded = 0;
    app.HideLyricWindow();
  }
  const bool loaded = LoadSpaceLyric(doc, compiled, app.player.state.lengthMs);
  app.lyrics.clock.shownLine = 0;  // the lyric window lays the new lyric out afresh
  return loaded;
}

SongLyricFetcher::SongLyricFetcher(AppContext& app, DownloadProgressView& view) : app_(app), view_(view) {}

SongLyricFetcher::~SongLyricFetcher() { generation_.Advance(); }

void SongLyricFetcher::Start(const std::string& songKey, int32_t, int16_t openCounter) {
  // A fetch for a newer song replaces the one still running.
  generation_.Advance();
  const OperationGeneration::Ticket ticket = generation_.Begin();
  // Counted before the thread starts and uncounted when its body ends, whether or not it posted a
  // result, so Running() includes cancelled threads that have not yet returned.
  running_->fetch_add(1);
  std::thread([self = QPointer<SongLyricFetcher>(this), ticket, openCounter, config = app_.spaceConfig, songKey,
               running = running_] {
    const ProgressReport progress = [&self, &ticket, openCounter](int32_t width) {
      PostToWindow(self, [ticket, openCounter, width](SongLyricFetcher& f) {
        if (f.StillCurrent(ticket, openCounter)) f.view_.ShowDownloadProgress(width);
      });
    };
    std::optional<std::string> compiled = FetchSongLyric(config, songKey, ticket, progress);
    if (compiled) {
      PostToWindow(self, [ticket, openCounter, compiled = std::move(*compiled)](SongLyricFetcher& f) {
        f.Finish(ticket, openCounter, compiled);
      });
    }
    running->fetch_sub(1);
  }).detach();
}

bool SongLyricFetcher::StillCurrent(const OperationGeneration::Ticket& ticket, int16_t openCounter) {
  if (ticket.Cancelled()) return false;
  const PlayerState& song = app_.player.state;
  if (song.open && song.openCounter == openCounter) return true;
  // Another song: the worker stops at its next step.
  generation_.Advance();
  return false;
}

void SongLyricFetcher::Finish(const OperationGeneration::Ticket& ticket, int16_t openCounter,
                              const std::string& compiled) {
  if (!StillCurrent(ticket, openCounter)) return;
  // The strips end whether or not the load succeeded, and the lyric timer starts only on success.
  if (MakeSpaceLyricCurrent(app_, compiled)) view_.StartLyricShowTimer();
  view_.EndDownloadProgress();
}

bool LyricRating::Rate(AppContext& app, bool good) {
  if (!busy_->TryBegin()) return false;
  // std::exchange moves the name out and leaves the pending one empty in a single step, after the
  // busy flag was taken.
  std::string name = std::exchange(app.pendingRatingName, {});
  std::thread([config = app.spaceConfig, name = std::move(name), good, busy = busy_] {
    RateLyric(config, name, good, *busy);
  }).detach();
  return true;
}

}  // namespace htonal
