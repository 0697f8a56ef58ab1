#include "lyrics/lyric_compiler.h"

#include <algorithm>
#include <array>
#include <bit>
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
  [[gnu::always_inline]] bool Insert(int32_t t) {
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

// The records of a compile, written in place: the vector is kept as long as
// its room (which it keeps from one compile to the next, so growing is rare
// and out of line) and cut back to the records when the compile ends.
// push_back stays a call in the loops that add records, and a call per
// record costs more than the rest of adding it.
class RecordList {
 public:
  explicit RecordList(CompiledLyric& out) : records_(out.records) { records_.resize(records_.capacity()); }
  [[gnu::always_inline]] void Add(const CompiledRecord& record) {
    if (count_ == records_.size()) Grow();
    records_[count_++] = record;
  }
  bool Empty() const { return count_ == 0; }
  void Finish() { records_.resize(count_); }

 private:
  [[gnu::noinline]] void Grow() { records_.resize(records_.size() * 2 + 64); }
  decltype(CompiledLyric::records)& records_;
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
void CompileLine(std::size_t lineBegin, std::size_t lineEnd, CompiledLyric& out, RecordList& records,
                 Header& header, TimeSet& times, std::vector<std::size_t>& closes) {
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
        records.Add({static_cast<int32_t>(t), false, begin, lyric.size()});
      }
    }
    if (open != kNotFound && open > 0) lyric = TrimSpaces(piece.substr(0, open));
  }
}

// Compiles the normalised lines that one text line gave: they lie in
// out.storage from `begin` on, CR LF separated (cleaning may join a lone CR
// and LF into one more line break).
void CompileNormalisedLines(std::size_t begin, CompiledLyric& out, RecordList& records, Header& header,
                            TimeSet& times, std::vector<std::size_t>& closes) {
  const std::size_t end = out.storage.size();
  std::size_t lineStart = begin;
  for (;;) {
    std::size_t lineEnd = std::string_view(out.storage).substr(0, end).find("\r\n", lineStart);
    if (lineEnd == std::string_view::npos) lineEnd = end;
    CompileLine(lineStart, lineEnd, out, records, header, times, closes);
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

// How a line's text behind its time tags is cleaned: kPlain only loses its
// leading "~" run, kNoted has notes but nothing else that stripping acts on,
// kSpaced has single blanks that cleaning keeps as they are, kCollapsed
// has only blanks (ASCII or full-width) that cleaning trims, shrinks to one
// or drops before a "~" (CollapseBlanks tells which), kBlanked has
// other blanks or full-width blanks or brackets (and at most a head note:
// CleanBlankedSegmentInto tells), kOther takes the full route.
enum class TextKind { kPlain, kNoted, kSpaced, kCollapsed, kBlanked, kOther };

// What one look at a text finds, as masks over its bytes (bit j for byte j,
// at a character start or not): the marks that cleaning acts on, and the
// bytes of full-width blanks and brackets. Looking at every byte needs no
// character walk; a mark seen inside a character only sends the text a
// longer route, which is always right.
struct TextMarks {
  uint64_t breaks = 0;         // "[" "]" CR LF: a tag or a line break
  uint64_t parens = 0;         // "(" ")"
  uint64_t blanks = 0;         // " "
  uint64_t tildes = 0;         // "~"
  uint64_t a1 = 0;             // 0xA1: both bytes of "　"
  uint64_t a3 = 0;             // 0xA3: the lead byte of "（" "）"
  uint64_t bracketTrails = 0;  // 0xA8 0xA9: their second bytes
  uint64_t high = 0;           // 0x80 and above
};

// Texts up to this long are looked at through TextMarks, longer (rare) ones
// byte by byte.
constexpr std::size_t kMaxMarkedText = 64;

void AddMarks(TextMarks& m, unsigned char b, unsigned shift) {
  const uint64_t bit = uint64_t{1} << shift;
  if (b == '[' || b == ']' || b == '\r' || b == '\n') m.breaks |= bit;
  if (b == '(' || b == ')') m.parens |= bit;
  if (b == ' ') m.blanks |= bit;
  if (b == '~') m.tildes |= bit;
  if (b == 0xA1) m.a1 |= bit;
  if (b == 0xA3) m.a3 |= bit;
  if (b == 0xA8 || b == 0xA9) m.bracketTrails |= bit;
  if (b >= 0x80) m.high |= bit;
}

#if defined(__SSE2__)
// The marks of 16 bytes at p, shifted left by `shift` (negative: right).
[[gnu::always_inline]] inline void AddMarks16(TextMarks& m, const char* p, int shift) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const auto is = [v](char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
  const auto bits = [shift](__m128i mask) {
    const auto b = static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(mask)));
    return shift >= 0 ? b << shift : b >> -shift;
  };
  m.breaks |= bits(_mm_or_si128(_mm_or_si128(is('['), is(']')), _mm_or_si128(is('\r'), is('\n'))));
  m.parens |= bits(_mm_or_si128(is('('), is(')')));
  m.blanks |= bits(is(' '));
  m.tildes |= bits(is('~'));
  m.a1 |= bits(is('\xA1'));
  m.a3 |= bits(is('\xA3'));
  m.bracketTrails |= bits(_mm_or_si128(is('\xA8'), is('\xA9')));
  m.high |= bits(v);
}
#endif

