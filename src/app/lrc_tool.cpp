/*
 * Implements htonal-lrc. RunLrcTool parses the arguments into Options; a usage error is thrown as
 * UsageError and ends with code 2. It then reads the file as GBK lyric text and runs one command.
 * normalize and compile print the normalizer's or the compiler's text. dump, write, clock and play
 * first build a LyricDocument from the compiled text, then print it as JSON, as LRC, as timing
 * numbers per position, or as a real-time karaoke view. All GBK text is converted to UTF-8 on
 * output.
 */
#include "app/lrc_tool.h"

#include "app/karaoke_line.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <optional>
#include <thread>

#include "lyrics/lrc_writer.h"
#include "lyrics/lyric_builder.h"
#include "lyrics/lyric_clock.h"
#include "lyrics/lyric_compiler.h"
#include "lyrics/lyric_normalizer.h"
#include "lyrics/lyric_offset.h"
#include "lyrics/lyric_reader.h"
#include "platform/codepage.h"
#include "platform/file_system.h"
#include "platform/gbk_text.h"

namespace htonal {
namespace {

constexpr const char* kUsage =
    "usage: htonal-lrc normalize|compile|dump|write|clock|play FILE [--length MS] "
    "[--apply-offset] [POS ...]";

struct Options {
  std::string command;
  std::string file;
  int32_t lengthMs = 0;
  bool lengthGiven = false;
  bool applyOffset = false;
  std::vector<int32_t> positions;
};

// Thrown by the parsers and caught only in RunLrcTool, which prints the message.
struct UsageError {
  std::string message;
};

// Accepts only a decimal number that uses all of the text and fits in int32. A value outside the
// long long range makes stoll throw and is reported the same way, as is a value such as
// 3000000000.
int32_t ParseMs(const std::string& text, const char* what) {
  std::size_t used = 0;
  long long v = 0;
  try {
    v = std::stoll(text, &used, 10);
  } catch (...) {
    used = 0;
  }
  if (used == 0 || used != text.size() || v < INT32_MIN || v > INT32_MAX) {
    throw UsageError{std::string("htonal-lrc: ") + what + " is not a whole number of ms: " + text};
  }
  return static_cast<int32_t>(v);
}

// The first argument must be a command; FILE and the options may follow in any order.
// --apply-offset is accepted only for write; for other commands it falls through to the
// unknown-option error. Bare arguments after FILE are clock positions and may be negative, and
// every other command rejects them.
Options ParseOptions(const std::vector<std::string>& args) {
  if (args.empty()) throw UsageError{kUsage};
  Options o;
  o.command = args[0];
  static const char* kCommands[] = {"normalize", "compile", "dump", "write", "clock", "play"};
  bool known = false;
  for (const char* c : kCommands) known = known || o.command == c;
  if (!known) throw UsageError{"htonal-lrc: unknown command '" + o.command + "'; " + kUsage};
  bool haveFile = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--length") {
      if (i + 1 >= args.size()) throw UsageError{"htonal-lrc: --length needs a value"};
      o.lengthMs = ParseMs(args[++i], "--length");
      if (o.lengthMs < 0) throw UsageError{"htonal-lrc: --length must not be negative"};
      o.lengthGiven = true;
    } else if (a == "--apply-offset" && o.command == "write") {
      o.applyOffset = true;
    } else if (a.starts_with("--")) {
      throw UsageError{"htonal-lrc: unknown option '" + a + "' for " + o.command};
    } else if (!haveFile) {
      o.file = a;
      haveFile = true;
    } else if (o.command == "clock") {
      o.positions.push_back(ParseMs(a, "a position"));
    } else {
      throw UsageError{"htonal-lrc: unexpected argument '" + a + "'"};
    }
  }
  if (!haveFile) throw UsageError{"htonal-lrc: " + o.command + " needs a FILE"};
  if ((o.command == "clock" || o.command == "play") && !o.lengthGiven) {
    throw UsageError{"htonal-lrc: " + o.command + " needs --length MS"};
  }
  if (o.command == "clock" && o.positions.empty()) {
    throw UsageError{"htonal-lrc: clock needs at least one position"};
  }
  return o;
}

