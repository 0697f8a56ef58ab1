#include "lyrics/lyric_normalizer.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "lyrics/lyric_document.h"
#include "platform/gbk_text.h"

namespace htonal {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

std::size_t DigitRun(std::string_view s, std::size_t i) {
  std::size_t j = i;
  while (j < s.size() && IsDigit(s[j])) ++j;
  return j - i;
}

// "[" digits ":" digits, one optional character but CR and LF, digits "]".
// Returns the end of the match or 0.
std::size_t MatchTimeTag(std::string_view s, std::size_t i) {
  std::size_t j = i + 1;
  std::size_t minutes = DigitRun(s, j);
  if (minutes == 0) return 0;
  j += minutes;
  if (j >= s.size() || s[j] != ':') return 0;
  ++j;
  std::size_t seconds = DigitRun(s, j);
  if (seconds == 0) return 0;
  std::size_t after = j + seconds;
  // The greedy reading first: all the digits, one more character, digits, "]".
  if (after < s.size() && !IsLineBreak(s[after])) {
    std::size_t k = after + CharSize(s, after);
    std::size_t fraction = DigitRun(s, k);
    if (fraction > 0 && k + fraction < s.size() && s[k + fraction] == ']') return k + fraction + 1;
  }
  // Backtracking: the digit run itself split in two, closed by "]".
  if (seconds >= 2 && after < s.size() && s[after] == ']') return after + 1;
  return 0;
}

// key, then any characters but "[", CR and LF, up to the last "]" they allow.
std::size_t MatchHeaderTag(std::string_view s, std::size_t i, std::size_t keyLength) {
  std::size_t lastClose = 0;
  for (std::size_t j = i + keyLength; j < s.size(); j += CharSize(s, j)) {
    char c = s[j];
    if (CharSize(s, j) == 1 && (c == '[' || IsLineBreak(c))) break;
    if (CharSize(s, j) == 1 && c == ']') lastClose = j + 1;
  }
  return lastClose;
}

// "[offset:", an optional "-", digits (possibly none), "]".
std::size_t MatchOffsetTag(std::string_view s, std::size_t i) {
  std::size_t j = i + 8;
  if (j < s.size() && s[j] == '-') ++j;
  j += DigitRun(s, j);
  return j < s.size() && s[j] == ']' ? j + 1 : 0;
}

TagMatch MatchTagAt(std::string_view s, std::size_t i) {
  if (std::size_t end = MatchTimeTag(s, i)) return {TagKind::kTime, i, end};
  std::string_view at = s.substr(i);
  static constexpr std::string_view kKeys[] = {"[ti:", "[ar:", "[al:", "[by:"};
  for (std::string_view key : kKeys) {
    if (StartsWithNoCase(at, key)) {
      if (std::size_t end = MatchHeaderTag(s, i, key.size())) return {TagKind::kHeader, i, end};
      break;  // the keys exclude each other
    }
  }
  if (StartsWithNoCase(at, std::string_view("[offset:"))) {
    if (std::size_t end = MatchOffsetTag(s, i)) return {TagKind::kOffset, i, end};
  }
  return {};
}

// Splits a time tag's inner text at ":" and "." into its first three fields.
std::array<std::string_view, 3> TimeFields(std::string_view inner) {
  std::array<std::string_view, 3> f;
  std::size_t field = 0, start = 0;
  for (std::size_t i = 0; i < inner.size() && field < 2; i += CharSize(inner, i)) {
    if (inner[i] == ':' || inner[i] == '.') {
      f[field++] = inner.substr(start, i - start);
      start = i + 1;
    }
  }
  std::string_view last = inner.substr(start);
  if (field < 2) {
    f[field] = last;
  } else {
    std::size_t next = kNotFound;
    for (std::size_t i = 0; i < last.size(); i += CharSize(last, i)) {
      if (last[i] == ':' || last[i] == '.') {
        next = i;
        break;
      }
    }
    f[2] = last.substr(0, next);
  }
  return f;
}

// The first three characters of the fraction field padded with "000".
double FractionMs(std::string_view f3) {
  char digits[4] = {'0', '0', '0', '\0'};
  std::size_t n = 0;
  for (std::size_t i = 0; i < f3.size() && n < 3; i += CharSize(f3, i), ++n) {
    if (CharSize(f3, i) != 1) {
      digits[n] = '\0';  // a value reading stops at a double-byte character
      break;
    }
    digits[n] = f3[i];
  }
  return LeadingValue(std::string_view(digits, n == 3 ? 3 : std::char_traits<char>::length(digits)));
}

// Appends the segment cleaned of full-width blanks and brackets.
void StripSegment(std::string_view seg, std::string& out) {
  thread_local std::string spaced;
  std::string_view t = seg;
  if (FindText(seg, "\xA1\xA1") != kNotFound) {
    spaced = ReplaceAll(seg, "\xA1\xA1", " ");
    t = spaced;
  }
  t = TrimSpaces(t);
  for (std::size_t i = 0; i < t.size();) {
    std::size_t n = CharSize(t, i);
    bool drop = n == 1 ? (t[i] == '[' || t[i] == ']')
                       : (t[i] == '\xA3' && (t[i + 1] == '\xA8' || t[i + 1] == '\xA9'));
    if (!drop) out.append(t.data() + i, n);
    i += n;
  }
}

// The leftmost "(", characters but "(", ")", CR and LF, then ")".
bool FindNote(std::string_view s, std::size_t& begin, std::size_t& end) {
  std::size_t open = kNotFound;
  for (std::size_t i = 0; i < s.size(); i += CharSize(s, i)) {
    if (CharSize(s, i) != 1) continue;
    char c = s[i];
    if (c == '(') {
      open = i;
    } else if (c == ')' && open != kNotFound) {
      begin = open;
      end = i + 1;
      return true;
    } else if (IsLineBreak(c)) {
      open = kNotFound;
    }
  }
  return false;
}

// Appends the kept characters of one text to out a span at a time, instead
// of a call per character: kept characters in a row are written together.
class SpanAppender {
 public:
  SpanAppender(std::string_view text, std::string& out) : text_(text), out_(out) {}
  // Keeps the character at [from, to) of the text.
  void Keep(std::size_t from, std::size_t to) {
    if (from != end_) {
      Flush();
      start_ = from;
    }
    end_ = to;
  }
  void Put(char c) {
    Flush();
    out_ += c;
  }
  void Flush() {
    if (end_ != start_) out_.append(text_.data() + start_, end_ - start_);
    start_ = end_;
  }
  // What out will hold once flushed.
  std::size_t Size() const { return out_.size() + (end_ - start_); }

