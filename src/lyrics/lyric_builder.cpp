#include "lyrics/lyric_builder.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "lyrics/line_analysis.h"
#include "lyrics/lyric_compiler.h"
#include "platform/gbk_text.h"

namespace htonal {
namespace {

struct Record {
  int32_t startMs;
  std::string_view text;
  int32_t textIndex;
};

std::string_view NextLine(std::string_view& rest, bool& more) {
  std::size_t end = rest.find("\r\n");
  std::string_view line = rest.substr(0, end);
  more = end != std::string_view::npos;
  rest.remove_prefix(more ? end + 2 : rest.size());
  return line;
}

}  // namespace

int32_t EndSentinelMs(int32_t songLengthMs) {
  int64_t t = static_cast<int64_t>(songLengthMs) + kSentinelMarginMs;
  return static_cast<int32_t>(std::min<int64_t>(t, std::numeric_limits<int32_t>::max()));
}

void ResetLyricDocument(LyricDocument& doc) {
  doc.title.clear();
  doc.artist.clear();
  doc.album.clear();
  doc.author.clear();
  doc.lines.clear();
  doc.texts.clear();
}

void ClearLyricState(LyricState& state) {
  ResetLyricDocument(state.document);
  state.document.loaded = 0;
  state.document.allDisplayText.clear();
  state.document.longestDisplay = 0;
  state.document.offsetMs = 0;
  state.document.lastLine = 0;
  state.clock = LyricClock{};
}

void BuildLyricDocument(LyricDocument& doc, std::string_view compiled, int32_t songLengthMs,
                        int16_t loadedFlag) {
  if (compiled.empty()) return;
  std::string_view rest = compiled;
  bool more = true;
  std::string_view header[5];
  for (std::string_view& field : header) field = more ? NextLine(rest, more) : std::string_view();

  // Records keep their order of arrival; a record whose text equals the one
  // before it (tags that shared one text) shares its analysis.
  std::vector<Record> records;
  records.reserve(compiled.size() / 24 + 1);
  int32_t texts = 1;
  while (more) {
    std::string_view line = NextLine(rest, more);
    std::size_t digits = std::min<std::size_t>(line.size(), 7);
    Record r{ClampToInt(LeadingValue(line.substr(0, digits)), 0, kMaxLyricTimeMs),
             line.substr(digits), 0};
    bool shared = !records.empty() && records.back().text == r.text;
    r.textIndex = shared ? records.back().textIndex : texts++;
    records.push_back(r);
  }
  // A text without records is no lyric: like "", it leaves the document.
  if (records.empty()) return;

  ResetLyricDocument(doc);
  doc.title = header[0];
  doc.artist = header[1];
  doc.album = header[2];
  doc.author = header[3];
  doc.offsetMs = ClampToInt(LeadingValue(header[4]) - kCompiledOffsetBias, -kMaxOffsetMs, kMaxOffsetMs);

  // Ascending as byte strings: by time, then by text.
  std::stable_sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
    return a.startMs != b.startMs ? a.startMs < b.startMs : a.text < b.text;
  });

  const int32_t n = static_cast<int32_t>(records.size());
  doc.texts.resize(static_cast<std::size_t>(texts));
  std::vector<bool> analysed(static_cast<std::size_t>(texts), false);
  doc.lines.assign(static_cast<std::size_t>(n) + 3, LyricLine{});
  doc.lastLine = n + 1;
  doc.lines[1].startMs = -kSentinelMarginMs;
  doc.allDisplayText.clear();
  doc.longestDisplay = 0;
  std::size_t displayBytes = 0;
  for (const Record& r : records) {
    if (!analysed[r.textIndex]) {
      doc.texts[r.textIndex] = AnalyseLyricLine(r.text);
      analysed[r.textIndex] = true;
    }
    displayBytes += doc.texts[r.textIndex].displayText.size() + 2;
  }
  doc.allDisplayText.reserve(displayBytes);
  for (int32_t i = 2; i <= n + 1; ++i) {
    const Record& r = records[static_cast<std::size_t>(i - 2)];
    doc.lines[i] = LyricLine{r.startMs, r.textIndex};
    const std::string& display = doc.texts[r.textIndex].displayText;
    doc.allDisplayText += "\r\n";
    doc.allDisplayText += display;
    doc.longestDisplay = std::max(doc.longestDisplay, static_cast<int32_t>(display.size()));
  }
  doc.lines[n + 2].startMs = EndSentinelMs(songLengthMs);
  doc.loaded = loadedFlag;
}

}  // namespace htonal
