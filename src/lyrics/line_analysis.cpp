#include "lyrics/line_analysis.h"

#include <algorithm>
#include <cstring>

#include "platform/gbk_text.h"

namespace htonal {
namespace {

constexpr std::string_view kFullColon = "\xA3\xBA";  // "："

bool IsHalfWidthUntimed(char c) {
  return c == ' ' || c == ',' || c == '.' || c == '?' || c == '!';
}

// "，" "。" "？" "！"
bool IsFullWidthUntimed(char lead, char trail) {
  const unsigned char l = static_cast<unsigned char>(lead), t = static_cast<unsigned char>(trail);
  return l == 0xA3 ? (t == 0xAC || t == 0xBF || t == 0xA1) : l == 0xA1 && t == 0xA3;
}

std::size_t TildeRun(std::string_view s, std::size_t i) {
  std::size_t j = i;
  while (j < s.size() && s[j] == '~') ++j;
  return j - i;
}

// The head note's text with blanks trimmed and its trailing colons removed.
std::string_view HeadNoteText(std::string_view inner) {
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

}  // namespace

LineText AnalyseLyricLine(std::string_view text) {
  LineText line;
  AnalyseLyricLineInto(text, line);
  return line;
}

void AnalyseLyricLineInto(std::string_view text, LineText& line) {
  std::string& shown = line.displayText;
  shown.clear();
  if (text.starts_with('(')) {
    std::size_t close = FindAsciiChar(text, ')', 1);
    if (close != kNotFound) {
      shown.append(HeadNoteText(text.substr(1, close - 1)));
      shown.append(kFullColon);
      text.remove_prefix(close + 1);
    }
  }
  const std::size_t headLength = shown.size();
  // The tail note: from the last "(" on, when the last character is ")".
  std::string_view tail;
  if (!text.empty() && text.back() == ')' && IsCharStart(text, 0, text.size() - 1)) {
    std::size_t lastOpen = FindLastAsciiChar(text, '(');
    if (lastOpen != kNotFound) {
      tail = text.substr(lastOpen);
      text = text.substr(0, lastOpen);
    }
  }

  // Written through pointers into buffers sized for the most the text can
  // give: every character is shown at most once and timed at most once.
  // Resizing without clearing first fills only what the last use lacked.
  shown.resize(headLength + text.size() + tail.size());
  line.timedBody.resize(text.size());
  line.units.resize(text.size());
  char* shownOut = shown.data() + headLength;
  char* timedOut = line.timedBody.data();
  UnitRecord* unitOut = line.units.data();
  const char* p = text.data();
  const std::size_t size = text.size();
  int32_t bytePos = 0, unitPos = 0;
  std::size_t i = 0;
  while (i < size) {
    const char c = p[i];
    const std::size_t n = IsLeadByte(c) && i + 1 < size ? 2 : 1;
    if (n == 1 && c == '(') {
      // A middle note: shown whole, no units. An unclosed one runs to the end.
      std::size_t close = FindAsciiChar(text, ')', i + 1);
      std::size_t end = close == kNotFound ? size : close + 1;
      std::memcpy(shownOut, p + i, end - i);
      shownOut += end - i;
      bytePos += static_cast<int32_t>(end - i);
      i = end;
      continue;
    }
    shownOut[0] = c;
    shownOut[n - 1] = p[i + n - 1];
    shownOut += n;
    const bool untimed = n == 1 ? IsHalfWidthUntimed(c) : IsFullWidthUntimed(c, p[i + 1]);
    if (untimed) {
      bytePos += static_cast<int32_t>(n);
      i += n;
      i += TildeRun(text, i);
      continue;
    }
    // The character's own units, then one more per "~" behind it.
    const std::size_t tildes = TildeRun(text, i + n);
    const UnitRecord record{std::min(bytePos, kMaxUnitField), std::min(unitPos, kMaxUnitField),
                            static_cast<int32_t>(n), static_cast<int32_t>(n + tildes)};
    unitOut[0] = record;
    unitOut[n - 1] = record;
    timedOut[0] = c;
    timedOut[n - 1] = p[i + n - 1];
    for (std::size_t k = n; k < n + tildes; ++k) {
      unitOut[k] = record;
      timedOut[k] = '~';
    }
    unitOut += n + tildes;
    timedOut += n + tildes;
    bytePos += static_cast<int32_t>(n);
    unitPos += static_cast<int32_t>(n + tildes);
    i += n + tildes;
  }
  if (!tail.empty()) std::memcpy(shownOut, tail.data(), tail.size());
  shownOut += tail.size();
  shown.resize(static_cast<std::size_t>(shownOut - shown.data()));
  line.timedBody.resize(static_cast<std::size_t>(timedOut - line.timedBody.data()));
  line.units.resize(static_cast<std::size_t>(unitOut - line.units.data()));
  line.headLength = static_cast<int32_t>(headLength);
  line.tailLength = static_cast<int32_t>(tail.size());
}

}  // namespace htonal