 private:
  std::string_view text_;
  std::string& out_;
  std::size_t start_ = 0;
  std::size_t end_ = 0;
};

// Appends pre without "(" and ")", its leading "~" removed, blanks before a
// "~" removed and every other run of blanks shrunk to one blank.
void AppendPre(std::string_view pre, bool dropLeadingBlanks, std::string& out) {
  enum { kLeadingTildes, kLeadingBlanks, kBody } phase = kLeadingTildes;
  std::size_t blanks = 0;  // blanks waiting to be written
  SpanAppender kept(pre, out);
  for (std::size_t i = 0; i < pre.size();) {
    std::size_t n = CharSize(pre, i);
    char c = pre[i];
    i += n;
    bool single = n == 1;
    if (single && (c == '(' || c == ')')) continue;
    if (phase == kLeadingTildes) {
      if (single && c == '~') continue;
      phase = kLeadingBlanks;
    }
    if (phase == kLeadingBlanks) {
      if (dropLeadingBlanks && single && c == ' ') continue;
      phase = kBody;
    }
    if (single && c == ' ') {
      ++blanks;
      continue;
    }
    if (blanks > 0 && !(single && c == '~')) kept.Put(' ');
    blanks = 0;
    kept.Keep(i - n, i);
  }
  kept.Flush();
  if (blanks > 0) out += ' ';
}

// Appends "(" + note + ")" with "(", ")" and "~" removed, blanks shrunk and
// trimmed; nothing when that leaves the note empty.
void AppendNote(std::string_view note, std::string& out) {
  std::size_t mark = out.size();
  out += '(';
  bool pendingBlank = false;
  SpanAppender kept(note, out);
  for (std::size_t i = 0; i < note.size();) {
    std::size_t n = CharSize(note, i);
    char c = note[i];
    i += n;
    if (n == 1 && (c == '(' || c == ')' || c == '~')) continue;
    if (n == 1 && c == ' ') {
      pendingBlank = kept.Size() > mark + 1;
      continue;
    }
    if (pendingBlank) kept.Put(' ');
    pendingBlank = false;
    kept.Keep(i - n, i);
  }
  kept.Flush();
  if (out.size() == mark + 1) {
    out.resize(mark);
  } else {
    out += ')';
  }
}

// Removes every ")(" from s[from..] (walked from `from`, a character start).
void RemoveAdjacentNoteMarks(std::string& s, std::size_t from) {
  std::size_t w = from;
  for (std::size_t r = from; r < s.size();) {
    std::size_t n = CharSize(s, r);
    if (n == 1 && s[r] == ')' && r + 1 < s.size() && s[r + 1] == '(') {
      r += 2;
      continue;
    }
    for (std::size_t k = 0; k < n; ++k) s[w++] = s[r + k];
    r += n;
  }
  s.resize(w);
}

// What a byte means to cleaning: kPlain needs nothing, kMark is an ASCII mark
// that cleaning acts on, kLead begins a double-byte character, and kMarkLead
// may begin a full-width blank or bracket.
enum ByteClass : unsigned char { kPlain, kMark, kLead, kMarkLead };

constexpr std::array<unsigned char, 256> MakeByteClasses() {
  std::array<unsigned char, 256> c{};
  for (int b = 0x80; b < 0x100; ++b) c[b] = kLead;
  for (unsigned char m : {' ', '[', ']', '(', ')'}) c[m] = kMark;
  c[0xA1] = kMarkLead;
  c[0xA3] = kMarkLead;
  return c;
}
constexpr std::array<unsigned char, 256> kByteClasses = MakeByteClasses();

// "　" "（" "）"
bool IsMarkPair(unsigned char lead, unsigned char trail) {
  return lead == 0xA1 ? trail == 0xA1 : lead == 0xA3 && (trail == 0xA8 || trail == 0xA9);
}

// True when cleaning can only drop the segment's leading "~" run: no blank,
// bracket, "(" or ")", and no full-width blank or bracket. Most lyric text is
// like that, and it is then copied without the passes of the general case.
bool IsPlainSegment(std::string_view s) {
  // Byte by byte first, which needs no character walk: a segment without any
  // such byte (or byte pair) anywhere is plain. Otherwise the walk decides.
  const std::size_t size = s.size();
  bool suspect = false;
  for (std::size_t i = 0; i < size && !suspect; ++i) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    if (kByteClasses[b] == kMark) suspect = true;
    if (kByteClasses[b] == kMarkLead && i + 1 < size && IsMarkPair(b, static_cast<unsigned char>(s[i + 1]))) {
      suspect = true;
    }
  }
  if (!suspect) return true;
  for (std::size_t i = 0; i < size; i += CharSize(s, i)) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    if (kByteClasses[b] == kMark) return false;
    if (kByteClasses[b] == kMarkLead && i + 1 < size && IsMarkPair(b, static_cast<unsigned char>(s[i + 1]))) {
      return false;
    }
  }
  return true;
}

