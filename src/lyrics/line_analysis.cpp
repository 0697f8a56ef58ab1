#include "lyrics/line_analysis.h"

#include <algorithm>

#include "platform/gbk_text.h"

namespace htonal {
namespace {

constexpr std::string_view kFullColon = "\xA3\xBA";  // "："

bool IsHalfWidthUntimed(char c) {
  return c == ' ' || c == ',' || c == '.' || c == '?' || c == '!';
}

// "，" "。" "？" "！"
bool IsFullWidthUntimed(std::string_view ch) {
  return ch == "\xA3\xAC" || ch == "\xA1\xA3" || ch == "\xA3\xBF" || ch == "\xA3\xA1";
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
  std::string head;
  if (text.starts_with('(')) {
    std::size_t close = FindAsciiChar(text, ')', 1);
    if (close != kNotFound) {
      head.append(HeadNoteText(text.substr(1, close - 1)));
      head.append(kFullColon);
      text.remove_prefix(close + 1);
    }
  }
  std::string_view tail;
  std::size_t lastOpen = FindLastAsciiChar(text, '(');
  if (lastOpen != kNotFound && FindLastAsciiChar(text, ')') + 1 == text.size()) {
    tail = text.substr(lastOpen);
    text = text.substr(0, lastOpen);
  }

  std::string& shown = line.displayText;
  shown.reserve(head.size() + text.size() + tail.size());
  shown = head;
  line.timedBody.reserve(text.size());
  int32_t bytePos = 0, unitPos = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t n = CharSize(text, i);
    std::string_view ch = text.substr(i, n);
    if (n == 1 && ch[0] == '(') {
      // A middle note: shown whole, no units. An unclosed one runs to the end.
      std::size_t close = FindAsciiChar(text, ')', i + 1);
      std::size_t end = close == kNotFound ? text.size() : close + 1;
      shown.append(text.substr(i, end - i));
      bytePos += static_cast<int32_t>(end - i);
      i = end;
      continue;
    }
    if ((n == 1 && IsHalfWidthUntimed(ch[0])) || (n == 2 && IsFullWidthUntimed(ch))) {
      shown.append(ch);
      bytePos += static_cast<int32_t>(n);
      i += n;
      i += TildeRun(text, i);
      continue;
    }
    std::size_t tildes = TildeRun(text, i + n);
    int32_t units = static_cast<int32_t>(n + tildes);
    UnitRecord record{std::min(bytePos, kMaxUnitField), std::min(unitPos, kMaxUnitField),
                      static_cast<int32_t>(n), units};
    line.units.insert(line.units.end(), static_cast<std::size_t>(units), record);
    line.timedBody.append(text.substr(i, n + tildes));
    shown.append(ch);
    bytePos += static_cast<int32_t>(n);
    unitPos += units;
    i += n + tildes;
  }
  shown.append(tail);
  line.headLength = static_cast<int32_t>(head.size());
  line.tailLength = static_cast<int32_t>(tail.size());
  return line;
}

}  // namespace htonal
