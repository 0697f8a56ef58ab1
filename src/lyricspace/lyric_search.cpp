/*
 * Searches, downloads, saves and rates lyrics in the lyric space's vlrc/ folder, and fetches a
 * song's lyric from veka/. Each worker function builds OperationSteps from a ticket and a progress
 * callback, opens a session through OpenOperationSession and reports strip widths as it goes. A
 * nullopt result means the ticket was cancelled, while a connection or file failure yields an
 * empty or quiet result instead. RunLyricOp only downloads; for a save, SaveLyric then charges a
 * point where one is due and writes the file.
 */
#include "lyricspace/lyric_search.h"

#include <algorithm>
#include <vector>

#include "authoring/text_file.h"
#include "lyricspace/accounts.h"
#include "lyricspace/operation_steps.h"
#include "lyrics/lyric_builder.h"
#include "lyrics/lyric_compiler.h"
#include "lyrics/lyric_reader.h"
#include "platform/codepage.h"
#include "platform/gbk_text.h"

namespace htonal {
namespace {

// PreviewText looks for the first line end only from this byte on.
constexpr std::size_t kPreviewCutFrom = 500;

std::string G(std::string_view utf8) { return Utf8ToGbk(utf8); }

// A checked artist or title edit: its text without stars (what the edit then
// shows) and its pattern piece.
void PatternPiece(bool checked, std::string& edit, std::string& piece) {
  // An unchecked edit stays untouched and matches anything. A checked " ab*c " has its star
  // removed (the edit becomes " abc ") and yields the piece "*abc*"; an edit that is blank after
  // trimming yields "*".
  piece = "*";
  if (!checked) return;
  edit = RemoveAsciiChars(edit, "*");
  std::string_view trimmed = TrimSpaces(edit);
  if (!trimmed.empty()) piece = "*" + std::string(trimmed) + "*";
}

// The whole file of the session's current folder in 1024-byte chunks, the
// ticket tested after each; nullopt when cancelled, "" (and `opened` false)
// when it cannot be read.
struct Download {
  bool opened = false;
  std::string bytes;
};
// A failed open reports opened false unless the ticket is already cancelled. The loop stops at the
// first empty chunk, and afterChunk receives the total byte count so far. The file is closed only
// after a full read.
std::optional<Download> ReadInChunks(FtpSession& session, std::string_view name, OperationSteps& steps,
                                     int32_t openWidth, const std::function<void(std::size_t)>& afterChunk) {
  Download d;
  d.opened = session.OpenRead(name);
  if (!d.opened) return steps.Cancelled() ? std::nullopt : std::optional<Download>(d);
  if (!steps.Done(openWidth)) return std::nullopt;
  for (std::string chunk = session.ReadChunk(); !chunk.empty(); chunk = session.ReadChunk()) {
    d.bytes += chunk;
    if (steps.Cancelled()) return std::nullopt;
    if (afterChunk) afterChunk(d.bytes.size());
  }
  session.CloseFile();
  return d;
}

// done marks a result that the caller should show or use; the quiet default leaves it false.
LyricOpResult Fetched(LyricOp op, std::string_view name, std::string text) {
  LyricOpResult r;
  r.done = true;
  r.op = op;
  r.name = std::string(name);
  r.text = std::move(text);
  return r;
}

}  // namespace

// ---- Search ----------------------------------------------------------------

SearchPattern MakeSearchPattern(const SearchForm& form) {
  // The pattern stays empty unless the artist or the title is a real piece. Example: artist "ab"
  // checked, title and seconds unchecked gives "*ab* - * - * - *.lrc". The seconds are used as
  // typed, without stars.
  SearchPattern p;
  p.artistEdit = form.artist;
  p.titleEdit = form.title;
  std::string artist, title;
  PatternPiece(form.artistChecked, p.artistEdit, artist);
  PatternPiece(form.titleChecked, p.titleEdit, title);
  std::string seconds = "*";
  if (form.secondsChecked && !TrimSpaces(form.seconds).empty()) seconds = std::string(TrimSpaces(form.seconds));
  // A search by length alone is not offered.
  if (artist != "*" || title != "*") p.pattern = artist + " - " + title + " - " + seconds + " - *.lrc";
  return p;
}

// The first column is " 1. name" for index 1; SelectedNameOfColumn reverses this.
std::array<std::string, 5> SearchRowColumns(int index, const SearchRow& row) {
  return {" " + std::to_string(index) + ". " + row.name, std::to_string(row.size) + "B",
          std::to_string(row.stats.downloads), std::to_string(row.stats.good), std::to_string(row.stats.bad)};
}

// The first ". " ends the number prefix, so dots inside the name itself do not matter; a text
// without ". " gives "".
std::string SelectedNameOfColumn(std::string_view firstColumn) {
  std::size_t at = FindText(firstColumn, ". ");
  return at == kNotFound ? std::string() : std::string(firstColumn.substr(at + 2));
}

// An empty pattern returns no rows without connecting, and a session that fails to open also gives
// an empty list rather than nullopt. Progress runs 0, 16/32 while opening, 48 after the first find
// and 64 at the end. Each non-folder match costs one ReadLyricStats request, and onRow receives
// the 1-based row count.
std::optional<std::vector<SearchRow>> SearchLyrics(const SpaceConfig& config, std::string_view pattern,
                                                   const OperationGeneration::Ticket& ticket,
                                                   const ProgressReport& progress, const SearchRowReport& onRow) {
  std::vector<SearchRow> rows;
  if (pattern.empty()) return rows;
  OperationSteps steps(ticket, progress);
  if (!steps.Done(0)) return std::nullopt;
  OperationSession s = OpenOperationSession(config, steps, 16, 32);
  if (s.cancelled) return std::nullopt;
  if (!s.session) return rows;
  s.session->ChangeFolder("vlrc/");
  std::optional<FtpFindData> match = s.session->FindFirst(pattern);
  if (!steps.Done(48)) return std::nullopt;
  for (; match; match = s.session->FindNext()) {
    if (match->folder) continue;
    SearchRow row{match->name, match->size, ReadLyricStats(s.session.get(), match->name)};
    if (steps.Cancelled()) return std::nullopt;
    rows.push_back(std::move(row));
    if (onRow) onRow(static_cast<int>(rows.size()), rows.back());
  }
  s.session->CloseFind();
  if (!steps.Done(64)) return std::nullopt;
  return rows;
}

// ---- Lyric operations --------------------------------------------------------

bool LyricOpApplies(std::string_view selectedName) {
  return !selectedName.empty() && IsServerLyricName(selectedName);
}

// Saving costs one point, so it needs a connection and at least one point.
bool SaveButtonActs(int16_t connectionKind, int32_t sessionPoints) {
  return connectionKind != 0 && sessionPoints >= 1;
}

// Every failure returns the quiet result (done false); only cancellation returns nullopt. Preview
// shows the cut text, import compiles it and records the import in the lyric's stats, and save
// passes the raw text on for SaveLyric to write.
std::optional<LyricOpResult> RunLyricOp(const SpaceConfig& config, LyricOp op, std::string_view selectedName,
                                        const OperationGeneration::Ticket& ticket, const ProgressReport& progress) {
  const LyricOpResult quiet;
  if (!LyricOpApplies(selectedName)) return quiet;
  OperationSteps steps(ticket, progress);
  if (!steps.Done(0)) return std::nullopt;
  OperationSession s = OpenOperationSession(config, steps, 16, 32);
  if (s.cancelled) return std::nullopt;
  if (!s.session) return quiet;
  s.session->ChangeFolder("vlrc/");
  std::optional<Download> file = ReadInChunks(*s.session, selectedName, steps, 48, nullptr);
  if (!file) return std::nullopt;
  if (!file->opened) return quiet;
  if (!steps.Done(64)) return std::nullopt;
  std::string text(TrimSpaces(file->bytes));
  if (text.empty()) return quiet;
  switch (op) {
    case LyricOp::kPreview: return Fetched(op, selectedName, PreviewText(text));
    case LyricOp::kImport: {
      std::string compiled = CompileLyrics(ApplyMarkTrailer(text));
      if (compiled.empty()) return quiet;
      UpdateLyricStats(s.session.get(), selectedName, true, false, false);
      if (steps.Cancelled()) return std::nullopt;
      return Fetched(op, selectedName, std::move(compiled));
    }
    case LyricOp::kSave: {
      std::optional<std::string> localName = LocalLyricName(selectedName);
      if (!localName) return quiet;
      LyricOpResult r = Fetched(op, selectedName, std::move(text));
      r.localName = std::move(*localName);
      return r;
    }
  }
  return quiet;
}

// Removal works byte by byte, which is correct here because a trail byte 0x7E is still removed.
std::string PreviewText(std::string_view text) {
  // Marks are removed per character: a second byte 0x7E (儈) is no "~".
  std::string shown = RemoveAsciiChars(text, "()~");
  // CR LF never stands inside a double-byte character (second bytes are 0x40 and up).
  std::size_t lineEnd = shown.find("\r\n", kPreviewCutFrom);
  // The text is cut just after the CR of the first CR LF found from byte 500 on. A shorter text,
  // or one with no line end after that point, is kept whole before the dots.
  if (lineEnd != std::string::npos) shown.resize(lineEnd + 1);
  const std::string dots = G("……");
  return shown + dots + "\r\n" + dots + "\r\n" + dots;
}

std::string PreviewTitle() { return G("预览Veka歌词"); }

// Only the first two '-' fields of the server name feed SavedLyricFileName.
std::optional<std::string> LocalLyricName(std::string_view serverName) {
  if (!LyricOpApplies(serverName)) return std::nullopt;
  std::vector<std::string_view> fields = SplitAtChar(serverName, '-');
  std::string name = SavedLyricFileName({std::string(fields[0]), std::string(fields[1]), ""});
  // Again byte by byte: a "/" after a stray lead byte is still a "/" to the
  // file system, whatever a character walk takes it for.
  std::replace(name.begin(), name.end(), '/', '_');
  std::replace(name.begin(), name.end(), '\0', '_');
  return name;
}

std::optional<std::string> LocalLyricPath(std::string_view folder, std::string_view localName) {
  // Names that could climb out of, or reach past, the chosen folder are refused before any path is
  // built.
  if (folder.empty() || localName.empty() || localName == "." || localName == ".." ||
      localName.find('/') != std::string_view::npos || localName.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  const std::string path = JoinFolder(folder, localName);
  // The file's folder must be the chosen folder itself.
  const std::string_view chosen = folder.back() == '/' ? folder.substr(0, folder.size() - 1) : folder;
  // The part before the path's last '/' must equal the folder without its one trailing '/', so a
  // folder of "/a/b/" is compared as "/a/b".
  if (std::string_view(path).substr(0, path.rfind('/')) != chosen) return std::nullopt;
  return path;
}

std::optional<SaveOutcome> SaveLyric(const SpaceConfig& config, const LyricOpResult& fetched, std::string_view folder,
                                     std::string_view userName, const OperationGeneration::Ticket& ticket,
                                     const ProgressReport& progress) {
  SaveOutcome outcome;
  // A result that is not a finished save produces a default outcome: not charged, no path and
  // nothing written.
  if (!fetched.done || fetched.op != LyricOp::kSave) return outcome;
  std::optional<std::string> path = LocalLyricPath(folder, fetched.localName);
  if (!path) return outcome;
  OperationSteps steps(ticket, progress);
  if (!steps.Done(0)) return std::nullopt;
  // Lyrics that IsSpaceOwnLyric accepts are written without a session or a charge.
  if (!IsSpaceOwnLyric(fetched.name)) {
    OperationSession s = OpenOperationSession(config, steps, 16, 32);
    if (s.cancelled) return std::nullopt;
    // Not charged, not saved: the lyric is kept only once it is paid for.
    if (!s.session) return outcome;
    s.session->ChangeFolder("vlrc/");
    UpdateLyricStats(s.session.get(), fetched.name, true, false, false);
    AdjustPoints(s.session.get(), userName, -1);
    outcome.charged = true;
    // From here on the file is owed: no cancellation stops the write.
    steps.Done(48);
  }
  outcome.path = *path;
  outcome.result = WriteTextFile(*path, fetched.text, true) ? SaveResult::kWritten : SaveResult::kWriteFailed;
  steps.Done(64);
  return outcome;
}

// loaded is reset first, so the check below reflects only this build.
bool LoadSpaceLyric(LyricDocument& doc, std::string_view compiled, int32_t songLengthMs) {
  if (compiled.empty()) return false;
  doc.loaded = 0;
  BuildLyricDocument(doc, compiled, songLengthMs, 2);
  return doc.loaded == 2;
}

// ---- Rating ----------------------------------------------------------------

bool RateLyric(const SpaceConfig& config, std::string_view name, bool good, RatingBusyFlag& busy) {
  // The guard ends the busy turn on every return path, including the early ones.
  struct EndTurn {
    RatingBusyFlag& busy;
    ~EndTurn() { busy.End(); }
  } endTurn{busy};
  // Without a name there is no counter file to find.
  if (name.empty() || ConnectionKind(config) == 0) return false;
  std::unique_ptr<FtpSession> session = FtpSession::Open(config.Endpoint());
  if (!session) return false;
  session->ChangeFolder("vlrc/");
  UpdateLyricStats(session.get(), name, false, good, !good);
  // The result is true once the update has been sent; there is no ticket, so a rating cannot be
  // cancelled.
  return true;
}

// ---- Background fetch --------------------------------------------------------

std::optional<std::string> FetchSongLyric(const SpaceConfig& config, std::string_view songKey,
                                          const OperationGeneration::Ticket& ticket, const ProgressReport& progress) {
  // Progress runs on a 0..16 scale: 2/4 while opening, 6 after the find, and 8 to 16 during the
  // download.
  OperationSteps steps(ticket, progress);
  if (!steps.Done(0)) return std::nullopt;
  OperationSession s = OpenOperationSession(config, steps, 2, 4);
  if (s.cancelled) return std::nullopt;
  if (!s.session) return std::string();
  s.session->ChangeFolder("veka/");
  std::optional<FtpFindData> found = s.session->FindFirst(std::string(songKey) + ".lrc");
  // Only the first match is used, so the search is closed right away.
  s.session->CloseFind();
  if (steps.Cancelled()) return std::nullopt;
  if (!found || found->folder) return std::string();
  if (!steps.Done(6)) return std::nullopt;
  const int64_t size = found->size;
  auto afterChunk = [&](std::size_t bytesSoFar) {
    // Example: with a size of 4000 bytes, 1024 bytes read gives 8*1024/4000 = 2, so the width is
    // 10. A size of 0 jumps straight to 16.
    const int64_t share = size > 0 ? 8 * static_cast<int64_t>(bytesSoFar) / size : 8;
    steps.Done(8 + static_cast<int32_t>(std::min<int64_t>(share, 8)));
  };
  std::optional<Download> file = ReadInChunks(*s.session, found->name, steps, 8, afterChunk);
  if (!file) return std::nullopt;
  // A missing, folder-typed or unreadable file gives "", just like a failed connection.
  if (!file->opened) return std::string();
  if (!steps.Done(16)) return std::nullopt;
  return CompileLyrics(ApplyMarkTrailer(file->bytes));
}

}  // namespace htonal
