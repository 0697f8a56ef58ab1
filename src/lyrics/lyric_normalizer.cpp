#include "lyrics/lyric_normalizer.h"

#include <array>
#include <cstdio>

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
  for (std::string_view key : {"[ti:", "[ar:", "[al:", "[by:"}) {
    if (StartsWithNoCase(at, key)) {
      if (std::size_t end = MatchHeaderTag(s, i, key.size())) return {TagKind::kHeader, i, end};
      break;  // the keys exclude each other
    }
  }
  if (StartsWithNoCase(at, "[offset:")) {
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

// Appends pre without "(" and ")", its leading "~" removed, blanks before a
// "~" removed and every other run of blanks shrunk to one blank.
void AppendPre(std::string_view pre, bool dropLeadingBlanks, std::string& out) {
  enum { kLeadingTildes, kLeadingBlanks, kBody } phase = kLeadingTildes;
  std::size_t blanks = 0;  // blanks waiting to be written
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
    if (blanks > 0 && !(single && c == '~')) out += ' ';
    blanks = 0;
    out.append(pre.data() + i - n, n);
  }
  if (blanks > 0) out += ' ';
}

// Appends "(" + note + ")" with "(", ")" and "~" removed, blanks shrunk and
// trimmed; nothing when that leaves the note empty.
void AppendNote(std::string_view note, std::string& out) {
  std::size_t mark = out.size();
  out += '(';
  bool pendingBlank = false;
  for (std::size_t i = 0; i < note.size();) {
    std::size_t n = CharSize(note, i);
    char c = note[i];
    i += n;
    if (n == 1 && (c == '(' || c == ')' || c == '~')) continue;
    if (n == 1 && c == ' ') {
      pendingBlank = out.size() > mark + 1;
      continue;
    }
    if (pendingBlank) out += ' ';
    pendingBlank = false;
    out.append(note.data() + i - n, n);
  }
  if (out.size() == mark + 1) {
    out.resize(mark);
  } else {
    out += ')';
  }
}

void RemoveAdjacentNoteMarks(std::string& s) {
  std::size_t w = 0;
  for (std::size_t r = 0; r < s.size();) {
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

void CleanSegmentInto(std::string_view segment, std::string& out) {
  thread_local std::string stripped, result;
  stripped.clear();
  result.clear();
  StripSegment(segment, stripped);
  std::string_view rest = stripped;
  int notes = 0;
  bool startsWithNote = false;
  while (!rest.empty()) {
    std::size_t begin = 0, end = 0;
    bool found = FindNote(rest, begin, end);
    std::string_view pre = found ? rest.substr(0, begin) : rest;
    bool afterHeadNoteOnly = startsWithNote && notes == 1;
    AppendPre(pre, afterHeadNoteOnly, result);
    if (!found) break;
    std::size_t before = result.size();
    AppendNote(rest.substr(begin + 1, end - begin - 2), result);
    if (result.size() > before) {
      if (before == 0) startsWithNote = true;
      ++notes;
    }
    rest.remove_prefix(end);
  }
  RemoveAdjacentNoteMarks(result);
  out += result;
}

}  // namespace

double TimeTagMs(std::string_view inner) {
  auto f = TimeFields(inner);
  return LeadingValue(f[0]) * 60000 + LeadingValue(f[1]) * 1000 + FractionMs(f[2]);
}

TagMatch FindLyricTag(std::string_view s, std::size_t from) {
  for (std::size_t i = from; i < s.size(); i += CharSize(s, i)) {
    if (s[i] != '[') continue;
    TagMatch m = MatchTagAt(s, i);
    if (m.kind != TagKind::kNone) return m;
  }
  return {};
}

std::string NormalizeTimeTag(std::string_view tag) {
  if (tag.size() < 2) return "";
  std::string_view inner = tag.substr(1, tag.size() - 2);
  auto f = TimeFields(inner);
  double minutes = LeadingValue(f[0]);
  double seconds = LeadingValue(f[1]);
  double ms = FractionMs(f[2]);
  if (seconds > 59 || seconds < 0 || minutes < 0) return "";
  if (minutes * 60000 + seconds * 1000 + ms > kMaxLyricTimeMs) return "";
  char buf[48];
  int n = std::snprintf(buf, sizeof buf, "[%02d:%02d", static_cast<int>(minutes), static_cast<int>(seconds));
  std::string out(buf, n);
  if (FindAsciiChar(inner, '.') != kNotFound) {
    int msInt = static_cast<int>(ms);
    if (f[2].size() <= 2) {
      n = std::snprintf(buf, sizeof buf, ".%02d", msInt / 10);
    } else {
      n = std::snprintf(buf, sizeof buf, ".%03d", msInt);
    }
    out.append(buf, n);
  }
  out += ']';
  return out;
}

std::string CleanLyricSegment(std::string_view segment) {
  std::string out;
  CleanSegmentInto(segment, out);
  return out;
}

std::string NormalizeLyricText(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  std::size_t lineStart = 0;
  while (lineStart <= text.size()) {
    std::size_t lineEnd = text.find("\r\n", lineStart);
    if (lineEnd == std::string_view::npos) lineEnd = text.size();
    std::string_view rest = text.substr(lineStart, lineEnd - lineStart);

    std::size_t mark = result.size();
    if (!result.empty()) result += "\r\n";
    std::size_t outStart = result.size();
    bool afterTime = false;
    for (;;) {
      TagMatch tag = FindLyricTag(rest);
      if (tag.kind == TagKind::kNone) {
        if (afterTime) CleanSegmentInto(rest, result);
        break;
      }
      if (afterTime) {
        std::size_t before = result.size();
        CleanSegmentInto(rest.substr(0, tag.begin), result);
        // A blank keeps the mark that the time tag had its own empty text.
        if (result.size() == before && tag.begin > 0) result += ' ';
      }
      std::string_view tagText = rest.substr(tag.begin, tag.end - tag.begin);
      if (tag.kind == TagKind::kTime) {
        std::string t = NormalizeTimeTag(tagText);
        result += t;
        afterTime = !t.empty();
      } else {
        result += tagText;
        afterTime = false;
      }
      rest.remove_prefix(tag.end);
    }
    if (result.size() == outStart) result.resize(mark);
    if (lineEnd == text.size()) break;
    lineStart = lineEnd + 2;
  }
  return result;
}

}  // namespace htonal
