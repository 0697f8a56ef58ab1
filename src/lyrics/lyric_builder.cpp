#include "lyrics/lyric_builder.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <vector>

#include "lyrics/line_analysis.h"
#include "lyrics/lyric_compiler.h"
#include "platform/gbk_text.h"

namespace htonal {
namespace {

// The records of a lyric as they arrive: each a time and the index of its
// text. A record is as small as a LyricLine, so that sorting moves 8 bytes
// per place, and the texts are looked up only to order records of one time.
struct Records {
  std::vector<LyricLine> lines;
  std::vector<std::string_view> texts;  // by text index; texts[0] is the sentinels' ""

  void Clear(std::size_t expected) {
    lines.clear();
    lines.reserve(expected);
    texts.clear();
    texts.reserve(expected + 1);
    texts.emplace_back();
  }
  // A record whose text equals the one before it (tags that shared one text)
  // shares its analysis.
  void Add(int32_t startMs, std::string_view text) {
    const bool shared = !lines.empty() && texts.back() == text;
    if (!shared) texts.push_back(text);
    lines.push_back({startMs, static_cast<int32_t>(texts.size()) - 1});
  }
};

// The records of a compiled lyric, as Records::Add would add them one by
// one. The arrays are sized for all records first (and the texts cut back
// after), so the loop writes each record without a capacity test; a text is
// compared with the one before only when it is a different piece of storage
// (the tags of one line share one piece).
void AddCompiledRecords(const CompiledLyric& compiled, Records& records) {
  const std::size_t n = compiled.records.size();
  records.lines.resize(n);
  records.texts.resize(n + 1);
  LyricLine* line = records.lines.data();
  std::string_view* text = records.texts.data();  // the last text added
  for (const CompiledRecord& r : compiled.records) {
    const std::string_view next = compiled.Text(r);
    const bool shared = line != records.lines.data() &&
                        ((next.data() == text->data() && next.size() == text->size()) || *text == next);
    if (!shared) *++text = next;
    // Clamped as reading the record's seven digits back would clamp it.
    const auto textIndex = static_cast<int32_t>(text - records.texts.data());
    *line++ = LyricLine{std::clamp(r.startMs, 0, kMaxLyricTimeMs), textIndex};
  }
  records.texts.erase(records.texts.begin() + (text - records.texts.data()) + 1, records.texts.end());
}

std::string_view NextLine(std::string_view& rest, bool& more) {
  std::size_t end = rest.find("\r\n");
  std::string_view line = rest.substr(0, end);
  more = end != std::string_view::npos;
  rest.remove_prefix(more ? end + 2 : rest.size());
  return line;
}

void ClearLineText(LineText& t) {
  t.headLength = 0;
  t.tailLength = 0;
  t.timedBody.clear();
  t.units.clear();
  t.displayText.clear();
}

// Writes the records to `out` ascending as byte strings: by time, then by
// text; records that compare equal keep their order. Text indices grow in
// the order records arrive (records of one index are equal whole), so
// comparing them last makes every two different records unequal, and any
// sort gives that one order.
//
// Lyrics come almost in order: a line sung again later is the usual
// exception, its later records standing among the lines until that time. So
// the records are kept in place as a rising run, and a record that comes
// before the run's end takes the run's records after it out to a side list
// (a record leaves the run at most once); the side list, short for a lyric,
// is sorted and merged with the run.
void SortRecordsInto(Records& records, LyricLine* out) {
  const std::vector<std::string_view>& texts = records.texts;
  auto before = [&texts](const LyricLine& a, const LyricLine& b) {
    if (a.startMs != b.startMs) return a.startMs < b.startMs;
    if (a.textIndex == b.textIndex) return false;
    const std::string_view ta = texts[static_cast<std::size_t>(a.textIndex)];
    const std::string_view tb = texts[static_cast<std::size_t>(b.textIndex)];
    return ta != tb ? ta < tb : a.textIndex < b.textIndex;
  };
  std::vector<LyricLine>& lines = records.lines;
  thread_local std::vector<LyricLine> side;
  side.clear();
  std::size_t run = 0;
  for (const LyricLine record : lines) {
    while (run > 0 && before(record, lines[run - 1])) side.push_back(lines[--run]);
    lines[run++] = record;
  }
  std::sort(side.begin(), side.end(), before);
  std::merge(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(run), side.begin(), side.end(), out, before);
}

// Copies n bytes; a display text is mostly under 32 bytes, and for those
// two overlapping copies of a fixed size cost less than a call to memcpy.
inline void CopyShort(char* to, const char* from, std::size_t n) {
  auto copy = [&](auto word) {
    std::memcpy(&word, from, sizeof word);
    decltype(word) last;
    std::memcpy(&last, from + n - sizeof word, sizeof word);
    std::memcpy(to, &word, sizeof word);
    std::memcpy(to + n - sizeof word, &last, sizeof word);
  };
  if (n >= 16 && n <= 32) {
    copy(std::array<char, 16>{});
  } else if (n >= 8 && n < 16) {
    copy(uint64_t{});
  } else if (n >= 4 && n < 8) {
    copy(uint32_t{});
  } else if (n < 4) {
    for (std::size_t k = 0; k < n; ++k) to[k] = from[k];
  } else {
    std::memcpy(to, from, n);
  }
}

// Sorts the records, adds the two sentinels and analyses every text. The
// texts of the previous build are overwritten in place, so that a document
// built again keeps the memory of its strings.
void FillDocument(LyricDocument& doc, const std::string_view* header, int32_t offsetMs, Records& records,
                  int32_t songLengthMs, int16_t loadedFlag) {
  doc.title = header[0];
  doc.artist = header[1];
  doc.album = header[2];
  doc.author = header[3];
  doc.offsetMs = offsetMs;

  const std::size_t textCount = records.texts.size();
  doc.texts.resize(textCount);
  ClearLineText(doc.texts[0]);
  // The display texts by text index, gathered as the texts are analysed, so
  // that putting them together reads this array and not every LineText again.
  thread_local std::vector<std::string_view> displays;
  displays.resize(textCount);
  for (std::size_t t = 1; t < textCount; ++t) {
    AnalyseLyricLineInto(records.texts[t], doc.texts[t]);
    displays[t] = doc.texts[t].displayText;
  }

  const std::size_t n = records.lines.size();
  doc.lines.resize(n + 3);
  doc.lines[0] = LyricLine{};
  doc.lines[1] = LyricLine{-kSentinelMarginMs, 0};
  SortRecordsInto(records, doc.lines.data() + 2);
  doc.lines[n + 2] = LyricLine{EndSentinelMs(songLengthMs), 0};
  doc.lastLine = static_cast<int32_t>(n) + 1;

  // Every display text behind a CR LF, written into one buffer sized once.
  std::size_t displayBytes = 0;
  const std::span<const LyricLine> sorted(doc.lines.data() + 2, n);
  for (const LyricLine& line : sorted) displayBytes += displays[static_cast<std::size_t>(line.textIndex)].size() + 2;
  doc.allDisplayText.resize(displayBytes);
  char* out = doc.allDisplayText.data();
  std::size_t longest = 0;
  for (const LyricLine& line : sorted) {
    const std::string_view display = displays[static_cast<std::size_t>(line.textIndex)];
    std::memcpy(out, "\r\n", 2);
    CopyShort(out + 2, display.data(), display.size());
    out += display.size() + 2;
    longest = std::max(longest, display.size());
  }
  doc.longestDisplay = static_cast<int32_t>(longest);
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

  // Records keep their order of arrival.
  thread_local Records records;
  records.Clear(compiled.size() / 24 + 1);
  while (more) {
    std::string_view line = NextLine(rest, more);
    std::size_t digits = std::min<std::size_t>(line.size(), 7);
    records.Add(ClampToInt(LeadingValue(line.substr(0, digits)), 0, kMaxLyricTimeMs), line.substr(digits));
  }
  // A text without records is no lyric: like "", it leaves the document.
  if (records.lines.empty()) return;
  int32_t offsetMs =
      ClampToInt(LeadingValue(header[4]) - kCompiledOffsetBias, -kMaxOffsetMs, kMaxOffsetMs);
  FillDocument(doc, header, offsetMs, records, songLengthMs, loadedFlag);
}

void BuildLyricDocumentFromText(LyricDocument& doc, std::string_view lrcText, int32_t songLengthMs,
                                int16_t loadedFlag) {
  thread_local CompiledLyric compiled;
  thread_local Records records;
  if (!CompileLyricsInto(lrcText, compiled)) return;
  records.Clear(compiled.records.size());
  AddCompiledRecords(compiled, records);
  const std::string_view header[4] = {compiled.header[0], compiled.header[1], compiled.header[2],
                                      compiled.header[3]};
  FillDocument(doc, header, ClampToInt(compiled.offsetMs, -kMaxOffsetMs, kMaxOffsetMs), records,
               songLengthMs, loadedFlag);
}

}  // namespace htonal
