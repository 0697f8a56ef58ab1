// Timings of the lyric engine: reading and building a 32 KB lyric file of
// about 1000 lines (directly, and through the compiled text), and one tick of
// the lyric clock. Two kinds of lyric: plain double-byte lines, and lyrics as
// they are downloaded (blanks between phrases, English words, full-width
// marks now and then), as GBK, UTF-8 and UTF-16 with a byte-order mark.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "lyrics/line_analysis.h"
#include "lyrics/lyric_builder.h"
#include "lyrics/lyric_clock.h"
#include "lyrics/lyric_compiler.h"
#include "lyrics/lyric_normalizer.h"
#include "lyrics/lyric_reader.h"
#include "platform/codepage.h"

namespace {

using namespace htonal;

// Deterministic pseudo-random numbers (a 32-bit LCG).
struct Lcg {
  uint32_t state = 12345;
  uint32_t Next(uint32_t bound) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % bound;
  }
};

std::string TimeTag(int32_t ms) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "[%02d:%02d.%02d]", ms / 60000, ms % 60000 / 1000, ms % 1000 / 10);
  return buf;
}

// A GBK LRC text: header tags, an offset, then timed lines of 6 to 13
// characters with some "~", head, middle and tail notes, punctuation, a few
// interludes and a few lines with two tags. Lines are added until the text
// holds targetBytes bytes or maxLines lines.
struct GeneratedLyric {
  std::string text;
  int32_t lines = 0;    // text lines
  int32_t records = 0;  // time tags
  int32_t songLengthMs = 0;
};

// The Chinese characters the lyrics are made of, three UTF-8 bytes each.
const std::string kPool =
    "我你他她的爱在心里风雨梦想天空月亮星光夜晚温柔时间回忆眼泪微笑等待远方故事城市街头季节花开落下走过"
    "永远相信未来青春歌声思念离别拥抱快乐孤单寂寞秘密约定窗外阳光海边岁月";

std::string PoolCharacter(Lcg& rng) { return kPool.substr(3 * rng.Next(static_cast<uint32_t>(kPool.size() / 3)), 3); }

GeneratedLyric GenerateLyric(std::size_t targetBytes, int32_t maxLines) {
  static const char* const kHeadNotes[] = {"(男)", "(女)", "(合)"};
  Lcg rng;
  std::string utf8 =
      "[ti:晴天的约定]\r\n[ar:林小雨]\r\n[al:岁月如歌]\r\n[by:Veka]\r\n[offset:300]\r\n";
  GeneratedLyric out;
  int32_t ms = 12000;
  for (int32_t i = 0; i < maxLines; ++i) {
    std::string line = TimeTag(ms);
    // A line sung again two minutes later; its odd time is no other line's.
    bool twice = i % 50 == 7;
    if (twice) {
      char buf[32];
      int32_t again = ms + 120005;
      std::snprintf(buf, sizeof buf, "[%02d:%02d.%03d]", again / 60000, again % 60000 / 1000, again % 1000);
      line += buf;
    }
    if (i % 37 != 36) {  // else an interlude
      if (i % 40 == 3) line += kHeadNotes[rng.Next(3)];
      int32_t chars = 6 + static_cast<int32_t>(rng.Next(8));
      for (int32_t c = 0; c < chars; ++c) {
        line += PoolCharacter(rng);
        if (rng.Next(9) == 0) line += rng.Next(3) == 0 ? "~~" : "~";
        if (c == chars / 2 && i % 5 == 1) line += "，";
        if (c == chars / 2 && i % 60 == 11) line += "(白)";
      }
      if (i % 40 == 23) line += "(合)";
    }
    std::string next = Utf8ToGbk(utf8 + line + "\r\n");
    if (next.size() > targetBytes) break;
    utf8 += line + "\r\n";
    out.text = std::move(next);
    out.lines = i + 1;
    out.records += twice ? 2 : 1;
    ms += 2000 + static_cast<int32_t>(rng.Next(150)) * 10;
  }
  out.songLengthMs = ms + 4000;
  return out;
}

const GeneratedLyric& FileLyric() {
  static const GeneratedLyric lyric = GenerateLyric(32000, 1 << 20);
  return lyric;
}