// Cleans a segment that StripSegment leaves as it is: its notes are taken
// out and cleaned, and the text around them. Written straight onto out.
void CleanStrippedInto(std::string_view stripped, std::string& out) {
  const std::size_t mark = out.size();
  std::string_view rest = stripped;
  int notes = 0;
  bool startsWithNote = false;
  while (!rest.empty()) {
    std::size_t begin = 0, end = 0;
    bool found = FindNote(rest, begin, end);
    std::string_view pre = found ? rest.substr(0, begin) : rest;
    bool afterHeadNoteOnly = startsWithNote && notes == 1;
    AppendPre(pre, afterHeadNoteOnly, out);
    if (!found) break;
    std::size_t before = out.size();
    AppendNote(rest.substr(begin + 1, end - begin - 2), out);
    if (out.size() > before) {
      if (before == mark) startsWithNote = true;
      ++notes;
    }
    rest.remove_prefix(end);
  }
  RemoveAdjacentNoteMarks(out, mark);
}

void CleanSegmentInto(std::string_view segment, std::string& out) {
  if (IsPlainSegment(segment)) {
    std::size_t tildes = 0;
    while (tildes < segment.size() && segment[tildes] == '~') ++tildes;
    out.append(segment.substr(tildes));
    return;
  }
  thread_local std::string stripped;
  stripped.clear();
  StripSegment(segment, stripped);
  CleanStrippedInto(stripped, out);
}

