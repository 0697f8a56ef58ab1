/*
 * Turns a loaded LyricDocument back into LRC text: a fixed header block, then one time tag and
 * display text per line.
 */
#include "lyrics/lrc_writer.h"

#include <algorithm>
#include <cstdio>

namespace htonal {

std::string LrcTimeTag(int32_t ms) {
  int32_t t = std::max<int32_t>(ms, 0);
  char buf[32];
  // 75203 ms: 75203 / 60000 = 1 minute, 15 seconds, and 203 / 10 = 20 hundredths, giving
  // "[01:15.20]".
  int n = std::snprintf(buf, sizeof buf, "[%02d:%02d.%02d]", t / 60000, t % 60000 / 1000, t % 1000 / 10);
  return std::string(buf, static_cast<std::size_t>(n));
}

std::string WriteLrcText(const LyricDocument& doc) {
  if (!doc.loaded || doc.lastLine <= 0) return "";
  std::string out;
  out.reserve(doc.allDisplayText.size() + static_cast<std::size_t>(doc.lastLine) * 12 + 128);
  out += "[ti:" + doc.title + "]\r\n";
  out += "[ar:" + doc.artist + "]\r\n";
  out += "[al:" + doc.album + "]\r\n";
  out += "[by:Veka]\r\n";
  out += "[offset:" + std::to_string(-static_cast<int64_t>(doc.offsetMs)) + "]";
  // Starts at 2, past the two leading sentinels; the second test keeps i inside the lines vector.
  for (int32_t i = 2; i <= doc.lastLine && i < doc.LineCount(); ++i) {
    out += "\r\n";
    out += LrcTimeTag(doc.lines[i].startMs);
    out += doc.Text(i).displayText;
  }
  return out;
}

}  // namespace htonal