// The file's text as the engine reads a lyric: decoded to GBK, cut, with its
// mark trailer applied. nullopt when the file cannot be read.
std::optional<std::string> ReadLyricText(const std::string& file) {
  auto bytes = ReadDiskFileBytes(file, kTextReadLimit);
  if (!bytes) return std::nullopt;
  return ApplyMarkTrailer(DecodeTextBytes(*bytes));
}

void AppendJsonString(std::string& out, std::string_view gbk) {
  out += '"';
  for (char c : GbkToUtf8(gbk)) {
    unsigned char u = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      default:
        if (u < 0x20 || u == 0x7F) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", u);
          out += buf;
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

void AppendKey(std::string& out, const char* key) {
  out += '"';
  out += key;
  out += "\":";
}

// The fields of a line that come from its text, from "headLength" on.
std::string LineTextJson(const LineText& t) {
  std::string out = "\"headLength\":" + std::to_string(t.headLength) +
                    ",\"tailLength\":" + std::to_string(t.tailLength) + ",";
  AppendKey(out, "timedBody");
  AppendJsonString(out, t.timedBody);
  out += ',';
  AppendKey(out, "displayText");
  AppendJsonString(out, t.displayText);
  out += ",\"units\":[";
  for (std::size_t k = 0; k < t.units.size(); ++k) {
    const UnitRecord& u = t.units[k];
    if (k > 0) out += ',';
    out += '[' + std::to_string(u.byteStart) + ',' + std::to_string(u.unitStart) + ',' +
           std::to_string(u.charBytes) + ',' + std::to_string(u.charUnits) + ']';
  }
  out += "]}";
  return out;
}

// Streamed: tags that share a text share its JSON, written once per line.
void DumpJson(const LyricDocument& doc, std::ostream& os) {
  if (!doc.loaded) {
    os << "{\"loaded\":0}";
    return;
  }
  std::string out = "{";
  const std::pair<const char*, const std::string*> header[] = {
      {"title", &doc.title}, {"artist", &doc.artist}, {"album", &doc.album}, {"author", &doc.author}};
  for (const auto& [key, value] : header) {
    AppendKey(out, key);
    AppendJsonString(out, *value);
    out += ',';
  }
  const std::pair<const char*, int32_t> numbers[] = {{"offsetMs", doc.offsetMs},
                                                     {"lastLine", doc.lastLine},
                                                     {"loaded", doc.loaded},
                                                     {"longestDisplay", doc.longestDisplay}};
  for (const auto& [key, value] : numbers) {
    AppendKey(out, key);
    out += std::to_string(value) + ",";
  }
  AppendKey(out, "allDisplayText");
  AppendJsonString(out, doc.allDisplayText);
  out += ",\"lines\":[";
  // The header is written first, so the lines can follow without building one large string.
  os << out;
  // Holds the built JSON for each text index, where an empty entry means not yet built. This is
  // unambiguous because LineTextJson never returns an empty string.
  std::vector<std::string> textJson(doc.texts.size());
  // The range runs through lastLine + 1, so one entry past lastLine is written as well.
  for (int32_t i = 1; i <= doc.lastLine + 1; ++i) {
    std::string& fields = textJson[doc.lines[i].textIndex];
    if (fields.empty()) fields = LineTextJson(doc.Text(i));
    os << (i > 1 ? "," : "") << "{\"index\":" << i << ",\"startMs\":" << doc.lines[i].startMs << ','
       << fields;
  }
  os << "]}";
}

// The play view: each line as it becomes current, its sung part in the sung
// colour. On a terminal the current line is redrawn as it fills.
class TerminalLyricView : public LyricView {
 public:
  TerminalLyricView(std::ostream& out, bool terminal) : out_(out), terminal_(terminal) {}

  // On a line change, a terminal first finishes the old row fully coloured, followed by a line
  // end. The new row is taken only when fillRow is not negative; otherwise the old row stays.
  // Without a terminal, each new row is printed once as plain text. Rows whose line is 1 or less
  // are never shown.
  void ShowLyricFrame(const LyricFrame& frame) override {
    if (frame.lineChanged) {
      if (terminal_ && row_.line > 1) Draw(row_.body.size() * kDesktopCellPx, true);
      if (frame.fillRow >= 0) row_ = frame.rows[frame.fillRow];
      if (!terminal_ && row_.line > 1) out_ << GbkToUtf8(row_.text) << "\n" << std::flush;
    }
    if (terminal_ && row_.line > 1) Draw(static_cast<std::size_t>(frame.fillPx), false);
  }
  void Finish() {
    if (terminal_ && row_.line > 1) Draw(row_.body.size() * kDesktopCellPx, true);
  }

 private:
  // The carriage return and erase-line sequence let each redraw overwrite the same terminal line.
  void Draw(std::size_t fillPx, bool done) {
    out_ << "\r\x1b[2K" << KaraokeLine(row_, static_cast<int32_t>(fillPx), done);
    if (done) out_ << "\n";
    out_ << std::flush;
  }

  std::ostream& out_;
  bool terminal_;
  DesktopRow row_;
};

int Play(LyricState& state, int32_t lengthMs, std::ostream& out) {
  // Redrawing needs std::cout attached to a terminal; any other stream gets plain lines.
  bool terminal = &out == &std::cout && ::isatty(STDOUT_FILENO);
  TerminalLyricView view(out, terminal);
  LyricDisplaySettings settings{kModeDesktopSingle, true, lengthMs};
  auto start = std::chrono::steady_clock::now();
  // Positions step by 100 ms and the last one is clamped to lengthMs, so a 250 ms song updates at
  // 0, 100, 200 and 250. sleep_until counts from start, so a slow update does not push the later
  // ones back.
  for (int32_t p = 0;; p += 100) {
    int32_t position = std::min(p, lengthMs);
    std::this_thread::sleep_until(start + std::chrono::milliseconds(position));
    UpdateLyricDisplay(state, settings, &view, position);
    if (position >= lengthMs) break;
  }
  view.Finish();
  return 0;
}

}  // namespace

int RunLrcTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Options o;
  try {
    o = ParseOptions(args);
  } catch (const UsageError& e) {
    err << e.message << "\n";
    return 2;
  }
  // An unreadable file ends the run with code 1.
  std::optional<std::string> text = ReadLyricText(o.file);
  if (!text) {
    err << "htonal-lrc: cannot read " << o.file << "\n";
    return 1;
  }
  if (o.command == "normalize") {
    out << GbkToUtf8(NormalizeLyricText(*text));
    return 0;
  }
  std::string compiled = CompileLyrics(*text);
  if (o.command == "compile") {
    out << GbkToUtf8(compiled);
    return 0;
  }
  LyricState state;
  // Without --length, the document is built with a length of 0.
  BuildLyricDocument(state.document, compiled, o.lengthMs, 1);
  const LyricDocument& doc = state.document;
  if (o.command == "dump") {
    DumpJson(doc, out);
  } else if (o.command == "write") {
    // ApplyOffsetToTimes changes state.document in place, and doc refers to it, so the written LRC
    // carries the shifted times.
    if (o.applyOffset) ApplyOffsetToTimes(state.document, o.lengthMs);
    out << GbkToUtf8(WriteLrcText(doc));
  } else if (o.command == "clock") {
    for (int32_t p : o.positions) {
      // Each position prints one line of "position line fill step". With no document loaded or no
      // current line, the numbers after the position are 0.
      int32_t line = doc.loaded ? FindCurrentLine(doc, p, o.lengthMs) : 0;
      int32_t fill = line > 0 ? FillWidthPixels(doc, line, p, o.lengthMs) : 0;
      int32_t step = line > 0 ? ListStep(doc, line, p, o.lengthMs) : 0;
      out << p << ' ' << line << ' ' << fill << ' ' << step << '\n';
    }
  } else if (o.command == "play") {
    return Play(state, o.lengthMs, out);
  }
  out.flush();
  return 0;
}

}  // namespace htonal
