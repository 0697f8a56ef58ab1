// The lyric editor's arithmetic: the texts of its lists and labels, the time
// tags it writes and reads, and how a chosen audio file names artist and
// title. Texts are GBK.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace htonal {

inline constexpr int kAdvanceItems = 10;  // 提前000毫秒 .. 提前900毫秒
inline constexpr int kStepItems = 6;      // 000毫秒 .. 500毫秒
inline constexpr int kDefaultAdvanceItem = 3;
inline constexpr int kDefaultStepItem = 1;
inline constexpr int32_t kOneHourMs = 3600000;
// The edit control hands a line over with at most this many characters.
inline constexpr std::size_t kMaxEditorLineChars = 32765;

// "提前" + 100 × k as "000" + "毫秒".
std::string AdvanceItemText(int k);
// 100 × k as "000" + "毫秒".
std::string StepItemText(int k);
// The advance or step of a list's selected 0-based item.
inline int32_t ItemMs(int index) { return index < 0 ? 0 : index * 100; }

// "当前行：" + n + "/" + m.
std::string CurrentLineText(int32_t n, int32_t m);

// The tag the set-tag buttons write: [mm:ss.xx] below one hour, [hh:mm:ss] from it on.
std::string SetButtonTimeTag(int32_t ms);
// The tag the shift buttons write: always [mm:ss.xx], minutes past 59 if need be.
std::string ShiftButtonTimeTag(int32_t ms);
// The time a set-tag button writes for a play position and an advance.
int32_t TagTimeAt(int32_t positionMs, int32_t advanceMs);
// A tag moved by a step, kept within 0 .. the song length.
int32_t ShiftedTagTime(int32_t tagMs, int32_t stepMs, bool earlier, int32_t songLengthMs);

// ReadLineTagTime: the time of the line's one tag (between its first "[" and
// its last "]", digits, ":" and "." only); nullopt when the line has none it
// accepts, as with several tags.
std::optional<int32_t> ReadLineTagTime(std::string_view line);
// Characters (not bytes) of the line's prefix up to and including its last
// "]"; 0 when it has none.
int32_t TagPrefixChars(std::string_view line);

// Lyric text is blank when it holds nothing but blanks and line breaks.
bool IsBlankText(std::string_view text);

// The imported text: cut to 32768 bytes, then before a mark trailer.
std::string ImportedLyricText(std::string_view fileText);

// The artist and title that an audio file's name gives: its name without
// folder and extension split at "-" and "_", the first two fields trimmed.
struct SongNames {
  std::string artist;
  std::string title;
};
SongNames NamesFromAudioPath(std::string_view audioPath, int16_t fileNameOrder);

}  // namespace htonal