// The marks of a text of at most kMaxMarkedText bytes; the bytes from
// `floor` up to the text may be read as well.
TextMarks MarkText(std::string_view s, const char* floor) {
  TextMarks m;
  const auto size = static_cast<int>(s.size());
#if defined(__SSE2__)
  // Sixteen bytes at a time, the last block overlapping the one before it
  // (looking at a byte twice changes nothing); a shorter text is looked at
  // in the sixteen bytes that end with it.
  if (size >= 16) {
    for (int k = 0;; k += 16) {
      if (k + 16 > size) k = size - 16;
      AddMarks16(m, s.data() + k, k);
      if (k + 16 == size) return m;
    }
  }
  if (static_cast<std::size_t>(s.data() - floor) + s.size() >= 16) {
    AddMarks16(m, s.data() + size - 16, size - 16);
    return m;
  }
#endif
  for (int i = 0; i < size; ++i) AddMarks(m, static_cast<unsigned char>(s[i]), static_cast<unsigned>(i));
  return m;
}

// True when cleaning keeps every blank of a text with blanks but no note,
// bracket or full-width blank: single blanks between other characters, none
// of them before a "~", and no "~" in front.
bool KeepsItsBlanks(const TextMarks& m, std::size_t size) {
  const uint64_t blankOrTilde = m.blanks | m.tildes;
  return ((blankOrTilde & 1) | (m.blanks >> (size - 1) & 1) | (m.blanks & (blankOrTilde >> 1))) == 0;
}

// What cleaning does to a text (of at most 64 bytes) whose only marks are
// blanks, ASCII or full-width, as masks of its bytes: every run of them
// goes at the start and the end of the text and before a "~", and shrinks
// to one ASCII blank elsewhere.
struct BlankCollapse {
  uint64_t dropped = 0;  // the bytes that go
  uint64_t blanks = 0;   // the kept bytes that stand for a run: written as " "
};

// The collapse of such a text, or none (both masks 0) when cleaning does
// more: an ASCII blank is a character's second byte, a "~" follows the
// blanks at the start (the "~" in front go too), or the text is blanks alone.
BlankCollapse CollapseBlanks(const TextMarks& m, std::size_t size) {
  // Lead bytes: every other byte of a run of high bytes from its start (a
  // run begins a character: what stands before it is a character of its
  // own or the end of one). Adding the runs that start at an even place to
  // the high bytes carries through them and clears them.
  constexpr uint64_t kEven = 0x5555555555555555u;
  const uint64_t runStarts = m.high & ~(m.high << 1);
  const uint64_t evenRuns = m.high & ~(m.high + (runStarts & kEven));
  const uint64_t leads = (evenRuns & kEven) | (m.high & ~evenRuns & ~kEven);
  const uint64_t fullWidth = leads & m.a1 & (m.a1 >> 1);  // "　"
  const uint64_t blanks = m.blanks | fullWidth | fullWidth << 1;
  const auto leading = static_cast<std::size_t>(std::countr_one(blanks));
  if ((m.blanks & leads << 1) != 0 || leading >= size || (m.tildes >> leading & 1) != 0) return {};
  const auto trailing = static_cast<std::size_t>(std::countl_one(blanks << (64 - size)));
  const uint64_t text = size == 64 ? ~uint64_t{0} : (uint64_t{1} << size) - 1;
  const uint64_t ends = ((uint64_t{1} << leading) - 1) | (trailing == 0 ? 0 : ~uint64_t{0} << (size - trailing));
  const uint64_t dropped = ((blanks & ((blanks | m.tildes) >> 1)) | ends) & text;
  return {dropped, blanks & ~dropped & ~m.blanks};
}