// A tag already in its canonical form of two-digit fields: [mm:ss],
// [mm:ss.xx] or [mm:ss.xxx] with ss at most 59, as most tags are.
bool IsCanonicalTimeTag(std::string_view tag) {
  if (tag.size() != 7 && tag.size() != 10 && tag.size() != 11) return false;
  if (tag[0] != '[' || tag[3] != ':' || tag.back() != ']') return false;
  if (!IsDigit(tag[1]) || !IsDigit(tag[2]) || !IsDigit(tag[4]) || !IsDigit(tag[5]) || tag[4] > '5') {
    return false;
  }
  if (tag.size() == 7) return true;
  if (tag[6] != '.') return false;
  for (std::size_t i = 7; i + 1 < tag.size(); ++i) {
    if (!IsDigit(tag[i])) return false;
  }
  return true;
}

// Reads digits from i on; false when there are none or more than nine.
bool ReadDigits(std::string_view s, std::size_t& i, int64_t& value, std::size_t& count) {
  std::size_t start = i;
  value = 0;
  while (i < s.size() && IsDigit(s[i]) && i - start < 10) value = value * 10 + (s[i++] - '0');
  count = i - start;
  return count > 0 && count < 10;
}

}  // namespace

TagMatch FindLyricTag(std::string_view s, std::size_t from) {
  for (std::size_t i = FindAsciiChar(s, '[', from); i != kNotFound; i = FindAsciiChar(s, '[', i + 1)) {
    TagMatch m = MatchTagAt(s, i);
    if (m.kind != TagKind::kNone) return m;
  }
  return {};
}

std::string NormalizeTimeTag(std::string_view tag) {
  std::string out;
  AppendNormalizedTimeTag(tag, out);
  return out;
}

double TimeTagMs(std::string_view inner) {
  // The canonical "mm:ss.xx" first, then digits ":" digits, optionally "." and one to three digits: the fields are
  // whole numbers, so the sum below is exactly what the general reading gives.
  auto digit = [&](std::size_t k) { return inner[k] - '0'; };
  if (inner.size() == 8 && inner[2] == ':' && inner[5] == '.' && IsDigit(inner[0]) && IsDigit(inner[1]) &&
      IsDigit(inner[3]) && IsDigit(inner[4]) && IsDigit(inner[6]) && IsDigit(inner[7])) {
    return static_cast<double>((digit(0) * 10 + digit(1)) * 60000 + (digit(3) * 10 + digit(4)) * 1000 +
                               (digit(6) * 10 + digit(7)) * 10);
  }
  std::size_t i = 0, count = 0;
  int64_t minutes = 0, seconds = 0, fraction = 0;
  if (ReadDigits(inner, i, minutes, count) && i < inner.size() && inner[i] == ':' &&
      ReadDigits(inner, ++i, seconds, count)) {
    if (i == inner.size()) return static_cast<double>(minutes * 60000 + seconds * 1000);
    if (inner[i] == '.' && ReadDigits(inner, ++i, fraction, count) && count <= 3 && i == inner.size()) {
      for (; count < 3; ++count) fraction *= 10;
      return static_cast<double>(minutes * 60000 + seconds * 1000 + fraction);
    }
  }
  auto f = TimeFields(inner);
  return LeadingValue(f[0]) * 60000 + LeadingValue(f[1]) * 1000 + FractionMs(f[2]);
}

