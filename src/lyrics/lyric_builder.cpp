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

void AddRecord(std::vector<Record>& records, int32_t& texts, int32_t startMs, std::string_view text) {
  bool shared = !records.empty() && records.back().text == text;
  records.push_back({startMs, text, shared ? records.back().textIndex : texts++});
}

void ClearLineText(LineText& t) {
  t.headLength = 0;
  t.tailLength = 0;
  t.timedBody.clear();
  t.units.clear();
  t.displayText.clear();
}

// Ascending as byte strings: by time, then by text; records that compare
// equal keep their order. Lyrics come almost in order (a line sung again
// later is the usual exception), so each record out of order is moved back
// into place; when that would move too much, stable_sort does the rest,
// which gives the same order since the moves so far kept equal records in
// their order.
void SortRecords(std::vector<Record>& records) {
  auto before = [](const Record& a, const Record& b) {
    return a.startMs != b.startMs ? a.startMs < b.startMs : a.text < b.text;
  };
  const auto first = records.begin();
  std::size_t budget = 16 * records.size() + 64;
  for (std::size_t i = 1; i < records.size(); ++i) {
    if (!before(records[i], records[i - 1])) continue;
    const auto place = std::upper_bound(first, first + i, records[i], before);
    const std::size_t moves = static_cast<std::size_t>(first + i - place);
    if (moves > budget) {
      std::stable_sort(first, records.end(), before);
      return;
    }
    budget -= moves;
    const Record moved = records[i];
    std::move_backward(place, first + i, first + i + 1);
    *place = moved;
  }
}

// Sorts the records, adds the two sentinels and analyses every text. The
// texts of the previous build are overwritten in place, so that a document
// built again keeps the memory of its strings.
void FillDocument(LyricDocument& doc, const std::string_view* header, int32_t offsetMs,
                  std::vector<Record>& records, int32_t texts, int32_t songLengthMs, int16_t loadedFlag) {
  doc.title = header[0];
  doc.artist = header[1];
  doc.album = header[2];
  doc.author = header[3];
  doc.offsetMs = offsetMs;

  doc.texts.resize(static_cast<std::size_t>(texts));
  ClearLineText(doc.texts[0]);
  // Text indices rise in the order of arrival, each first met just after the
  // index before it.
  std::size_t displayBytes = 0;
  int32_t analysed = 0;
  for (const Record& r : records) {
    LineText& text = doc.texts[static_cast<std::size_t>(r.textIndex)];
    if (r.textIndex != analysed) {
      AnalyseLyricLineInto(r.text, text);
      analysed = r.textIndex;
    }
    displayBytes += text.displayText.size() + 2;
  }

  SortRecords(records);

  const int32_t n = static_cast<int32_t>(records.size());
  doc.lines.assign(static_cast<std::size_t>(n) + 3, LyricLine{});
  doc.lastLine = n + 1;
  doc.lines[1].startMs = -kSentinelMarginMs;
  doc.allDisplayText.clear();
  doc.allDisplayText.reserve(displayBytes);
  doc.longestDisplay = 0;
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
  thread_local std::vector<Record> records;
  records.clear();
  records.reserve(compiled.size() / 24 + 1);
  int32_t texts = 1;
  while (more) {
    std::string_view line = NextLine(rest, more);
    std::size_t digits = std::min<std::size_t>(line.size(), 7);
    AddRecord(records, texts, ClampToInt(LeadingValue(line.substr(0, digits)), 0, kMaxLyricTimeMs),
              line.substr(digits));
  }
  // A text without records is no lyric: like "", it leaves the document.
  if (records.empty()) return;
  int32_t offsetMs =
      ClampToInt(LeadingValue(header[4]) - kCompiledOffsetBias, -kMaxOffsetMs, kMaxOffsetMs);
  FillDocument(doc, header, offsetMs, records, texts, songLengthMs, loadedFlag);
}

void BuildLyricDocumentFromText(LyricDocument& doc, std::string_view lrcText, int32_t songLengthMs,
                                int16_t loadedFlag) {
  thread_local CompiledLyric compiled;
  thread_local std::vector<Record> records;
  if (!CompileLyricsInto(lrcText, compiled)) return;
  records.clear();
  records.reserve(compiled.records.size());
  int32_t texts = 1;
  for (const CompiledRecord& r : compiled.records) {
    // Clamped as reading the record's seven digits back would clamp it.
    AddRecord(records, texts, std::clamp(r.startMs, 0, kMaxLyricTimeMs), compiled.Text(r));
  }
  const std::string_view header[4] = {compiled.header[0], compiled.header[1], compiled.header[2],
                                      compiled.header[3]};
  FillDocument(doc, header, ClampToInt(compiled.offsetMs, -kMaxOffsetMs, kMaxOffsetMs), records, texts,
               songLengthMs, loadedFlag);
}

}  // namespace htonal