// The kind of a text longer than kMaxMarkedText, byte by byte.
TextKind ClassifyLongText(std::string_view s) {
  TextMarks m;
  bool fullWidthMark = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    TextMarks b;
    AddMarks(b, static_cast<unsigned char>(s[i]), 0);
    m.breaks |= b.breaks;
    m.parens |= b.parens;
    m.blanks |= b.blanks;
    const unsigned char next = i + 1 < s.size() ? static_cast<unsigned char>(s[i + 1]) : 0;
    fullWidthMark |= (b.a1 && next == 0xA1) || (b.a3 && (next == 0xA8 || next == 0xA9));
  }
  if (m.breaks != 0) return TextKind::kOther;
  if (!fullWidthMark && m.blanks == 0) return m.parens != 0 ? TextKind::kNoted : TextKind::kPlain;
  return TextKind::kBlanked;
}

// How the text behind a line's tags is cleaned; `floor` as for MarkText.
// For kCollapsed, what cleaning does goes to `collapse`.
TextKind ClassifyText(std::string_view s, const char* floor, BlankCollapse& collapse) {
  if (s.empty()) return TextKind::kPlain;
  if (s.size() > kMaxMarkedText) return ClassifyLongText(s);
  const TextMarks m = MarkText(s, floor);
  if (m.breaks != 0) return TextKind::kOther;
  // A byte pair "　" or "（" "）": a lead byte with its second byte behind it.
  const bool fullWidthBlank = (m.a1 & (m.a1 >> 1)) != 0;
  const bool fullWidthBracket = (m.a3 & (m.bracketTrails >> 1)) != 0;
  const bool noted = m.parens != 0;
  if (!fullWidthBlank && !fullWidthBracket && m.blanks == 0) return noted ? TextKind::kNoted : TextKind::kPlain;
  if (fullWidthBracket || noted) return TextKind::kBlanked;
  if (!fullWidthBlank && KeepsItsBlanks(m, s.size())) return TextKind::kSpaced;
  collapse = CollapseBlanks(m, s.size());
  return (collapse.dropped | collapse.blanks) != 0 ? TextKind::kCollapsed : TextKind::kBlanked;
}

// Where a record's text lies: in the source, or in the storage.
struct TextPlace {
  bool inSource = false;
  std::size_t begin = 0;
  std::size_t length = 0;
};

// The cleaned text of one kind, blanks trimmed (as compiling a written line
// trims them): in the source when cleaning leaves it as it is (most lines),
// else appended to storage. False, with nothing appended, when the text
// needs the full route.
bool CleanText(std::string_view text, std::size_t textBegin, TextKind kind, const BlankCollapse& collapse,
               std::string& storage, TextPlace& place) {
  const std::size_t begin = storage.size();
  std::string_view cleaned;
  switch (kind) {
    case TextKind::kPlain: {
      std::size_t tildes = 0;
      while (tildes < text.size() && text[tildes] == '~') ++tildes;
      place = {true, textBegin + tildes, text.size() - tildes};
      return true;
    }
    case TextKind::kSpaced:
      place = {true, textBegin, text.size()};
      return true;
    case TextKind::kCollapsed: {
      // The kept bytes: in the source when they lie together (blanks went at
      // the ends only), else appended a run at a time.
      const uint64_t kept =
          ~collapse.dropped & (text.size() == 64 ? ~uint64_t{0} : (uint64_t{1} << text.size()) - 1);
      const auto first = static_cast<std::size_t>(std::countr_zero(kept));
      const auto length = static_cast<std::size_t>(std::countr_one(kept >> first));
      if (collapse.blanks == 0 && (first + length == 64 || (kept >> (first + length)) == 0)) {
        place = {true, textBegin + first, length};
        return true;
      }
      for (uint64_t rest = kept; rest != 0;) {
        const auto from = static_cast<std::size_t>(std::countr_zero(rest));
        const auto run = static_cast<std::size_t>(std::countr_one(rest >> from));
        storage.append(text.data() + from, run);
        rest = from + run == 64 ? 0 : rest & (~uint64_t{0} << (from + run));
      }
      // A run that ends in a full-width blank keeps that blank's second
      // byte, which stands for the ASCII blank.
      for (uint64_t rest = collapse.blanks; rest != 0; rest &= rest - 1) {
        const uint64_t before = kept & ((uint64_t{1} << std::countr_zero(rest)) - 1);
        storage[begin + static_cast<std::size_t>(std::popcount(before))] = ' ';
      }
      cleaned = std::string_view(storage).substr(begin);
      break;
    }
    case TextKind::kNoted:
      CleanNotedSegmentInto(text, storage);
      cleaned = std::string_view(storage).substr(begin);
      break;
    case TextKind::kBlanked:
      if (!CleanBlankedSegmentInto(text, storage)) return false;
      cleaned = TrimSpaces(std::string_view(storage).substr(begin));
      break;
    case TextKind::kOther:
      return false;
  }
  place = {false, static_cast<std::size_t>(cleaned.data() - storage.data()), cleaned.size()};
  return true;
}