// Chinese characters (UTF-8) of one phrase, some with a "~" behind them.
std::string Phrase(Lcg& rng, int32_t chars) {
  std::string out;
  for (int32_t c = 0; c < chars; ++c) {
    out += PoolCharacter(rng);
    if (rng.Next(14) == 0) out += '~';
  }
  return out;
}

std::string EnglishWords(Lcg& rng, int32_t words) {
  static const char* const kWords[] = {"oh",    "baby", "I",     "love",    "you",   "yeah",
                                       "my",    "girl", "never", "tonight", "say",   "goodbye",
                                       "let",   "go",   "don't", "cry",     "shine", "forever"};
  std::string out;
  for (int32_t w = 0; w < words; ++w) {
    if (w > 0) out += ' ';
    out += kWords[rng.Next(sizeof kWords / sizeof kWords[0])];
  }
  return out;
}

// What stands between two phrases: mostly one blank, now and then two, a
// full-width blank or a full-width comma.
std::string PhraseSeparator(Lcg& rng) {
  switch (rng.Next(20)) {
    case 0:
      return "　";
    case 1:
    case 2:
      return "  ";
    case 3:
      return "，";
    default:
      return " ";
  }
}

// The text of line i behind its time tags: two or three phrases, some of
// them English, sometimes a note, a trailing blank; a few English lines and
// interludes.
std::string RealLineText(Lcg& rng, int32_t i) {
  const uint32_t kind = rng.Next(100);
  if (kind < 3) return "";
  if (kind < 11) return EnglishWords(rng, 3 + static_cast<int32_t>(rng.Next(3)));
  std::string text;
  if (i % 40 == 5) text += "（副歌）";
  if (i % 40 == 25) text += "(女) ";
  const int32_t phrases = 2 + static_cast<int32_t>(rng.Next(2));
  for (int32_t p = 0; p < phrases; ++p) {
    if (p > 0) text += PhraseSeparator(rng);
    const bool english = p > 0 && rng.Next(5) == 0;
    text += english ? EnglishWords(rng, 1 + static_cast<int32_t>(rng.Next(2)))
                    : Phrase(rng, 2 + static_cast<int32_t>(rng.Next(4)));
  }
  if (i % 53 == 17) text += "（重复）";
  if (rng.Next(10) == 0) text += ' ';
  return text;
}

// A lyric as downloads have it: header tags (two of them of kinds that
// reading ignores), an offset and an empty line, then timed lines of Chinese
// phrases between blanks, English words, now and then a full-width blank,
// comma or bracket, a note, a "~" or a blank at the end; some lines sung
// again later (two or three tags), a few interludes. Lines are added until
// the GBK text holds targetBytes bytes or maxLines lines; `text` is GBK and
// `utf8` the same lyric in UTF-8.
struct RealLyric : GeneratedLyric {
  std::string utf8;
};

RealLyric GenerateRealLyric(std::size_t targetBytes, int32_t maxLines) {
  Lcg rng{777};
  RealLyric out;
  out.utf8 =
      "[ti:晴天 Tonight]\r\n[ar:林小雨 & Jay]\r\n[al:岁月如歌]\r\n"
      "[by:Veka]\r\n[re:LrcMaker]\r\n[ve:1.0]\r\n[offset:-150]\r\n\r\n";
  std::size_t gbkBytes = Utf8ToGbk(out.utf8).size();
  int32_t ms = 9000;
  for (int32_t i = 0; i < maxLines; ++i) {
    std::string line = TimeTag(ms);
    // Sung again two and four minutes later; those odd times are no other line's.
    const int32_t tags = i % 75 == 32 ? 3 : i % 25 == 7 ? 2 : 1;
    for (int32_t t = 1; t < tags; ++t) {
      const int32_t again = ms + t * 120000 + 3 + 2 * t;
      char buf[32];
      std::snprintf(buf, sizeof buf, "[%02d:%02d.%03d]", again / 60000, again % 60000 / 1000, again % 1000);
      line += buf;
    }
    line += RealLineText(rng, i) + "\r\n";
    const std::size_t lineBytes = Utf8ToGbk(line).size();
    if (gbkBytes + lineBytes > targetBytes) break;
    out.utf8 += line;
    gbkBytes += lineBytes;
    out.lines = i + 1;
    out.records += tags;
    ms += 2000 + static_cast<int32_t>(rng.Next(100)) * 10;
  }
  out.text = Utf8ToGbk(out.utf8);
  out.songLengthMs = ms + 4000;
  return out;
}