bool AppendNormalizedTimeTag(std::string_view tag, std::string& out) {
  if (IsCanonicalTimeTag(tag)) {
    out += tag;
    return true;
  }
  if (tag.size() < 2) return false;
  std::string_view inner = tag.substr(1, tag.size() - 2);
  auto f = TimeFields(inner);
  double minutes = LeadingValue(f[0]);
  double seconds = LeadingValue(f[1]);
  double ms = FractionMs(f[2]);
  if (seconds > 59 || seconds < 0 || minutes < 0) return false;
  if (minutes * 60000 + seconds * 1000 + ms > kMaxLyricTimeMs) return false;
  out += '[';
  AppendZeroPadded(out, static_cast<int>(minutes), 2);
  out += ':';
  AppendZeroPadded(out, static_cast<int>(seconds), 2);
  if (FindAsciiChar(inner, '.') != kNotFound) {
    int msInt = static_cast<int>(ms);
    out += '.';
    if (f[2].size() <= 2) {
      AppendZeroPadded(out, msInt / 10, 2);
    } else {
      AppendZeroPadded(out, msInt, 3);
    }
  }
  out += ']';
  return true;
}

void AppendZeroPadded(std::string& out, long value, int width) {
  // What "%0*ld" prints: the sign first, then zeros up to the width.
  char digits[24];
  int n = 0;
  unsigned long magnitude = value < 0 ? 0ul - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) {
    out += '-';
    --width;
  }
  if (n < width) out.append(static_cast<std::size_t>(width - n), '0');
  while (n > 0) out += digits[--n];
}

void CleanNotedSegmentInto(std::string_view segment, std::string& out) {
  // Without blanks, brackets and their full-width forms stripping keeps the
  // segment as it is.
  CleanStrippedInto(segment, out);
}

namespace {

// What a character means to the walk of CleanBlankedSegmentInto. Its
// length goes to n.
enum class WalkChar { kBlank, kBracket, kTilde, kOther };

inline WalkChar WalkCharAt(std::string_view s, std::size_t i, std::size_t& n) {
  n = CharSize(s, i);
  const char c = s[i];
  if (n == 1) return c == ' ' ? WalkChar::kBlank : c == '~' ? WalkChar::kTilde : WalkChar::kOther;
  const char trail = s[i + 1];
  if (c == '\xA1' && trail == '\xA1') return WalkChar::kBlank;                          // "　"
  if (c == '\xA3' && (trail == '\xA8' || trail == '\xA9')) return WalkChar::kBracket;  // "（" "）"
  return WalkChar::kOther;
}

// True when some byte pair of s (at a character start or not) is a
// full-width blank or bracket.
bool HasFullWidthMark(std::string_view s) {
  for (std::size_t i = 0; i + 1 < s.size(); ++i) {
    const auto lead = static_cast<unsigned char>(s[i]), trail = static_cast<unsigned char>(s[i + 1]);
    if ((lead == 0xA1 && trail == 0xA1) || (lead == 0xA3 && (trail == 0xA8 || trail == 0xA9))) return true;
  }
  return false;
}

// The length of a head note that the walk takes as it is: "(" and ")"
// around characters that cleaning keeps (no blank, "~", bracket or "("),
// with no parenthesis behind it. 0 when the segment has no parenthesis at
// all; kNotFound for parentheses of any other shape.
std::size_t PlainHeadNote(std::string_view s) {
  const std::size_t open = s.find('('), close = s.find(')');
  if (open == kNotFound && close == kNotFound) return 0;
  if (open != 0 || close == kNotFound || close < 2 || !IsCharStart(s, 0, close)) return kNotFound;
  if (s.find_first_of("()", close + 1) != kNotFound) return kNotFound;
  const std::string_view note = s.substr(1, close - 1);
  if (note.find_first_of(" ~(") != kNotFound || HasFullWidthMark(note)) return kNotFound;
  return close + 1;
}

// Bytes that may begin a blank, a bracket or a "~" in the walk below.
constexpr std::array<bool, 256> MakeWalkStops() {
  std::array<bool, 256> stops{};
  for (int c : {int{' '}, int{'~'}, 0xA1, 0xA3}) stops[c] = true;
  return stops;
}
constexpr std::array<bool, 256> kWalkStops = MakeWalkStops();

// Appends what AppendPre gives for the stripped text (a segment without
// parentheses, "[", "]", CR or LF), walking the unstripped one: a full-width
// blank is a blank and a full-width bracket is passed over. The blanks at
// the segment's start go unless it follows a head note (StripSegment trims
// them before the brackets are taken out); then the leading "~" run goes
// and, behind a head note, the blanks after it. Inside, a run of blanks
// becomes one blank, or none before a "~"; blanks at the end go, unless a
// bracket stood behind them (the trim stopped there). Cleaning never
// lengthens a text, so the walk writes straight into room made at once.
void WalkStrippedInto(std::string_view s, bool afterHeadNote, std::string& out) {
  const std::size_t size = s.size();
  const std::size_t mark = out.size();
  out.resize(mark + size);
  char* at = out.data() + mark;
  std::size_t i = 0, n = 0;
  auto skip = [&](auto skipped) {
    while (i < size && skipped(WalkCharAt(s, i, n))) i += n;
  };
  if (!afterHeadNote) skip([](WalkChar k) { return k == WalkChar::kBlank; });
  skip([](WalkChar k) { return k == WalkChar::kTilde || k == WalkChar::kBracket; });
  if (afterHeadNote) skip([](WalkChar k) { return k == WalkChar::kBlank || k == WalkChar::kBracket; });
  bool blanks = false;         // blanks waiting to be written
  bool bracketBehind = false;  // ... with a bracket after one of them
  while (i < size) {
    const WalkChar kind = kWalkStops[static_cast<unsigned char>(s[i])] ? WalkCharAt(s, i, n) : WalkChar::kOther;
    if (kind == WalkChar::kBlank || kind == WalkChar::kBracket) {
      bracketBehind |= blanks && kind == WalkChar::kBracket;
      blanks |= kind == WalkChar::kBlank;
      i += n;
      continue;
    }
    if (blanks && kind != WalkChar::kTilde) *at++ = ' ';
    blanks = bracketBehind = false;
    // The characters up to the next possible mark, copied as they come.
    do {
      n = CharSize(s, i);
      at[0] = s[i];
      at[n - 1] = s[i + n - 1];
      at += n;
      i += n;
    } while (i < size && !kWalkStops[static_cast<unsigned char>(s[i])]);
  }
  if (bracketBehind) *at++ = ' ';
  out.resize(static_cast<std::size_t>(at - out.data()));
}

}  // namespace

