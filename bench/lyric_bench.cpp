// Timings of the lyric engine on realistic lyrics: reading and building a
// 32 KB lyric file of about 1000 lines (directly, and through the compiled
// text), and one tick of the lyric clock.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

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

GeneratedLyric GenerateLyric(std::size_t targetBytes, int32_t maxLines) {
  // Chinese characters, three UTF-8 bytes each; converted to GBK at the end.
  static const std::string kPool =
      "我你他她的爱在心里风雨梦想天空月亮星光夜晚温柔时间回忆眼泪微笑等待远方故事城市街头季节花开落下走过"
      "永远相信未来青春歌声思念离别拥抱快乐孤单寂寞秘密约定窗外阳光海边岁月";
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
        line += kPool.substr(3 * rng.Next(static_cast<uint32_t>(kPool.size() / 3)), 3);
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

// The 32 KB lyric written once to a temporary file, removed at exit.
struct TempLyricFile {
  std::string path;
  TempLyricFile() {
    path = (std::filesystem::temp_directory_path() /
            ("htonal_bench_" + std::to_string(getpid()) + ".lrc"))
               .string();
    std::ofstream(path, std::ios::binary) << FileLyric().text;
  }
  ~TempLyricFile() { std::remove(path.c_str()); }
};

const std::string& LyricFilePath() {
  static const TempLyricFile file;
  return file.path;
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
