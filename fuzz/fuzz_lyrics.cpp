// Fuzzing the whole lyric pipeline: bytes as a lyric file is read, normalised,
// compiled and built, and built directly from the text (the same document);
// the short routes of conversion, cleaning and compiling against the plain
// ones (the same bytes); the clock in all four window modes; the offset;
// writing the lyric back and reading what was written. The cleaning,
// time-tag and line analysis functions are also run directly on the input's
// lines and tags.
//
// Built with libFuzzer as fuzz_lyrics (HTONAL_FUZZ=ON), or with
// HTONAL_FUZZ_REPLAY as fuzz_lyrics_replay: a main() that runs the same entry
// point over the files and folders given on its command line.
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "lyrics/line_analysis.h"
#include "lyrics/lrc_writer.h"
#include "lyrics/lyric_builder.h"
#include "lyrics/lyric_clock.h"
#include "lyrics/lyric_compiler.h"
#include "lyrics/lyric_normalizer.h"
#include "lyrics/lyric_offset.h"
#include "lyrics/lyric_reader.h"
#include "platform/codepage.h"
#include "platform/gbk_text.h"

namespace {

using namespace htonal;

// A broken invariant ends the run as a crash in both builds.
[[noreturn]] void Fail(const char* what, int line) {
  std::fprintf(stderr, "fuzz_lyrics.cpp:%d: check failed: %s\n", line, what);
  std::abort();
}
#define CHECK(cond)                   \
  do {                                \
    if (!(cond)) Fail(#cond, __LINE__); \
  } while (0)

// The last four input bytes, little-endian: the parameters of one run.
uint32_t TailWord(std::string_view data) {
  uint32_t w = 0;
  for (std::size_t i = data.size() >= 4 ? data.size() - 4 : 0; i < data.size(); ++i) {
    w = (w >> 8) | (static_cast<uint32_t>(static_cast<unsigned char>(data[i])) << 24);
  }
  return w;
}

// Mostly ordinary song lengths, sometimes one at the int32 limit or negative.
int32_t SongLength(uint32_t w) {
  switch (w >> 30) {
    case 0:
    case 1:
      return static_cast<int32_t>(w % 10000001);
    case 2:
      return INT32_MAX - static_cast<int32_t>(w & 0xFFFF);
    default:
      return -static_cast<int32_t>(w & 0xFFFF);
  }
}

// Where the views' byte sums go, so that the reads are not optimised away.
volatile unsigned gSink = 0;

// Reads every byte the frame points to, so that a dangling view shows up
// under AddressSanitizer.
class CheckingView : public LyricView {
 public:
  void ShowLyricFrame(const LyricFrame& frame) override {
    for (std::string_view s : {frame.currentText, frame.rows[0].text, frame.rows[0].body,
                               frame.rows[1].text, frame.rows[1].body}) {
      for (char c : s) sum_ += static_cast<unsigned char>(c);
    }
    CHECK(frame.fillRow >= -1 && frame.fillRow <= 1);
    CHECK(frame.fillPx >= 0 && frame.fillPx <= kDesktopCellPx * (kMaxUnitField + 2));
  }
  unsigned sum() const { return sum_; }

 private:
  unsigned sum_ = 0;
};

// Taken as int, so that the lower bound is checked whatever the field's type.
bool IsUnitField(int32_t value) { return value >= 0 && value <= kMaxUnitField; }

void CheckLineText(const LineText& t) {
  CHECK(t.units.size() == t.timedBody.size());
  CHECK(t.headLength >= 0 && t.tailLength >= 0);
  CHECK(static_cast<std::size_t>(t.headLength) + static_cast<std::size_t>(t.tailLength) <=
        t.displayText.size());
  for (const UnitRecord& u : t.units) {
    CHECK(IsUnitField(u.byteStart));
    CHECK(IsUnitField(u.unitStart));
    CHECK(u.charBytes == 1 || u.charBytes == 2);
    CHECK(u.charUnits >= u.charBytes);
  }
}

void CheckDocument(const LyricDocument& doc, int32_t songLengthMs) {
  if (doc.lastLine == 0) return;
  CHECK(doc.LineCount() == doc.lastLine + 2);
  CHECK(doc.lines[1].startMs == -kSentinelMarginMs);
  CHECK(doc.lines[doc.lastLine + 1].startMs == EndSentinelMs(songLengthMs));
  CHECK(doc.offsetMs >= -kMaxOffsetMs && doc.offsetMs <= kMaxOffsetMs);
  for (int32_t i = 2; i <= doc.lastLine; ++i) {
    CHECK(doc.lines[i].startMs >= 0 && doc.lines[i].startMs <= kMaxLyricTimeMs);
    CHECK(doc.lines[i].startMs >= doc.lines[i - 1].startMs);
    CHECK(doc.lines[i].textIndex > 0 && doc.lines[i].textIndex < static_cast<int32_t>(doc.texts.size()));
  }
  for (const LineText& t : doc.texts) CheckLineText(t);
}

// Building straight from the text gives the document that compiling and
// building gives: into a new document, and into one that the previous input
// built (whose memory is reused).
void CheckDirectBuild(std::string_view text, const LyricDocument& built, int32_t songLengthMs) {
  LyricDocument fresh;
  BuildLyricDocumentFromText(fresh, text, songLengthMs, 1);
  CHECK(fresh == built);
  static LyricDocument reused;
  if (built.lastLine == 0) return;  // the text leaves a document as it was
  BuildLyricDocumentFromText(reused, text, songLengthMs, 1);
  CHECK(reused == built);
}

// The clock's functions at one position.
void CheckPosition(const LyricDocument& doc, int32_t position, int32_t songLengthMs) {
  int32_t line = FindCurrentLine(doc, position, songLengthMs);
  if (doc.lastLine == 0) {
    CHECK(line == 0);
    return;
  }
  CHECK(line >= 1 && line <= doc.lastLine);
  if (position != 0 && position != songLengthMs) {
    const int64_t q = static_cast<int64_t>(position) - doc.offsetMs;
    if (line > 1) CHECK(doc.lines[line].startMs <= q);
    if (line < doc.lastLine) CHECK(doc.lines[line + 1].startMs > q);
  }
  double f = LineFraction(doc, line, position, songLengthMs);
  CHECK(f >= 0 && f <= 1);
  int32_t step = ListStep(doc, line, position, songLengthMs);
  CHECK(step >= 0 && step <= 20);
  FillPoint p = FillBoundaryPoint(doc, line, position, songLengthMs);
  CHECK(p.frac >= 0 && p.frac <= 1);
  int32_t px = FillWidthPixels(doc, line, position, songLengthMs);
  CHECK(px >= 0 && px <= kDesktopCellPx * (kMaxUnitField + 2));
  int32_t progress = PositionToListProgress(doc, position, songLengthMs);
  ListProgressToPosition(doc, progress, songLengthMs);
  ListProgressToPosition(doc, -progress - 7, songLengthMs);
}

// Positions around the song's edges and the lines' starts.
void RunClock(LyricState& state, int32_t songLengthMs, uint32_t w) {
  const LyricDocument& doc = state.document;
  int32_t positions[48];
  int n = 0;
  for (int32_t p : {0, 1, -1, songLengthMs, songLengthMs - 1, INT32_MIN, INT32_MAX,
                    static_cast<int32_t>(w), static_cast<int32_t>(w % 600000)}) {
    positions[n++] = p;
  }
  const int32_t step = std::max(1, doc.lastLine / 12);
  for (int32_t i = 2; i <= doc.lastLine && n + 3 <= 48; i += step) {
    int32_t t = doc.lines[i].startMs + doc.offsetMs;
    positions[n++] = t - 1;
    positions[n++] = t;
    positions[n++] = t + 37;
  }
  for (int i = 0; i < n; ++i) CheckPosition(doc, positions[i], songLengthMs);

  CheckingView view;
  for (int32_t mode : {kModeTooltip, kModeList, kModeDesktopSingle, kModeDesktopDouble}) {
    state.clock = LyricClock{};
    LyricDisplaySettings settings{mode, true, songLengthMs};
    for (int i = 0; i < n; ++i) {
      UpdateLyricDisplay(state, settings, &view, positions[i]);
      UpdateLyricDisplay(state, settings, &view, positions[i]);  // the same line again
      if (doc.loaded) CHECK(state.clock.shownLine == state.clock.currentLine);
    }
    settings.lyricsOn = false;
    UpdateLyricDisplay(state, settings, &view, positions[0]);
  }
  gSink = view.sum();
}

// Writing the lyric and compiling what was written gives the same times,
// offset and header values, as long as every time is whole hundredths (the
// writer keeps no more). Each line's text is what reading its display text
// gives; with HTONAL_FUZZ_STRICT_ROUND_TRIP also the display text itself,
// which needs cleaning to change nothing in a text it has cleaned before (see
// README.md for the inputs where it still does).
void CheckRoundTrip(const LyricDocument& doc, int32_t songLengthMs) {
  std::string written = WriteLrcText(doc);
  CHECK(!written.empty());
  LyricDocument again;
  BuildLyricDocument(again, CompileLyrics(written), songLengthMs, 1);
  for (int32_t i = 2; i <= doc.lastLine; ++i) {
    if (doc.lines[i].startMs % 10 != 0) return;
  }
  CHECK(again.lastLine == doc.lastLine);
  CHECK(again.offsetMs == doc.offsetMs);
  CHECK(again.title == doc.title && again.artist == doc.artist && again.album == doc.album);
  for (int32_t i = 2; i <= doc.lastLine; ++i) {
    CHECK(again.lines[i].startMs == doc.lines[i].startMs);
    const std::string_view shown = doc.Text(i).displayText;
    // A lone CR and LF with a "~" between them become a line break once the
    // "~" leaves the display text; the written line then reads back as two.
    if (shown.find("\r\n") != std::string_view::npos) continue;
    const TextBuffer reread = AnalyseLyricLine(TrimSpaces(CleanLyricSegment(shown))).displayText;
    CHECK(again.Text(i).displayText == reread);
#ifdef HTONAL_FUZZ_STRICT_ROUND_TRIP
    CHECK(reread == shown);
#endif
  }
  ResetLyricOffset(again);
  CHECK(again.offsetMs == 0);
}

// The one-walk cleaning that the compiler's short route takes gives what
// CleanLyricSegment gives, whenever it takes a segment.
void CheckBlankedCleaning(std::string_view segment) {
  if (ContainsAnyAscii(segment, "[]\r\n")) return;
  std::string walked;
  if (CleanBlankedSegmentInto(segment, walked)) CHECK(walked == CleanLyricSegment(segment));
}

// The short routes of conversion and compiling give what the plain ones
// give, byte for byte: the input's bytes taken as UTF-8 and as UTF-16, and
// the text compiled. The conversions look at the first 2 KB only: iconv
// alone takes time in proportion to the rest of the input at every
// character it cannot convert, and random bytes are full of those.
void CheckShortRoutes(std::string_view bytes, std::string_view text) {
  const std::string_view head = bytes.substr(0, 2048);
  CHECK(Utf8ToGbk(head) == Utf8ToGbkPlain(head));
  CHECK(Utf16LeBytesToGbk(head) == Utf16LeBytesToGbkPlain(head));
  CHECK(CompileLyrics(text) == CompileLyricsPlain(text));
}

// The slice functions on every line of the text and on the tags and the
// segments between tags within each line. NormalizeTimeTag gets the time tags
// that FindLyricTag matches, the only text it is made for.
void RunSlices(std::string_view text) {
  int lines = 0;
  for (std::size_t start = 0; start <= text.size() && lines < 200; ++lines) {
    std::size_t end = std::min(text.find("\r\n", start), text.size());
    std::string_view line = text.substr(start, end - start);
    start = end + 2;

    CheckLineText(AnalyseLyricLine(line));
    CHECK(AnalyseLyricLine(line) == AnalyseLyricLinePlain(line));
    CheckLineText(AnalyseLyricLine(CleanLyricSegment(line)));
    CheckBlankedCleaning(line);

    std::size_t from = 0;
    for (int tags = 0; tags < 64; ++tags) {
      TagMatch m = FindLyricTag(line, from);
      if (m.kind == TagKind::kNone) break;
      CHECK(m.begin >= from && m.end > m.begin && m.end <= line.size());
      CHECK(line[m.begin] == '[' && line[m.end - 1] == ']');
      std::string_view tag = line.substr(m.begin, m.end - m.begin);
      if (m.kind == TagKind::kTime) {
        std::string t = NormalizeTimeTag(tag);
        if (!t.empty()) CHECK(NormalizeTimeTag(t) == t);
        TimeTagMs(tag.substr(1, tag.size() - 2));
      }
      std::string segment = CleanLyricSegment(line.substr(from, m.begin - from));
      CheckLineText(AnalyseLyricLine(segment));
      CheckBlankedCleaning(line.substr(from, m.begin - from));
      from = m.end;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const uint32_t w = TailWord(bytes);
  const int32_t songLengthMs = SongLength(w);

  std::string decoded = DecodeTextBytes(bytes);
  CHECK(decoded.size() <= kMaxLyricFileBytes);
  std::string text = ApplyMarkTrailer(decoded);
  RunSlices(text);
  CheckShortRoutes(bytes, text);

  std::string compiled = CompileLyrics(text);
  LyricState state;
  BuildLyricDocument(state.document, compiled, songLengthMs, 1);
  LyricDocument& doc = state.document;
  CHECK(compiled.empty() == (doc.lastLine == 0));
  CheckDirectBuild(text, doc, songLengthMs);
  CheckDocument(doc, songLengthMs);
  RunClock(state, songLengthMs, w);
  if (doc.lastLine == 0) return 0;
  CheckRoundTrip(doc, songLengthMs);

  // The offset moved, applied to the times, and the lyric written again.
  ShiftLyricOffset(doc, static_cast<int32_t>(w) >> 8);
  CHECK(doc.offsetMs >= -kMaxOffsetMs && doc.offsetMs <= kMaxOffsetMs);
  OffsetMenuText(doc.offsetMs);
  const bool shifted = doc.offsetMs != 0;
  ApplyOffsetToTimes(doc, songLengthMs);
  CHECK(doc.offsetMs == 0);
  for (int32_t i = 2; i <= doc.lastLine && shifted; ++i) {
    CHECK(doc.lines[i].startMs >= 0 && doc.lines[i].startMs <= std::max(0, songLengthMs));
  }
  RunClock(state, songLengthMs, w >> 3);
  // Every line is written with a time that reading takes back.
  LyricState rewritten;
  BuildLyricDocument(rewritten.document, CompileLyrics(WriteLrcText(doc)), songLengthMs, 1);
  CHECK(rewritten.document.lastLine > 0);
  CheckDocument(rewritten.document, songLengthMs);
  RunClock(rewritten, songLengthMs, w);
  LrcTimeTag(static_cast<int32_t>(w));
  ClearLyricState(state);
  CHECK(FindCurrentLine(state.document, 1, songLengthMs) == 0);
  return 0;
}

#ifdef HTONAL_FUZZ_REPLAY
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

// Runs the entry point on every file named, and on every file under every
// folder named. Fails when there was no file at all.
int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  for (int i = 1; i < argc; ++i) {
    fs::path arg(argv[i]);
    if (fs::is_directory(arg)) {
      for (const auto& entry : fs::recursive_directory_iterator(arg)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
      }
    } else if (fs::is_regular_file(arg)) {
      files.push_back(arg);
    } else {
      std::fprintf(stderr, "fuzz_lyrics_replay: no such file or folder: %s\n", argv[i]);
      return 1;
    }
  }
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::fprintf(stderr, "%s\n", file.c_str());
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
  std::fprintf(stderr, "fuzz_lyrics_replay: %zu inputs\n", files.size());
  return files.empty() ? 1 : 0;
}
#endif