bool CleanBlankedSegmentInto(std::string_view segment, std::string& out) {
  const std::size_t note = PlainHeadNote(segment);
  if (note == kNotFound) return false;
  out.append(segment.substr(0, note));
  WalkStrippedInto(segment.substr(note), note > 0, out);
  return true;
}

std::string CleanLyricSegment(std::string_view segment) {
  std::string out;
  CleanSegmentInto(segment, out);
  return out;
}

void NormalizeLyricLineInto(std::string_view line, std::string& out) {
  std::string_view rest = line;
  bool afterTime = false;
  for (;;) {
    TagMatch tag = FindLyricTag(rest);
    if (tag.kind == TagKind::kNone) {
      if (afterTime) CleanSegmentInto(rest, out);
      return;
    }
    if (afterTime) {
      std::size_t before = out.size();
      CleanSegmentInto(rest.substr(0, tag.begin), out);
      // A blank keeps the mark that the time tag had its own empty text.
      if (out.size() == before && tag.begin > 0) out += ' ';
    }
    std::string_view tagText = rest.substr(tag.begin, tag.end - tag.begin);
    if (tag.kind == TagKind::kTime) {
      afterTime = AppendNormalizedTimeTag(tagText, out);
    } else {
      out += tagText;
      afterTime = false;
    }
    rest.remove_prefix(tag.end);
  }
}

std::string NormalizeLyricText(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  std::size_t lineStart = 0;
  while (lineStart <= text.size()) {
    std::size_t lineEnd = text.find("\r\n", lineStart);
    if (lineEnd == std::string_view::npos) lineEnd = text.size();
    std::size_t mark = result.size();
    if (!result.empty()) result += "\r\n";
    std::size_t outStart = result.size();
    NormalizeLyricLineInto(text.substr(lineStart, lineEnd - lineStart), result);
    if (result.size() == outStart) result.resize(mark);
    if (lineEnd == text.size()) break;
    lineStart = lineEnd + 2;
  }
  return result;
}

}  // namespace htonal
