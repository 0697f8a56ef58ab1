#include "lyrics/lyric_compiler.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "lyrics/lyric_document.h"
#include "lyrics/lyric_normalizer.h"
#include "platform/gbk_text.h"

namespace htonal {
namespace {

// The set of record times already taken (open addressing, -1 = empty).
class TimeSet {
 public:
  explicit TimeSet(std::size_t expected) {
    std::size_t size = 64;
    while (size < expected * 2) size *= 2;
    slots_.assign(size, -1);
  }
  // True when t was not there yet.
  bool Insert(int32_t t) {
    if (count_ * 2 >= slots_.size()) Grow();
    return Place(slots_, t);
  }

 private:
  bool Place(std::vector<int32_t>& slots, int32_t t) {
    std::size_t mask = slots.size() - 1;
    for (std::size_t i = (static_cast<uint32_t>(t) * 2654435761u) & mask;; i = (i + 1) & mask) {
      if (slots[i] == t) return false;
      if (slots[i] < 0) {
        slots[i] = t;
        ++count_;
        return true;
      }
    }
  }
  void Grow() {
    std::vector<int32_t> bigger(slots_.size() * 2, -1);
    count_ = 0;
    for (int32_t t : slots_) {
      if (t >= 0) Place(bigger, t);
    }
    slots_.swap(bigger);
  }
  std::vector<int32_t> slots_;
  std::size_t count_ = 0;
};

struct Header {
  std::string values[4];  // title, artist, album, author
  bool offsetTaken = false;
  int offsetMs = 0;
};

void AppendSevenDigits(std::string& out, long value) {
  char buf[24];
  int n = std::snprintf(buf, sizeof buf, "%07ld", value);
  out.append(buf, static_cast<std::size_t>(n));
}

// One piece of a line split at "]": a tag (text after its first "["), or
// lyric text in front of the tag.
void TakeTag(std::string_view tag, Header& header) {
  static constexpr std::string_view kKeys[4] = {"ti:", "ar:", "al:", "by:"};
  for (int k = 0; k < 4; ++k) {
    if (StartsWithNoCase(tag, kKeys[k])) {
      if (header.values[k].empty()) header.values[k] = std::string(TrimSpaces(tag.substr(3)));
      return;
    }
  }
  if (StartsWithNoCase(tag, "offset:")) {
    if (!header.offsetTaken) {
      double v = std::round(-LeadingValue(tag.substr(7)));
      header.offsetMs = ClampToInt(v, -kMaxOffsetMs, kMaxOffsetMs);
      header.offsetTaken = true;
    }
  }
}

}  // namespace

std::string CompileLyrics(std::string_view text) {
  std::string normalized = NormalizeLyricText(text);
  if (normalized.empty()) return "";

  Header header;
  std::string records;
  records.reserve(normalized.size() + normalized.size() / 2);
  TimeSet times(normalized.size() / 10);
  std::vector<std::size_t> closes;  // positions of the "]" of one line

  std::string_view all = normalized;
  std::size_t lineStart = 0;
  while (lineStart <= all.size()) {
    std::size_t lineEnd = all.find("\r\n", lineStart);
    if (lineEnd == std::string_view::npos) lineEnd = all.size();
    std::string_view line = all.substr(lineStart, lineEnd - lineStart);

    closes.clear();
    for (std::size_t i = 0; i < line.size(); i += CharSize(line, i)) {
      if (line[i] == ']') closes.push_back(i);
    }
    std::size_t pieceEnd = line.size();
    std::string_view lyric =
        TrimSpaces(closes.empty() ? line : line.substr(closes.back() + 1));
    for (std::size_t k = closes.size(); k-- > 0;) {
      pieceEnd = closes[k];
      std::size_t pieceStart = k == 0 ? 0 : closes[k - 1] + 1;
      std::string_view piece = line.substr(pieceStart, pieceEnd - pieceStart);
      std::size_t open = FindAsciiChar(piece, '[');
      std::string_view tag = open == kNotFound ? piece : piece.substr(open + 1);
      if (StartsWithNoCase(tag, "ti:") || StartsWithNoCase(tag, "ar:") ||
          StartsWithNoCase(tag, "al:") || StartsWithNoCase(tag, "by:") ||
          StartsWithNoCase(tag, "offset:")) {
        TakeTag(tag, header);
      } else if (open != kNotFound) {
        // A piece without "[" is text behind a "]" inside a header value, no
        // time tag: it must not become a line at 0 ms.
        double t = TimeTagMs(tag);
        if (t <= kMaxLyricTimeMs && times.Insert(static_cast<int32_t>(t))) {
          if (!records.empty()) records += "\r\n";
          AppendSevenDigits(records, static_cast<long>(t));
          records.append(lyric);
        }
      }
      if (open != kNotFound && open > 0) lyric = TrimSpaces(piece.substr(0, open));
    }
    if (lineEnd == all.size()) break;
    lineStart = lineEnd + 2;
  }

  if (records.empty()) return "";
  std::string out;
  out.reserve(records.size() + 64);
  for (const std::string& v : header.values) {
    out += v;
    out += "\r\n";
  }
  AppendSevenDigits(out, static_cast<long>(header.offsetMs) + kCompiledOffsetBias);
  out += "\r\n";
  out += records;
  return out;
}

}  // namespace htonal
