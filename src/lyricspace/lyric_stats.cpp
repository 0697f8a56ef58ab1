/*
 * Builds and recognises the server names of published lyrics and keeps each lyric's ".vek" counter
 * file beside it. A server name is "artist - title - seconds - uploader", and its counter file is
 * that name with the last four characters replaced by ".vek". Every read goes through
 * ParseLyricStats, so counters are normalised whenever they are read. UpdateLyricStats reads, adds
 * and writes back in a single call, in the session's current folder.
 */
#include "lyricspace/lyric_stats.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "lyrics/lyric_paths.h"
#include "platform/gbk_text.h"

namespace htonal {
namespace {

// Capacity handed to WriteFile for the counter text; three int64 counts and two dashes come to at
// most 59 bytes.
constexpr std::size_t kStatsCapacity = 1024;

// INT(value(field)), a negative count taken as 0.
int64_t Count(std::string_view field) { return ScaledValue(field, 1, 0, INT32_MAX); }

}  // namespace

std::string MakeServerLyricName(std::string_view artist, std::string_view title, std::string_view seconds,
                                std::string_view uploader) {
  return std::string(artist) + " - " + std::string(title) + " - " + std::string(seconds) + " - " +
         std::string(uploader);
}

bool IsServerLyricName(std::string_view fileName) {
  return FileExtension(fileName) == "LRC" && SplitAtChar(fileName, '-').size() == 4;
}

bool IsSpaceOwnLyric(std::string_view fileName) { return ToUpperAscii(fileName).ends_with(" - 0 - VEKA.LRC"); }

// "A - B - 200 - u.lrc" gives "A - B - 200 - u.vek"; the min keeps a name shorter than four
// characters from wrapping the length, so such a name becomes just ".vek".
std::string StatsFileName(std::string_view lyricFileName) {
  return std::string(lyricFileName.substr(0, lyricFileName.size() - std::min<std::size_t>(4, lyricFileName.size()))) +
         ".vek";
}

std::string LyricStats::Text() const {
  return std::to_string(downloads) + "-" + std::to_string(good) + "-" + std::to_string(bad);
}

LyricStats ParseLyricStats(std::string_view text) {
  std::vector<std::string_view> f = SplitAtChar(text, '-');
  LyricStats s;
  if (f.size() != 3) return s;
  s.downloads = Count(f[0]);
  // Clamping example: "5-7-3" gives downloads 5, good min(7,5)=5, bad min(3,5-5)=0.
  s.good = std::min(Count(f[1]), s.downloads);
  s.bad = std::min(Count(f[2]), s.downloads - s.good);
  return s;
}

// Keeping nullopt apart from "0-0-0" lets UpdateLyricStats tell a missing or unreadable file from
// real zero counts.
std::optional<LyricStats> TryReadLyricStats(FtpSession* session, std::string_view lyricFileName) {
  if (session == nullptr) return std::nullopt;
  std::optional<std::string> text = session->ReadFile(StatsFileName(lyricFileName));
  if (!text) return std::nullopt;
  return ParseLyricStats(*text);
}

LyricStats ReadLyricStats(FtpSession* session, std::string_view lyricFileName) {
  return TryReadLyricStats(session, lyricFileName).value_or(LyricStats{});
}

bool UpdateLyricStats(FtpSession* session, std::string_view lyricFileName, bool addDownload, bool addGood,
                      bool addBad) {
  std::optional<LyricStats> s = TryReadLyricStats(session, lyricFileName);
  // Stopping before WriteFile means a counter file that could not be read is never created here.
  if (!s) return false;
  s->downloads += addDownload ? 1 : 0;
  s->good += addGood ? 1 : 0;
  s->bad += addBad ? 1 : 0;
  return session->WriteFile(StatsFileName(lyricFileName), s->Text(), kStatsCapacity);
}

}  // namespace htonal