const RealLyric& FileRealLyric() {
  static const RealLyric lyric = GenerateRealLyric(32000, 1000);
  return lyric;
}

enum class Encoding { kGbk, kUtf8Bom, kUtf16LeBom };

// The bytes of a lyric file in the given encoding.
std::string EncodedLyric(const RealLyric& lyric, Encoding encoding) {
  switch (encoding) {
    case Encoding::kGbk:
      return lyric.text;
    case Encoding::kUtf8Bom:
      return "\xEF\xBB\xBF" + lyric.utf8;
    case Encoding::kUtf16LeBom:
      break;
  }
  std::string bytes = "\xFF\xFE";
  for (char16_t c : Utf8ToUtf16(lyric.utf8)) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

// A lyric written once to a temporary file, removed at exit.
struct TempLyricFile {
  std::string path;
  TempLyricFile(std::string_view name, std::string_view bytes) {
    path = (std::filesystem::temp_directory_path() /
            ("htonal_bench_" + std::to_string(getpid()) + "_" + std::string(name) + ".lrc"))
               .string();
    std::ofstream(path, std::ios::binary) << bytes;
  }
  ~TempLyricFile() { std::remove(path.c_str()); }
};

const std::string& LyricFilePath() {
  static const TempLyricFile file("plain", FileLyric().text);
  return file.path;
}

const std::string& RealLyricFilePath(Encoding encoding) {
  static const TempLyricFile files[] = {
      {"gbk", EncodedLyric(FileRealLyric(), Encoding::kGbk)},
      {"utf8", EncodedLyric(FileRealLyric(), Encoding::kUtf8Bom)},
      {"utf16le", EncodedLyric(FileRealLyric(), Encoding::kUtf16LeBom)},
  };
  return files[static_cast<int>(encoding)].path;
}

void SetLyricCounters(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(FileLyric().text.size()));
  state.counters["bytes"] = static_cast<double>(FileLyric().text.size());
  state.counters["lines"] = FileLyric().lines;
}

// What opening a song's lyric costs: the file read, decoded and its mark
// trailer applied, then built directly from the text.
void BM_ReadAndBuild(benchmark::State& state) {
  const std::string& path = LyricFilePath();
  const int32_t length = FileLyric().songLengthMs;
  LyricDocument doc;
  for (auto _ : state) {
    std::string text = ApplyMarkTrailer(ReadTextFile(path));
    BuildLyricDocumentFromText(doc, text, length, 1);
    benchmark::DoNotOptimize(doc.lastLine);
  }
  if (doc.lastLine != FileLyric().records + 1) state.SkipWithError("the lyric did not build");
  SetLyricCounters(state);
}
BENCHMARK(BM_ReadAndBuild)->Unit(benchmark::kMicrosecond);

// The same through the compiled text, as the editor and the lyric space hand
// a lyric over.
void BM_ReadCompileAndBuild(benchmark::State& state) {
  const std::string& path = LyricFilePath();
  const int32_t length = FileLyric().songLengthMs;
  LyricDocument doc;
  for (auto _ : state) {
    std::string text = ApplyMarkTrailer(ReadTextFile(path));
    std::string compiled = CompileLyrics(text);
    BuildLyricDocument(doc, compiled, length, 1);
    benchmark::DoNotOptimize(doc.lastLine);
  }
  if (doc.lastLine != FileLyric().records + 1) state.SkipWithError("the lyric did not build");
  SetLyricCounters(state);
}
BENCHMARK(BM_ReadCompileAndBuild)->Unit(benchmark::kMicrosecond);

