// The published lyrics' names and their counter files (".vek" beside each
// lyric: downloads-good-bad).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/inet.h"

namespace htonal {

// artist + " - " + title + " - " + seconds + " - " + uploader.
std::string MakeServerLyricName(std::string_view artist, std::string_view title, std::string_view seconds,
                                std::string_view uploader);
// A lyric of the space: extension "LRC" (any case) and exactly four fields
// when the name is split at every "-".
bool IsServerLyricName(std::string_view fileName);
// The space's own lyrics (" - 0 - VEKA.LRC" at the end, any case): free to
// save, and their downloads are not counted.
bool IsSpaceOwnLyric(std::string_view fileName);
// The counter file of a lyric: its name without the last four characters + ".vek".
std::string StatsFileName(std::string_view lyricFileName);

struct LyricStats {
  int64_t downloads = 0, good = 0, bad = 0;
  std::string Text() const;  // "d-g-b"
};
// Counters read from a file's text, normalised so that 0 <= good <= downloads
// and 0 <= bad <= downloads - good; "0-0-0" unless the text has three fields.
LyricStats ParseLyricStats(std::string_view text);

// The counters of a lyric of the session's current folder; nullopt without a
// session or when the file cannot be read.
std::optional<LyricStats> TryReadLyricStats(FtpSession* session, std::string_view lyricFileName);
// The same, "0-0-0" when they cannot be read: what the lists show.
LyricStats ReadLyricStats(FtpSession* session, std::string_view lyricFileName);
// Reads, normalises, adds one to each counter asked for and writes back; a
// file that cannot be read is not created. False unless the new counters were
// written.
bool UpdateLyricStats(FtpSession* session, std::string_view lyricFileName, bool addDownload, bool addGood,
                      bool addBad);

}  // namespace htonal
