/*
 * Produces the lyric editor's GBK captions and its time arithmetic: list texts, the tags the set
 * and shift buttons write, a line's tag read back into milliseconds, and artist and title taken
 * from a file name. Times are int32 milliseconds. Sums that could overflow are done in int64 and
 * clamped back.
 */
#include "authoring/editor_tags.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <vector>

#include "lyrics/lrc_writer.h"
#include "lyrics/lyric_paths.h"
#include "lyrics/lyric_reader.h"
#include "platform/codepage.h"
#include "platform/gbk_text.h"

namespace htonal {
namespace {

// The bytes that open a mark trailer: CR LF and the ten-byte marker.
constexpr std::string_view kMarkTrailerStart = "\r\n\xCF\xC9\xDD\xD7\xDD\xD1\xC6\xD3\xD0\xD7";

// %03d zero-pads, so 300 gives "300" and 0 gives "000".
std::string ThreeDigits(int value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%03d", value);
  return buf;
}

// trunc(value(field) × unit), exact to the millisecond, kept inside int32 so
// that a silly tag cannot overflow.
int64_t FieldMs(std::string_view field, int64_t unitMs) { return ScaledValue(field, unitMs, INT_MIN, INT_MAX); }

std::size_t CharCount(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); i += CharSize(s, i)) ++n;
  return n;
}

}  // namespace

std::string AdvanceItemText(int k) { return Utf8ToGbk("提前") + ThreeDigits(100 * k) + Utf8ToGbk("毫秒"); }

std::string StepItemText(int k) { return ThreeDigits(100 * k) + Utf8ToGbk("毫秒"); }

std::string CurrentLineText(int32_t n, int32_t m) {
  return Utf8ToGbk("当前行：") + std::to_string(n) + "/" + std::to_string(m);
}

std::string SetButtonTimeTag(int32_t ms) {
  int32_t t = std::max<int32_t>(ms, 0);
  if (t < kOneHourMs) return LrcTimeTag(t);
  char buf[32];
  // From one hour on the hundredths are dropped: 3725000 ms gives [01:02:05].
  std::snprintf(buf, sizeof buf, "[%02d:%02d:%02d]", t / kOneHourMs, t % kOneHourMs / 60000, t % 60000 / 1000);
  return buf;
}

std::string ShiftButtonTimeTag(int32_t ms) { return LrcTimeTag(std::max<int32_t>(ms, 0)); }

int32_t TagTimeAt(int32_t positionMs, int32_t advanceMs) {
  // Negatives count as 0 and so does the result's floor: position 1200 with advance 300 gives 900,
  // with advance 1500 gives 0.
  return std::max<int32_t>(std::max(positionMs, 0) - std::max(advanceMs, 0), 0);
}

int32_t ShiftedTagTime(int32_t tagMs, int32_t stepMs, bool earlier, int32_t songLengthMs) {
  // int64 holds tag plus step before the clamp; earlier moves stop at 0, later ones at the song
  // length.
  int64_t t = earlier ? int64_t{tagMs} - stepMs : int64_t{tagMs} + stepMs;
  if (earlier) return static_cast<int32_t>(std::max<int64_t>(t, 0));
  return static_cast<int32_t>(std::min<int64_t>(t, songLengthMs));
}

std::optional<int32_t> ReadLineTagTime(std::string_view line) {
  std::size_t open = FindAsciiChar(line, '[');
  std::size_t close = FindLastAsciiChar(line, ']');
  if (open == kNotFound || close == kNotFound || close < open) return std::nullopt;
  std::string_view tag = line.substr(open + 1, close - open - 1);
  if (tag.empty() || tag.find_first_not_of("1234567890:.") != std::string_view::npos) return std::nullopt;
  std::vector<std::string_view> f = SplitAtChar(tag, ':');
  int64_t ms = 0;
  // Two fields read minutes:seconds, three or more hours:minutes:seconds with extra fields
  // ignored, one field leaves 0; "01:02.5" gives 60000 + 2500 = 62500.
  if (f.size() == 2) ms = FieldMs(f[0], 60000) + FieldMs(f[1], 1000);
  if (f.size() >= 3) ms = FieldMs(f[0], 3600000) + FieldMs(f[1], 60000) + FieldMs(f[2], 1000);
  return static_cast<int32_t>(std::clamp<int64_t>(ms, INT_MIN, INT_MAX));
}

int32_t TagPrefixChars(std::string_view line) {
  std::size_t close = FindLastAsciiChar(line, ']');
  if (close == kNotFound) return 0;
  // Counts characters rather than bytes, matching the character positions the editor replaces and
  // selects.
  return static_cast<int32_t>(CharCount(line.substr(0, close + 1)));
}

bool IsBlankText(std::string_view text) { return text.find_first_not_of(" \t\r\n") == std::string_view::npos; }

std::string ImportedLyricText(std::string_view fileText) {
  std::string_view text = fileText.substr(0, CharBoundaryPrefix(fileText, kMaxLyricFileBytes));
  // First cut to whole characters within the limit, then drop everything from a trailer on;
  // without one find gives npos and substr keeps all.
  return std::string(text.substr(0, text.find(kMarkTrailerStart)));
}

SongNames NamesFromAudioPath(std::string_view audioPath, int16_t fileNameOrder) {
  std::string base = FileBaseName(audioPath);
  std::vector<std::string_view> fields = SplitAtChar(base, '-');
  std::vector<std::string> parts;
  for (std::string_view f : fields) {
    for (std::string_view g : SplitAtChar(f, '_')) parts.emplace_back(TrimSpaces(g));
  }
  std::string p1 = parts.empty() ? "" : parts[0];
  std::string p2 = parts.size() < 2 ? "" : parts[1];
  // Empty fields still take places: "A-B" gives artist A and title B, order 1 swaps them, and a
  // name without "-" or "_" gives a title only.
  if (p2.empty()) return {"", p1};
  return fileNameOrder == 1 ? SongNames{p2, p1} : SongNames{p1, p2};
}

}  // namespace htonal