void BM_CompileAndBuild(benchmark::State& state) {
  const GeneratedLyric& lyric = FileLyric();
  LyricDocument doc;
  for (auto _ : state) {
    std::string compiled = CompileLyrics(lyric.text);
    BuildLyricDocument(doc, compiled, lyric.songLengthMs, 1);
    benchmark::DoNotOptimize(doc.lastLine);
  }
  if (doc.lastLine != lyric.records + 1) state.SkipWithError("the lyric did not build");
  SetLyricCounters(state);
}
BENCHMARK(BM_CompileAndBuild)->Unit(benchmark::kMicrosecond);

// The stages on their own, to see where the time of the above goes.
void BM_ReadOnly(benchmark::State& state) {
  const std::string& path = LyricFilePath();
  for (auto _ : state) {
    std::string text = ApplyMarkTrailer(ReadTextFile(path));
    benchmark::DoNotOptimize(text.data());
  }
  SetLyricCounters(state);
}
BENCHMARK(BM_ReadOnly)->Unit(benchmark::kMicrosecond);

void BM_NormalizeOnly(benchmark::State& state) {
  for (auto _ : state) {
    std::string normalized = NormalizeLyricText(FileLyric().text);
    benchmark::DoNotOptimize(normalized.data());
  }
  SetLyricCounters(state);
}
BENCHMARK(BM_NormalizeOnly)->Unit(benchmark::kMicrosecond);

void BM_CompileOnly(benchmark::State& state) {
  for (auto _ : state) {
    std::string compiled = CompileLyrics(FileLyric().text);
    benchmark::DoNotOptimize(compiled.data());
  }
  SetLyricCounters(state);
}
BENCHMARK(BM_CompileOnly)->Unit(benchmark::kMicrosecond);

void BM_BuildFromTextOnly(benchmark::State& state) {
  LyricDocument doc;
  for (auto _ : state) {
    BuildLyricDocumentFromText(doc, FileLyric().text, FileLyric().songLengthMs, 1);
    benchmark::DoNotOptimize(doc.lastLine);
  }
  SetLyricCounters(state);
}
BENCHMARK(BM_BuildFromTextOnly)->Unit(benchmark::kMicrosecond);

void BM_BuildOnly(benchmark::State& state) {
  const std::string compiled = CompileLyrics(FileLyric().text);
  LyricDocument doc;
  for (auto _ : state) {
    BuildLyricDocument(doc, compiled, FileLyric().songLengthMs, 1);
    benchmark::DoNotOptimize(doc.lastLine);
  }
  SetLyricCounters(state);
}
BENCHMARK(BM_BuildOnly)->Unit(benchmark::kMicrosecond);

void SetRealLyricCounters(benchmark::State& state, Encoding encoding) {
  const std::size_t fileBytes = EncodedLyric(FileRealLyric(), encoding).size();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fileBytes));
  state.counters["bytes"] = static_cast<double>(fileBytes);
  state.counters["lines"] = FileRealLyric().lines;
}

// Before timing: each file reads as the GBK text, the document built
// directly is the one built through the compiled text, and the short routes
// of conversion, compiling and analysis give what the plain ones give.
bool RealLyricAgrees(Encoding encoding) {
  const RealLyric& lyric = FileRealLyric();
  const std::string bytes = EncodedLyric(lyric, encoding);
  if (DecodeTextBytes(bytes) != lyric.text || ReadTextFile(RealLyricFilePath(encoding)) != lyric.text) return false;
  const std::string_view body = std::string_view(bytes).substr(encoding == Encoding::kGbk ? 0 : 2);
  if (encoding == Encoding::kUtf8Bom && Utf8ToGbk(body.substr(1)) != Utf8ToGbkPlain(body.substr(1))) return false;
  if (encoding == Encoding::kUtf16LeBom && Utf16LeBytesToGbk(body) != Utf16LeBytesToGbkPlain(body)) return false;
  const std::string compiled = CompileLyrics(lyric.text);
  if (compiled != CompileLyricsPlain(lyric.text)) return false;
  CompiledLyric records;
  CompileLyricsInto(lyric.text, records);
  for (const CompiledRecord& r : records.records) {
    if (AnalyseLyricLine(records.Text(r)) != AnalyseLyricLinePlain(records.Text(r))) return false;
  }
  LyricDocument direct, viaCompiled;
  BuildLyricDocumentFromText(direct, lyric.text, lyric.songLengthMs, 1);
  BuildLyricDocument(viaCompiled, compiled, lyric.songLengthMs, 1);
  return direct == viaCompiled && direct.lastLine == lyric.records + 1;
}

