// The steps of the analysis of a line that every route shares: one
// character (or middle note) at a time, and the frame of head note, body
// and tail note around a body. Internal to the lyric analysis.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "lyrics/line_analysis.h"
#include "platform/gbk_text.h"

namespace htonal::line_analysis {

inline constexpr std::string_view kFullColon = "\xA3\xBA";  // "："

constexpr bool IsHalfWidthUntimed(char c) {
  return c == ' ' || c == ',' || c == '.' || c == '?' || c == '!';
}

// "，" "。" "？" "！"
inline bool IsFullWidthUntimed(char lead, char trail) {
  const unsigned char l = static_cast<unsigned char>(lead), t = static_cast<unsigned char>(trail);
  return l == 0xA3 ? (t == 0xAC || t == 0xBF || t == 0xA1) : l == 0xA1 && t == 0xA3;
}

inline std::size_t TildeRun(std::string_view s, std::size_t i) {
  std::size_t j = i;
  while (j < s.size() && s[j] == '~') ++j;
  return j - i;
}

// The head note's text with blanks trimmed and its trailing colons removed.
inline std::string_view HeadNoteText(std::string_view inner) {
  inner = TrimSpaces(inner);
  std::size_t keep = 0;
  for (std::size_t i = 0; i < inner.size();) {
    std::size_t n = CharSize(inner, i);
    std::string_view ch = inner.substr(i, n);
    i += n;
    if (ch != ":" && ch != kFullColon) keep = i;
  }
  return inner.substr(0, keep);
}

// Where the analysis of a body writes: into buffers sized for the most the
// body can give, as every character is shown at most once and timed at most once.
struct BodyOut {
  char* shown;
  char* timed;
  UnitRecord* units;
};

// A position for a unit record; only a body longer than kMaxUnitField bytes
// can reach beyond it, so shorter bodies skip the clamp.
template <bool kClamp>
inline uint8_t UnitField(int32_t pos) {
  return static_cast<uint8_t>(kClamp ? std::min(pos, kMaxUnitField) : pos);
}

// The units of one timed character of n bytes (at p) and the "~" run behind it.
template <bool kClamp>
inline void WriteTimed(const char* p, std::size_t n, std::size_t tildes, int32_t bytePos, int32_t unitPos,
                BodyOut& out) {
  const UnitRecord record{UnitField<kClamp>(bytePos), UnitField<kClamp>(unitPos), static_cast<uint8_t>(n),
                          static_cast<int32_t>(n + tildes)};
  out.units[0] = record;
  out.units[n - 1] = record;
  out.timed[0] = p[0];
  out.timed[n - 1] = p[n - 1];
  for (std::size_t k = n; k < n + tildes; ++k) {
    out.units[k] = record;
    out.timed[k] = '~';
  }
  out.units += n + tildes;
  out.timed += n + tildes;
}

// Where the analysis of a body stands.
struct BodyPos {
  std::size_t i = 0;    // byte of the text
  int32_t bytePos = 0;  // byte of the shown body
  int32_t unitPos = 0;  // time unit
};

// One character of any kind, or a middle note: middle notes and untimed
// characters are shown without units, every other character is shown and
// timed, and the "~" behind a character are timed only.
template <bool kClamp>
[[gnu::always_inline]] inline void AnalyseStep(std::string_view text, BodyPos& at, BodyOut& out) {
  const char* p = text.data();
  const std::size_t size = text.size();
  const std::size_t i = at.i;
  const char c = p[i];
  if (c == '(') {
    // A middle note: shown whole, no units. An unclosed one runs to the end.
    std::size_t close = FindAsciiChar(text, ')', i + 1);
    std::size_t end = close == kNotFound ? size : close + 1;
    std::memcpy(out.shown, p + i, end - i);
    out.shown += end - i;
    at.bytePos += static_cast<int32_t>(end - i);
    at.i = end;
    return;
  }
  const std::size_t n = IsLeadByte(c) && i + 1 < size ? 2 : 1;
  out.shown[0] = c;
  out.shown[n - 1] = p[i + n - 1];
  out.shown += n;
  const std::size_t tildes = TildeRun(text, i + n);
  const bool untimed = n == 1 ? IsHalfWidthUntimed(c) : IsFullWidthUntimed(c, p[i + 1]);
  if (!untimed) {
    WriteTimed<kClamp>(p + i, n, tildes, at.bytePos, at.unitPos, out);
    at.unitPos += static_cast<int32_t>(n + tildes);
  }
  at.bytePos += static_cast<int32_t>(n);
  at.i = i + n + tildes;
}

// Grows s to at least n elements and returns its data; the units of a line
// grow without being cleared (cut back by erase).
template <class Container>
inline auto* GrownData(Container& s, std::size_t n) {
  if (s.size() < n) s.resize(n);
  return s.data();
}

// Writes the analysis of text into line, the body through analyseBody.
// The texts and units are written in place, grown to the most the text can
// give and cut back.
template <class AnalyseBodyFn>
inline void AnalyseLineWith(std::string_view text, LineText& line, AnalyseBodyFn analyseBody) {
  char* shownStart = line.displayText.GrowTo(text.size());
  char* timedStart = line.timedBody.GrowTo(text.size());
  UnitRecord* unitsStart = GrownData(line.units, text.size());
  char* shownOut = shownStart;
  if (text.starts_with('(')) {
    std::size_t close = FindAsciiChar(text, ')', 1);
    if (close != kNotFound) {
      const std::string_view note = HeadNoteText(text.substr(1, close - 1));
      std::memcpy(shownOut, note.data(), note.size());
      std::memcpy(shownOut + note.size(), kFullColon.data(), kFullColon.size());
      shownOut += note.size() + kFullColon.size();
      text.remove_prefix(close + 1);
    }
  }
  const std::size_t headLength = static_cast<std::size_t>(shownOut - shownStart);
  // The tail note: from the last "(" on, when the last character is ")".
  std::string_view tail;
  if (!text.empty() && text.back() == ')' && IsCharStart(text, 0, text.size() - 1)) {
    std::size_t lastOpen = FindLastAsciiChar(text, '(');
    if (lastOpen != kNotFound) {
      tail = text.substr(lastOpen);
      text = text.substr(0, lastOpen);
    }
  }

  BodyOut out{shownOut, timedStart, unitsStart};
  analyseBody(text, out);
  shownOut = out.shown;
  if (!tail.empty()) std::memcpy(shownOut, tail.data(), tail.size());
  shownOut += tail.size();
  line.displayText.CutTo(static_cast<std::size_t>(shownOut - shownStart));
  line.timedBody.CutTo(static_cast<std::size_t>(out.timed - timedStart));
  line.units.erase(line.units.begin() + (out.units - unitsStart), line.units.end());
  line.headLength = static_cast<int32_t>(headLength);
  line.tailLength = static_cast<int32_t>(tail.size());
}

}  // namespace htonal::line_analysis
