// The one lyric of the open song: header values, the offset, and the timed
// lines between two sentinels, each analysed into what the lyric windows show
// and how its colour fill advances.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "lyrics/text_buffer.h"
#include "lyrics/uninitialized_allocator.h"

namespace htonal {

// One time unit of a line. All the units of one character carry the same record.
// The fields are as narrow as their ranges allow, so that a record takes 8
// bytes: a line holds one per time unit and building writes them all. A
// record is always written whole, so it has no default values (UnitRecord{}
// is all zero): the units of a line grow without being cleared first.
struct UnitRecord {
  uint8_t byteStart;  // byte offset of the character in the shown body, at most 200
  uint8_t unitStart;  // time units before the character's first unit, at most 200
  uint8_t charBytes;  // 1 or 2
  int32_t charUnits;  // charBytes + the "~" after the character; any run length, so not narrowed
  bool operator==(const UnitRecord&) const = default;
};
static_assert(sizeof(UnitRecord) == 8 && std::is_trivially_default_constructible_v<UnitRecord>);

// A line's units grow without being cleared: the analysis writes every
// record it keeps.
using UnitRecords = std::vector<UnitRecord, UninitializedAllocator<UnitRecord>>;

// What a line's text is analysed into.
struct LineText {
  int32_t headLength = 0;        // displayed head note incl. its trailing "："
  int32_t tailLength = 0;        // displayed tail note incl. its parentheses
  TextBuffer timedBody;          // timed characters, each with its "~" run
  UnitRecords units;             // one per time unit (timedBody's byte length)
  TextBuffer displayText;        // head note + shown body + tail note
  bool operator==(const LineText&) const = default;
};

struct LyricLine {
  int32_t startMs = 0;
  // Index into LyricDocument::texts. Tags that share one text share one
  // analysis, so a line of many tags costs its text only once.
  int32_t textIndex = 0;
  bool operator==(const LyricLine&) const = default;
};

inline constexpr int32_t kSentinelMarginMs = 200000;
inline constexpr int32_t kMaxOffsetMs = 100000;
inline constexpr int32_t kMaxLyricTimeMs = 9000000;

struct LyricDocument {
  std::string title;
  std::string artist;
  std::string album;
  std::string author;
  int32_t offsetMs = 0;
  int32_t lastLine = 0;            // number of timed lines + 1; 0 = no lyric
  std::vector<LyricLine> lines;    // indices 1 .. lastLine + 1; index 0 unused
  std::vector<LineText> texts;     // texts[0] is the empty text of the sentinels
  std::string allDisplayText;      // CR LF + display text, for lines 2 .. lastLine
  int32_t longestDisplay = 0;
  int16_t loaded = 0;

  const LineText& Text(int32_t line) const { return texts[lines[line].textIndex]; }
  int32_t LineCount() const { return static_cast<int32_t>(lines.size()); }
  // Every field equal: how two routes of building are checked to agree.
  bool operator==(const LyricDocument&) const = default;
};

// The clock's state beside the document, cleared when a song is closed.
struct LyricClock {
  int32_t position = 0;
  int32_t currentLine = 0;
  int32_t shownLine = 0;  // 0 forces the lyric window to lay out its texts again
  std::string shownText;
  int32_t shownLength = 0;
};

// The lyric engine's state: the document and its clock.
struct LyricState {
  LyricDocument document;
  LyricClock clock;
};

}  // namespace htonal
