#include "lyrics/lyric_offset.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace htonal {

void ShiftLyricOffset(LyricDocument& doc, int32_t deltaMs) {
  if (!doc.loaded) return;
  int64_t v = static_cast<int64_t>(doc.offsetMs) + deltaMs;
  doc.offsetMs = static_cast<int32_t>(std::clamp<int64_t>(v, -kMaxOffsetMs, kMaxOffsetMs));
}

void ResetLyricOffset(LyricDocument& doc) {
  if (!doc.loaded) return;
  doc.offsetMs = 0;
}

void ApplyOffsetToTimes(LyricDocument& doc, int32_t songLengthMs) {
  if (!doc.loaded || doc.offsetMs == 0) return;
  // A time beyond the readable limit would be written as a tag that no reader
  // takes, and the line would be lost from the saved lyric.
  const int32_t latest = std::clamp(songLengthMs, 0, kMaxLyricTimeMs);
  for (int32_t i = 2; i <= doc.lastLine && i < doc.LineCount(); ++i) {
    int64_t t = static_cast<int64_t>(doc.lines[i].startMs) + doc.offsetMs;
    doc.lines[i].startMs = static_cast<int32_t>(std::clamp<int64_t>(t, 0, latest));
  }
  doc.offsetMs = 0;
}

std::string OffsetMenuText(int32_t offsetMs) {
  // Hundredths of a second, half a hundredth rounded up.
  int64_t centis = (std::llabs(static_cast<int64_t>(offsetMs)) + 5) / 10;
  char number[32];
  std::snprintf(number, sizeof number, "%lld.%02lld", static_cast<long long>(centis / 100),
                static_cast<long long>(centis % 100));
  std::string text = "\xB8\xE8\xB4\xCA\xC6\xAB\xD2\xC6\xC1\xBF\xA3\xBA";  // "歌词偏移量："
  if (offsetMs < 0) text += "\xCC\xE1\xC7\xB0";                          // "提前"
  if (offsetMs > 0) text += "\xD6\xCD\xBA\xF3";                          // "滞后"
  text += number;
  text += "\xC3\xEB";  // "秒"
  return text;
}

}  // namespace htonal