// Opening a song's lyric as downloads have it: read, decoded from its
// encoding, its mark trailer applied, built directly from the text.
void BM_ReadAndBuildReal(benchmark::State& state, Encoding encoding) {
  if (!RealLyricAgrees(encoding)) {
    state.SkipWithError("the short routes disagree with the plain ones");
    return;
  }
  const std::string& path = RealLyricFilePath(encoding);
  LyricDocument doc;
  for (auto _ : state) {
    std::string text = ApplyMarkTrailer(ReadTextFile(path));
    BuildLyricDocumentFromText(doc, text, FileRealLyric().songLengthMs, 1);
    benchmark::DoNotOptimize(doc.lastLine);
  }
  SetRealLyricCounters(state, encoding);
}
BENCHMARK_CAPTURE(BM_ReadAndBuildReal, Gbk, Encoding::kGbk)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ReadAndBuildReal, Utf8Bom, Encoding::kUtf8Bom)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ReadAndBuildReal, Utf16LeBom, Encoding::kUtf16LeBom)->Unit(benchmark::kMicrosecond);

// Its stages: reading and decoding, and building from the GBK text.
void BM_ReadOnlyReal(benchmark::State& state, Encoding encoding) {
  const std::string& path = RealLyricFilePath(encoding);
  for (auto _ : state) {
    std::string text = ApplyMarkTrailer(ReadTextFile(path));
    benchmark::DoNotOptimize(text.data());
  }
  SetRealLyricCounters(state, encoding);
}
BENCHMARK_CAPTURE(BM_ReadOnlyReal, Utf8Bom, Encoding::kUtf8Bom)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ReadOnlyReal, Utf16LeBom, Encoding::kUtf16LeBom)->Unit(benchmark::kMicrosecond);

void BM_BuildFromTextOnlyReal(benchmark::State& state) {
  const RealLyric& lyric = FileRealLyric();
  LyricDocument doc;
  for (auto _ : state) {
    BuildLyricDocumentFromText(doc, lyric.text, lyric.songLengthMs, 1);
    benchmark::DoNotOptimize(doc.lastLine);
  }
  SetRealLyricCounters(state, Encoding::kGbk);
}
BENCHMARK(BM_BuildFromTextOnlyReal)->Unit(benchmark::kMicrosecond);

// A lyric window that only takes the frame in.
class SinkView : public LyricView {
 public:
  void ShowLyricFrame(const LyricFrame& frame) override {
    sum_ += frame.fillPx + frame.line + static_cast<int64_t>(frame.rows[0].text.size());
  }
  int64_t sum() const { return sum_; }

 private:
  int64_t sum_ = 0;
};

// One clock tick on a 500-line lyric, the position 100 ms further each time
// and wrapping around at the song's end.
void BM_Tick(benchmark::State& state, int32_t mode) {
  static const GeneratedLyric lyric = GenerateLyric(1 << 20, 500);
  LyricState lyricState;
  BuildLyricDocument(lyricState.document, CompileLyrics(lyric.text), lyric.songLengthMs, 1);
  if (lyricState.document.lastLine != lyric.records + 1) {
    state.SkipWithError("the 500-line lyric did not build as expected");
    return;
  }
  LyricDisplaySettings settings;
  settings.mode = mode;
  settings.songLengthMs = lyric.songLengthMs;
  SinkView view;
  int32_t position = 0;
  for (auto _ : state) {
    UpdateLyricDisplay(lyricState, settings, &view, position);
    position += 100;
    if (position > lyric.songLengthMs) position = 0;
  }
  benchmark::DoNotOptimize(view.sum());
  state.counters["lines"] = lyric.lines;
}
BENCHMARK_CAPTURE(BM_Tick, DesktopSingle, kModeDesktopSingle)->Unit(benchmark::kNanosecond);
BENCHMARK_CAPTURE(BM_Tick, DesktopDouble, kModeDesktopDouble)->Unit(benchmark::kNanosecond);

}  // namespace
