#include "lyrics/lyric_compiler.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "lyrics/lyric_document.h"
#include "lyrics/lyric_normalizer.h"
#include "platform/gbk_text.h"

namespace htonal {
namespace {

// The set of record times already taken (open addressing). Its slots are
// kept from one compile to the next and stamped with the compile that
// filled them, so that a new compile starts empty without clearing them.
class TimeSet {
 public:
  explicit TimeSet(std::size_t expected) : slots_(Slots()) {
    std::size_t size = 64;
    while (size < expected * 2) size *= 2;
    if (slots_.size() < size || ++Stamp() == 0) {
      // A larger table, or stamps wrapped around: start from clean slots.
      Stamp() = 1;
      slots_.assign(std::max(size, slots_.size()), 0);
    }
    stamp_ = static_cast<uint64_t>(Stamp()) << 32;
  }
  // True when t (>= 0) was not there yet.
  bool Insert(int32_t t) {
    if (count_ * 2 >= slots_.size()) Grow();
    return Place(slots_, t);
  }

 private:
  static std::vector<uint64_t>& Slots() {
    thread_local std::vector<uint64_t> slots;
    return slots;
  }
  static uint32_t& Stamp() {
    thread_local uint32_t stamp = 0;
    return stamp;
  }
  bool Place(std::vector<uint64_t>& slots, int32_t t) {
    const uint64_t entry = stamp_ | static_cast<uint32_t>(t);
    const std::size_t mask = slots.size() - 1;
    for (std::size_t i = (static_cast<uint32_t>(t) * 2654435761u) & mask;; i = (i + 1) & mask) {
      if (slots[i] == entry) return false;
      if ((slots[i] & kStampMask) != stamp_) {
        slots[i] = entry;
        ++count_;
        return true;
      }
    }
  }
  void Grow() {
    std::vector<uint64_t> bigger(slots_.size() * 2, 0);
    count_ = 0;
    for (uint64_t entry : slots_) {
      if ((entry & kStampMask) == stamp_) Place(bigger, static_cast<int32_t>(entry & 0xFFFFFFFFu));
    }
    slots_.swap(bigger);
  }
  static constexpr uint64_t kStampMask = 0xFFFFFFFF00000000u;
  std::vector<uint64_t>& slots_;
  uint64_t stamp_ = 0;
  std::size_t count_ = 0;
};

// The header values met so far; the first value of each key wins.
struct Header {
  std::string* values;  // title, artist, album, author
  bool offsetTaken = false;
  int offsetMs = 0;
};

// One piece of a line split at "]": a tag (text after its first "["), or
// lyric text in front of the tag.
void TakeTag(std::string_view tag, Header& header) {
  static constexpr std::string_view kKeys[4] = {"ti:", "ar:", "al:", "by:"};
  for (int k = 0; k < 4; ++k) {
    if (StartsWithNoCase(tag, kKeys[k])) {
      if (header.values[k].empty()) header.values[k] = TrimSpaces(tag.substr(3));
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

// Compiles one normalised line (a piece of out.storage between two CR LF):
// tags are taken from the last to the first, each time tag with the text
// behind it, the header values into header.
void CompileLine(std::size_t lineBegin, std::size_t lineEnd, CompiledLyric& out, Header& header,
                 TimeSet& times, std::vector<std::size_t>& closes) {
  const std::string_view line = std::string_view(out.storage).substr(lineBegin, lineEnd - lineBegin);
  closes.clear();
  for (std::size_t i = FindAsciiChar(line, ']'); i != kNotFound; i = FindAsciiChar(line, ']', i + 1)) {
    closes.push_back(i);
  }
  std::size_t pieceEnd = line.size();
  std::string_view lyric = TrimSpaces(closes.empty() ? line : line.substr(closes.back() + 1));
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
        std::size_t begin = lyric.empty() ? 0 : static_cast<std::size_t>(lyric.data() - out.storage.data());
        out.records.push_back({static_cast<int32_t>(t), begin, lyric.size()});
      }
    }
    if (open != kNotFound && open > 0) lyric = TrimSpaces(piece.substr(0, open));
  }
}

// Compiles the normalised lines that one text line gave: they lie in
// out.storage from `begin` on, CR LF separated (cleaning may join a lone CR
// and LF into one more line break).
void CompileNormalisedLines(std::size_t begin, CompiledLyric& out, Header& header, TimeSet& times,
                            std::vector<std::size_t>& closes) {
  const std::size_t end = out.storage.size();
  std::size_t lineStart = begin;
  for (;;) {
    std::size_t lineEnd = std::string_view(out.storage).substr(0, end).find("\r\n", lineStart);
    if (lineEnd == std::string_view::npos) lineEnd = end;
    CompileLine(lineStart, lineEnd, out, header, times, closes);
    if (lineEnd == end) return;
    lineStart = lineEnd + 2;
  }
}

// The time of a canonical time tag at the start of s: [mm:ss], [mm:ss.xx] or
// [mm:ss.xxx] with ss at most 59. Such a tag is what FindLyricTag matches
// there, NormalizeTimeTag keeps it as it is, and its time is within
// kMaxLyricTimeMs. Returns its length, or 0 when s does not begin with one.
std::size_t CanonicalTimeTag(std::string_view s, int32_t& ms) {
  auto digit = [&](std::size_t k) { return static_cast<unsigned>(s[k] - '0') <= 9; };
  auto value = [&](std::size_t k) { return static_cast<int32_t>(s[k] - '0'); };
  if (s.size() < 7 || s[0] != '[' || s[3] != ':' || !digit(1) || !digit(2) || !digit(4) || !digit(5) ||
      s[4] > '5') {
    return 0;
  }
  ms = (value(1) * 10 + value(2)) * 60000 + (value(4) * 10 + value(5)) * 1000;
  if (s[6] == ']') return 7;
  if (s[6] != '.' || s.size() < 10 || !digit(7) || !digit(8)) return 0;
  if (s[9] == ']') {
    ms += (value(7) * 10 + value(8)) * 10;
    return 10;
  }
  if (s.size() < 11 || !digit(9) || s[10] != ']') return 0;
  ms += value(7) * 100 + value(8) * 10 + value(9);
  return 11;
}

// Bytes after which a line's text may need cleaning or hold a tag: 1 for tag
// brackets, blanks and line breaks, 2 for the lead bytes of the full-width
// blank and brackets, 4 for note parentheses.
constexpr std::array<unsigned char, 256> MakeStopBytes() {
  std::array<unsigned char, 256> b{};
  for (unsigned char c : {'[', ']', ' ', '\r', '\n'}) b[c] = 1;
  b[0xA1] = 2;
  b[0xA3] = 2;
  b['('] = 4;
  b[')'] = 4;
  return b;
}
constexpr std::array<unsigned char, 256> kStopBytes = MakeStopBytes();

// How a line's text behind its time tags is cleaned: kPlain only loses its
// leading "~" run, kNoted has notes but nothing else that stripping acts on,
// kOther takes the full route.
enum class TextKind { kPlain, kNoted, kOther };

// The kStopBytes bits of all bytes of s, or-ed together.
unsigned char SeenStopBytes(std::string_view s) {
  unsigned char seen = 0;
  std::size_t i = 0;
#if defined(__SSE2__)
  // Sixteen bytes at a time, the last block overlapping the one before it:
  // looking at a byte twice changes nothing.
  if (s.size() >= 16) {
    const auto load = [&s](std::size_t k) {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + k));
    };
    const auto is = [](__m128i v, char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
    __m128i breaks = _mm_setzero_si128(), leads = breaks, parens = breaks;
    for (std::size_t k = 0;; k += 16) {
      if (k + 16 > s.size()) k = s.size() - 16;
      const __m128i v = load(k);
      breaks = _mm_or_si128(breaks, _mm_or_si128(_mm_or_si128(is(v, '['), is(v, ']')),
                                                 _mm_or_si128(is(v, ' '), _mm_or_si128(is(v, '\r'), is(v, '\n')))));
      // 0xA1 and 0xA3 are the bytes that give 0xA3 with bit 1 set, "(" and ")"
      // those that give ")" with bit 0 set.
      leads = _mm_or_si128(leads, is(_mm_or_si128(v, _mm_set1_epi8(2)), '\xA3'));
      parens = _mm_or_si128(parens, is(_mm_or_si128(v, _mm_set1_epi8(1)), ')'));
      if (k + 16 == s.size()) break;
    }
    return static_cast<unsigned char>((_mm_movemask_epi8(breaks) ? 1 : 0) | (_mm_movemask_epi8(leads) ? 2 : 0) |
                                      (_mm_movemask_epi8(parens) ? 4 : 0));
  }
#endif
  for (; i < s.size(); ++i) seen |= kStopBytes[static_cast<unsigned char>(s[i])];
  return seen;
}

// Looks at every byte (at a character start or not) for a mark that cleaning
// acts on, or the start of a full-width blank or bracket. Looking at every
// byte needs no character walk, so the first pass has no branch; a mark seen
// inside a character only sends the text the full route, which is always right.
TextKind ClassifyText(std::string_view s) {
  const unsigned char seen = SeenStopBytes(s);
  if (seen & 1) return TextKind::kOther;
  if (seen & 2) {
    // Only 0xA1 and 0xA3 (equal once bit 1 is set) can begin such a pair, and
    // they are rare enough that testing the byte first skips most pairs.
    for (std::size_t i = 0; i + 1 < s.size(); ++i) {
      const unsigned char lead = static_cast<unsigned char>(s[i]);
      if ((lead | 2) != 0xA3) continue;
      const unsigned char trail = static_cast<unsigned char>(s[i + 1]);
      if ((lead == 0xA1 && trail == 0xA1) || (lead == 0xA3 && (trail == 0xA8 || trail == 0xA9))) {
        return TextKind::kOther;
      }
    }
  }
  return seen & 4 ? TextKind::kNoted : TextKind::kPlain;
}

// The usual line: canonical time tags, then text without tags, blanks or
// brackets. Normalising keeps the tags as they are and cleans the text (for
// plain text: drops its leading "~" run), and compiling gives each tag, from
// the last to the first, a record of that text. False, with nothing done,
// for any other line.
bool CompileSimpleLine(std::string_view line, CompiledLyric& out, TimeSet& times) {
  constexpr std::size_t kMaxTags = 8;
  int32_t ms[kMaxTags];
  std::size_t tags = 0, pos = 0;
  while (tags < kMaxTags) {
    std::size_t length = CanonicalTimeTag(line.substr(pos), ms[tags]);
    if (length == 0) break;
    pos += length;
    ++tags;
  }
  if (tags == 0) return false;
  std::string_view text = line.substr(pos);
  const TextKind kind = ClassifyText(text);
  if (kind == TextKind::kOther) return false;  // also when more tags follow
  const std::size_t begin = out.storage.size();
  if (kind == TextKind::kPlain) {
    std::size_t tildes = 0;
    while (tildes < text.size() && text[tildes] == '~') ++tildes;
    out.storage.append(text.substr(tildes));
  } else {
    CleanNotedSegmentInto(text, out.storage);
  }
  const std::size_t length = out.storage.size() - begin;
  for (std::size_t k = tags; k-- > 0;) {
    if (times.Insert(ms[k])) out.records.push_back({ms[k], begin, length});
  }
  return true;
}

// The first CR LF at or after `from`, or the end of text. A CR is looked
// for with memchr and its LF checked by hand, which costs less per line than
// the general two-byte search.
std::size_t LineBreakOrEnd(std::string_view text, std::size_t from) {
  const char* const begin = text.data();
  // A CR in the last byte has no LF behind it, so the search stops before it.
  const char* const last = begin + text.size();
  for (const char* p = begin + from; last - p > 1; ++p) {
    p = static_cast<const char*>(std::memchr(p, '\r', static_cast<std::size_t>(last - 1 - p)));
    if (p == nullptr) break;
    if (p[1] == '\n') return static_cast<std::size_t>(p - begin);
  }
  return text.size();
}

}  // namespace