// The usual line: canonical time tags, then text without tags, and with at
// most a head note when it has blanks. Normalising keeps the tags as they
// are and cleans the text (for plain text: drops its leading "~" run), and
// compiling gives each tag, from the last to the first, a record of that
// text. False, with nothing done, for any other line.
bool CompileSimpleLine(std::string_view line, CompiledLyric& out, RecordList& records, TimeSet& times) {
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
  TextPlace place;
  const auto textBegin = static_cast<std::size_t>(text.data() - out.source.data());
  // False also when more tags follow.
  BlankCollapse collapse;
  const TextKind kind = ClassifyText(text, out.source.data(), collapse);
  if (!CleanText(text, textBegin, kind, collapse, out.storage, place)) return false;
  for (std::size_t k = tags; k-- > 0;) {
    if (times.Insert(ms[k])) records.Add({ms[k], place.inSource, place.begin, place.length});
  }
  return true;
}

// The first CR at or after `from` that an LF follows, or the end of text.
// Lines are short, so the CRs are looked for sixteen bytes at a time right
// here: a call to memchr per line costs more than the search.
std::size_t LineBreakOrEnd(std::string_view text, std::size_t from) {
  const char* const begin = text.data();
  // A CR in the last byte has no LF behind it, so the search stops before it.
  const std::size_t last = text.size() - (text.empty() ? 0 : 1);
  std::size_t i = from;
#if defined(__SSE2__)
  for (; i + 16 <= last; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin + i));
    for (auto crs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')))); crs != 0;
         crs &= crs - 1) {
      const std::size_t at = i + static_cast<std::size_t>(std::countr_zero(crs));
      if (begin[at + 1] == '\n') return at;
    }
  }
#endif
  for (; i < last; ++i) {
    if (begin[i] == '\r' && begin[i + 1] == '\n') return i;
  }
  return text.size();
}

// Fills out with what CompileLyrics(text) writes; the short route for the
// usual line is taken when shortRoute is set.
bool Compile(std::string_view text, CompiledLyric& out, bool shortRoute) {
  for (std::string& value : out.header) value.clear();
  out.offsetMs = 0;
  out.storage.clear();
  out.source = text;
  out.storage.reserve(text.size() + text.size() / 4 + 16);
  Header header{out.header};
  TimeSet times(text.size() / 24);
  RecordList records(out);
  thread_local std::vector<std::size_t> closes;  // positions of the "]" of one line

  // Each text line is compiled at once, as compiling the whole normalised
  // text would compile the lines it gave: the usual line directly, any other
  // normalised onto the end of storage and compiled there.
  std::size_t lineStart = 0;
  while (lineStart <= text.size()) {
    const std::size_t lineEnd = LineBreakOrEnd(text, lineStart);
    std::string_view line = text.substr(lineStart, lineEnd - lineStart);
    if (!shortRoute || !CompileSimpleLine(line, out, records, times)) {
      std::size_t outStart = out.storage.size();
      NormalizeLyricLineInto(line, out.storage);
      if (out.storage.size() > outStart) CompileNormalisedLines(outStart, out, records, header, times, closes);
    }
    if (lineEnd == text.size()) break;
    lineStart = lineEnd + 2;
  }
  out.offsetMs = header.offsetMs;
  records.Finish();
  if (records.Empty()) {
    for (std::string& value : out.header) value.clear();
    out.offsetMs = 0;
    return false;
  }
  return true;
}

// The compiled text of what Compile filled in.
std::string CompiledText(const CompiledLyric& compiled) {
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

}  // namespace

bool CompileLyricsInto(std::string_view text, CompiledLyric& out) { return Compile(text, out, true); }

std::string CompileLyrics(std::string_view text) {
  thread_local CompiledLyric compiled;
  return Compile(text, compiled, true) ? CompiledText(compiled) : "";
}

std::string CompileLyricsPlain(std::string_view text) {
  CompiledLyric compiled;
  return Compile(text, compiled, false) ? CompiledText(compiled) : "";
}

}  // namespace htonal
