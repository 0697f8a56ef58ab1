// The published lyrics of "vlrc/": the search, the lyric operations
// (preview, import, save), the rating, and the background fetch of a song's
// own lyric from "veka/". No toolkit: each function runs its steps on the
// calling thread (a worker), reports the progress strip's widths and returns
// what the UI thread shows. nullopt always means "cancelled": the window's
// generation moved on, so nothing may be touched, not even the controls.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/lyric_save.h"
#include "lyricspace/lyric_stats.h"
#include "lyricspace/operation.h"
#include "lyricspace/space_config.h"
#include "lyrics/lyric_document.h"

namespace htonal {

// ---- Search ----------------------------------------------------------------

// The search window's boxes and edits as they stand (GBK).
struct SearchForm {
  bool artistChecked = true, titleChecked = true, secondsChecked = false;
  std::string artist, title, seconds;
};
// What the search button makes of them: the edits' new texts (stars removed
// from a checked artist or title edit) and the find pattern
// "*artist* - *title* - seconds - *.lrc"; pattern "" when artist and title
// are both "*" (nothing is sent).
struct SearchPattern {
  std::string artistEdit, titleEdit;
  std::string pattern;
};
SearchPattern MakeSearchPattern(const SearchForm& form);

// One list row: a published lyric with its size and counters.
struct SearchRow {
  std::string name;  // the server file name
  int64_t size = 0;  // bytes
  LyricStats stats;
};
// The list view's five columns of row `index` (from 1): " 1. name", "2000B",
// downloads, good, bad.
std::array<std::string, 5> SearchRowColumns(int index, const SearchRow& row);
// The selected name: a row's first column after its first ". " ("" without one).
std::string SelectedNameOfColumn(std::string_view firstColumn);

// Called for each row as it is found (on the worker), before the next one.
using SearchRowReport = std::function<void(int index, const SearchRow& row)>;
// One session: "vlrc/", the pattern's matches in the server's order, each
// with its counters. Widths 0, 16, 32, 48, 64. A session that fails ends the
// search with what was found (nothing); nullopt when cancelled.
std::optional<std::vector<SearchRow>> SearchLyrics(const SpaceConfig& config, std::string_view pattern,
                                                   const OperationGeneration::Ticket& ticket,
                                                   const ProgressReport& progress,
                                                   const SearchRowReport& onRow = nullptr);

// ---- Lyric operations (preview, import, save) -------------------------------

enum class LyricOp : int16_t { kPreview = 1, kImport = 2, kSave = 3 };

// A selected name the operations act on: a lyric of the space (".lrc", four
// "-" fields). Anything else: the buttons do nothing, no control changes.
bool LyricOpApplies(std::string_view selectedName);
// The "下载" button acts only with a connection and at least 1 point.
bool SaveButtonActs(int16_t connectionKind, int32_t sessionPoints);

// What an operation fetched, for the UI thread.
struct LyricOpResult {
  bool done = false;      // false: ended quietly (failure, empty lyric): enable the controls, show nothing
  LyricOp op = LyricOp::kPreview;
  std::string name;       // the server file name (import: the new PendingRatingName)
  std::string text;       // preview: the text for ShowTextWindow; import: the compiled
                          // lyric for LoadSpaceLyric; save: the raw lyric
  std::string localName;  // save: the file name the folder dialog asks about
};
// Downloads the selected lyric (widths 0, 16, 32, 48, 64) and prepares it:
//   preview: PreviewText; nothing counted.
//   import:  CompileLyrics(ApplyMarkTrailer(text)); a usable lyric counts a
//            download (in the same session). Costs no point.
//   save:    the text and its local name; nothing is counted or charged yet:
//            the UI thread asks the folder (SaveFolderPrompt), then SaveLyric.
std::optional<LyricOpResult> RunLyricOp(const SpaceConfig& config, LyricOp op, std::string_view selectedName,
                                        const OperationGeneration::Ticket& ticket, const ProgressReport& progress);

// The preview: "(", ")" and "~" removed (a double-byte character keeps its
// second byte, 儈 stays 儈); cut right after the CR of the first CR LF that
// begins at byte 500 or later; then "……" CR LF "……" CR LF "……".
std::string PreviewText(std::string_view text);
// The preview window's title, "预览Veka歌词".
std::string PreviewTitle();

// The save's file name: the trimmed first and second "-" fields of the server
// name joined by " - ", + ".lrc". A listed name is data, never a path: "/"
// and NUL bytes become "_"; nullopt for a name that is no lyric of the space.
std::optional<std::string> LocalLyricName(std::string_view serverName);
// The folder dialog's prompt is SaveFolderPrompt(localName) of lyric authoring.
// folder + "/" (unless it ends in "/") + name; nullopt when the result would
// not be a file right inside the folder ("", ".", "..", a "/" in the name).
std::optional<std::string> LocalLyricPath(std::string_view folder, std::string_view localName);

enum class SaveResult { kEndedQuietly, kWritten, kWriteFailed };
struct SaveOutcome {
  SaveResult result = SaveResult::kEndedQuietly;
  // A download was counted and a point taken on the server: the UI thread
  // lowers the session's points by 1 (also when the window is gone by then).
  bool charged = false;
  std::string path;  // GBK path of the file written (or that could not be written)
};
// The save after the folder was chosen: unless the lyric is one of the
// space's own (" - 0 - VEKA.LRC"), a session counts the download and takes
// 1 point from userName (widths 0, 16, 32, 48); then the raw text is
// written read-only, whole or not at all (64). A failed write stays charged
// and is reported as kWriteFailed (the window tells the user, ShowSaveFailure).
// nullopt only when cancelled before anything was charged; once charged, the
// file is always attempted. No session, or a name LocalLyricPath refuses:
// kEndedQuietly, nothing charged.
std::optional<SaveOutcome> SaveLyric(const SpaceConfig& config, const LyricOpResult& fetched, std::string_view folder,
                                     std::string_view userName, const OperationGeneration::Ticket& ticket,
                                     const ProgressReport& progress);

// An imported or fetched lyric made the song's lyric: the document marked
// unloaded and built from the compiled text with loadedFlag 2; true when it
// then is loaded with 2. The caller hides the lyric window first when a
// lyric was loaded, and on true opens it (import: and sets PendingRatingName).
bool LoadSpaceLyric(LyricDocument& doc, std::string_view compiled, int32_t songLengthMs);

// ---- Rating ----------------------------------------------------------------

// The rating's busy flag: one rating at a time, a second request is ignored.
class RatingBusyFlag {
 public:
  // True, and now busy, when no rating runs; false: ignore the request.
  bool TryBegin() { return !busy_.exchange(true); }
  void End() { busy_.store(false); }
  bool Busy() const { return busy_.load(); }

 private:
  std::atomic<bool> busy_{false};
};
// The UI thread takes the flag (TryBegin), takes PendingRatingName and
// empties it at once (std::exchange), and starts a worker with the name;
// RateLyric counts a good or bad rating in "vlrc/" and ends the flag's turn.
// An empty name rates nothing. True when the counters were written.
bool RateLyric(const SpaceConfig& config, std::string_view name, bool good, RatingBusyFlag& busy);

// ---- Background fetch --------------------------------------------------------

// The lyric the space keeps for a song, "veka/" + songKey + ".lrc", compiled.
// Widths (4-pixel strips) 0, 2, 4, 6 when found, 8 when open, 8 + trunc(8 ×
// bytes read / size) after each 1024-byte chunk, 16 at the end. "" when there
// is none or it is unusable (hide the strips); nullopt when the ticket was
// cancelled (another song: touch nothing, the strips stay as they are).
std::optional<std::string> FetchSongLyric(const SpaceConfig& config, std::string_view songKey,
                                          const OperationGeneration::Ticket& ticket, const ProgressReport& progress);

}  // namespace htonal