bool CompileLyricsInto(std::string_view text, CompiledLyric& out) {
  for (std::string& value : out.header) value.clear();
  out.offsetMs = 0;
  out.records.clear();
  out.storage.clear();
  out.storage.reserve(text.size() + text.size() / 4 + 16);
  Header header{out.header};
  TimeSet times(text.size() / 24);
  thread_local std::vector<std::size_t> closes;  // positions of the "]" of one line

  // Each text line is compiled at once, as compiling the whole normalised
  // text would compile the lines it gave: the usual line directly, any other
  // normalised onto the end of storage and compiled there.
  std::size_t lineStart = 0;
  while (lineStart <= text.size()) {
    const std::size_t lineEnd = LineBreakOrEnd(text, lineStart);
    std::string_view line = text.substr(lineStart, lineEnd - lineStart);
    if (!CompileSimpleLine(line, out, times)) {
      std::size_t outStart = out.storage.size();
      NormalizeLyricLineInto(line, out.storage);
      if (out.storage.size() > outStart) CompileNormalisedLines(outStart, out, header, times, closes);
    }
    if (lineEnd == text.size()) break;
    lineStart = lineEnd + 2;
  }
  out.offsetMs = header.offsetMs;
  if (out.records.empty()) {
    for (std::string& value : out.header) value.clear();
    out.offsetMs = 0;
    return false;
  }
  return true;
}

std::string CompileLyrics(std::string_view text) {
  thread_local CompiledLyric compiled;
  if (!CompileLyricsInto(text, compiled)) return "";
  std::size_t bytes = 64;
  for (const std::string& v : compiled.header) bytes += v.size() + 2;
  for (const CompiledRecord& r : compiled.records) bytes += r.textLength + 9;
  std::string out;
  out.reserve(bytes);
  for (const std::string& v : compiled.header) {
    out += v;
    out += "\r\n";
  }
  AppendZeroPadded(out, static_cast<long>(compiled.offsetMs) + kCompiledOffsetBias, 7);
  for (const CompiledRecord& r : compiled.records) {
    out += "\r\n";
    AppendZeroPadded(out, r.startMs, 7);
    out += compiled.Text(r);
  }
  return out;
}

}  // namespace htonal
