#include "lyrics/line_analysis.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "platform/gbk_text.h"

namespace htonal {
namespace {

constexpr std::string_view kFullColon = "\xA3\xBA";  // "："

constexpr bool IsHalfWidthUntimed(char c) {
  return c == ' ' || c == ',' || c == '.' || c == '?' || c == '!';
}

// "，" "。" "？" "！"
bool IsFullWidthUntimed(char lead, char trail) {
  const unsigned char l = static_cast<unsigned char>(lead), t = static_cast<unsigned char>(trail);
  return l == 0xA3 ? (t == 0xAC || t == 0xBF || t == 0xA1) : l == 0xA1 && t == 0xA3;
}

std::size_t TildeRun(std::string_view s, std::size_t i) {
  std::size_t j = i;
  while (j < s.size() && s[j] == '~') ++j;
  return j - i;
}

// The head note's text with blanks trimmed and its trailing colons removed.
std::string_view HeadNoteText(std::string_view inner) {
  inner = TrimSpaces(inner);
  std::size_t keep = 0;
  for (std::size_t i = 0; i < inner.size();) {
    std::size_t n = CharSize(inner, i);
    std::string_view ch = inner.substr(i, n);
    i += n;
    if (ch != ":" && ch != kFullColon) keep = i;
  }
  return inner.substr(0, keep);
}

// Where the analysis of a body writes: into buffers sized for the most the
// body can give, as every character is shown at most once and timed at most once.
struct BodyOut {
  char* shown;
  char* timed;
  UnitRecord* units;
};

// A position for a unit record; only a body longer than kMaxUnitField bytes
// can reach beyond it, so shorter bodies skip the clamp.
template <bool kClamp>
uint8_t UnitField(int32_t pos) {
  return static_cast<uint8_t>(kClamp ? std::min(pos, kMaxUnitField) : pos);
}

// The units of one timed character of n bytes (at p) and the "~" run behind it.
template <bool kClamp>
void WriteTimed(const char* p, std::size_t n, std::size_t tildes, int32_t bytePos, int32_t unitPos,
                BodyOut& out) {
  const UnitRecord record{UnitField<kClamp>(bytePos), UnitField<kClamp>(unitPos), static_cast<uint8_t>(n),
                          static_cast<int32_t>(n + tildes)};
  out.units[0] = record;
  out.units[n - 1] = record;
  out.timed[0] = p[0];
  out.timed[n - 1] = p[n - 1];
  for (std::size_t k = n; k < n + tildes; ++k) {
    out.units[k] = record;
    out.timed[k] = '~';
  }
  out.units += n + tildes;
  out.timed += n + tildes;
}

// Where the analysis of a body stands.
struct BodyPos {
  std::size_t i = 0;    // byte of the text
  int32_t bytePos = 0;  // byte of the shown body
  int32_t unitPos = 0;  // time unit
};

// One character of any kind, or a middle note: middle notes and untimed
// characters are shown without units, every other character is shown and
// timed, and the "~" behind a character are timed only.
template <bool kClamp>
void AnalyseStep(std::string_view text, BodyPos& at, BodyOut& out) {
  const char* p = text.data();
  const std::size_t size = text.size();
  const std::size_t i = at.i;
  const char c = p[i];
  if (c == '(') {
    // A middle note: shown whole, no units. An unclosed one runs to the end.
    std::size_t close = FindAsciiChar(text, ')', i + 1);
    std::size_t end = close == kNotFound ? size : close + 1;
    std::memcpy(out.shown, p + i, end - i);
    out.shown += end - i;
    at.bytePos += static_cast<int32_t>(end - i);
    at.i = end;
    return;
  }
  const std::size_t n = IsLeadByte(c) && i + 1 < size ? 2 : 1;
  out.shown[0] = c;
  out.shown[n - 1] = p[i + n - 1];
  out.shown += n;
  const std::size_t tildes = TildeRun(text, i + n);
  const bool untimed = n == 1 ? IsHalfWidthUntimed(c) : IsFullWidthUntimed(c, p[i + 1]);
  if (!untimed) {
    WriteTimed<kClamp>(p + i, n, tildes, at.bytePos, at.unitPos, out);
    at.unitPos += static_cast<int32_t>(n + tildes);
  }
  at.bytePos += static_cast<int32_t>(n);
  at.i = i + n + tildes;
}

// True for the lead bytes of "，" "。" "？" "！", which may be untimed.
constexpr bool MayBeUntimedLead(char c) {
  const unsigned char l = static_cast<unsigned char>(c);
  return l == 0xA1 || l == 0xA3;
}

// Lead bytes of double-byte characters that are always timed: all but those
// of "，" "。" "？" "！". A table, as the run below tests one per character.
constexpr std::array<bool, 256> MakePlainLeads() {
  std::array<bool, 256> leads{};
  for (int c = 0x80; c < 0x100; ++c) leads[c] = !MayBeUntimedLead(static_cast<char>(c));
  return leads;
}
constexpr std::array<bool, 256> kPlainLeads = MakePlainLeads();

inline bool IsPlainLead(char c) { return kPlainLeads[static_cast<unsigned char>(c)]; }

// The record of a double-byte character without "~", as one 64-bit value
// (little-endian layout), which the compiler does not manage for the four
// fields by itself. Along a run, each character's value is the one before
// plus kNextDoubleByte.
constexpr uint64_t kNextDoubleByte = 0x0202;
uint64_t DoubleByteBits(uint8_t byteStart, uint8_t unitStart) {
  return byteStart | static_cast<uint64_t>(unitStart) << 8 | uint64_t{2} << 16 | uint64_t{2} << 32;
}

// Stores the two units of a character whose record is bits.
void StoreUnitBits(uint64_t bits, UnitRecord* units) {
  if constexpr (std::endian::native == std::endian::little) {
    static_assert(offsetof(UnitRecord, byteStart) == 0 && offsetof(UnitRecord, unitStart) == 1 &&
                  offsetof(UnitRecord, charBytes) == 2 && offsetof(UnitRecord, charUnits) == 4);
    static_assert(std::is_trivially_copyable_v<UnitRecord>);
    std::memcpy(static_cast<void*>(units), &bits, sizeof bits);
    std::memcpy(static_cast<void*>(units + 1), &bits, sizeof bits);
  } else {
    units[0] = UnitRecord{static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8), 2, 2};
    units[1] = units[0];
  }
}

// What a byte is to the ASCII run below: a timed ASCII character, one shown
// untimed, or the end of the run (a middle note's "(", a lead byte).
enum AsciiKind : uint8_t { kEndsAsciiRun, kTimedAscii, kUntimedAscii };

constexpr std::array<uint8_t, 256> MakeAsciiKinds() {
  std::array<uint8_t, 256> kinds{};
  for (int c = 0; c < 0x80; ++c) kinds[c] = IsHalfWidthUntimed(static_cast<char>(c)) ? kUntimedAscii : kTimedAscii;
  kinds['('] = kEndsAsciiRun;
  return kinds;
}
constexpr std::array<uint8_t, 256> kAsciiKinds = MakeAsciiKinds();

inline uint8_t AsciiKind(char c) { return kAsciiKinds[static_cast<unsigned char>(c)]; }

// Runs of characters without "~" behind them, the bulk of a body: timed
// double-byte characters, and ASCII characters (timed, or shown untimed),
// in turn, as lyrics mix Chinese phrases with blanks and English words. The
// runs stop at a character that needs the full step (a "~" behind it, a
// middle note, full-width punctuation). Their state is kept in locals so
// that it stays in registers; a body of at most kMaxUnitField bytes never
// reaches the clamp, so its records just count up.
template <bool kClamp>
void AnalyseRuns(const char* p, std::size_t size, BodyPos& at, BodyOut& out) {
  std::size_t i = at.i;
  int32_t bytePos = at.bytePos;
  int32_t unitPos = at.unitPos;
  char* shown = out.shown;
  char* timed = out.timed;
  UnitRecord* units = out.units;
  uint64_t bits = 0;
  auto takePair = [&] {
    if constexpr (kClamp) bits = DoubleByteBits(UnitField<kClamp>(bytePos), UnitField<kClamp>(unitPos));
    StoreUnitBits(bits, units);
    std::memcpy(shown, p + i, 2);
    std::memcpy(timed, p + i, 2);
    bits += kNextDoubleByte;
    bytePos += 2;
    unitPos += 2;
    shown += 2;
    timed += 2;
    units += 2;
    i += 2;
  };
  auto takeAscii = [&] {
    *shown++ = p[i];
    if (AsciiKind(p[i]) == kTimedAscii) {
      *units++ = UnitRecord{UnitField<kClamp>(bytePos), UnitField<kClamp>(unitPos), 1, 1};
      *timed++ = p[i];
      ++unitPos;
    }
    ++bytePos;
    ++i;
  };
  // The loops look at the byte behind a character without a test of its
  // place; the body's last character, which has none behind it, is taken
  // after them.
  for (;;) {
    bits = DoubleByteBits(UnitField<kClamp>(bytePos), UnitField<kClamp>(unitPos));
    while (i + 2 < size && IsPlainLead(p[i]) && p[i + 2] != '~') takePair();
    if (i + 2 == size && IsPlainLead(p[i])) takePair();
    const std::size_t asciiStart = i;
    while (i + 1 < size && AsciiKind(p[i]) != kEndsAsciiRun && p[i + 1] != '~') takeAscii();
    if (i + 1 == size && AsciiKind(p[i]) != kEndsAsciiRun) takeAscii();
    if (i == asciiStart) break;
  }
  at = BodyPos{i, bytePos, unitPos};
  out = BodyOut{shown, timed, units};
}

// The body between the head and tail notes. Most of it is double-byte
// characters, timed, without a "~" behind them: those take a short path,
// anything else the full step.
template <bool kClamp>
void AnalyseBody(std::string_view text, BodyOut& out) {
  const char* p = text.data();
  const std::size_t size = text.size();
  BodyPos at;
  while (at.i < size) {
    AnalyseRuns<kClamp>(p, size, at, out);
    if (at.i < size) AnalyseStep<kClamp>(text, at, out);
  }
}

// Grows s to at least n elements and returns its data. A text rebuilt in
// place usually holds as many already, and then needs no call: growing is
// out of line, cutting back (erase) is not.
template <class Container>
auto* GrownData(Container& s, std::size_t n) {
  if (s.size() < n) s.resize(n);
  return s.data();
}

}  // namespace

LineText AnalyseLyricLine(std::string_view text) {
  LineText line;
  AnalyseLyricLineInto(text, line);
  return line;
}

void AnalyseLyricLineInto(std::string_view text, LineText& line) {
  // No part is longer than the text: a head note loses its parentheses and
  // gains at most a two-byte colon, and each other byte is shown at most once
  // and timed at most once.
  // The timed body and its units are written into scratch buffers that
  // only grow and are copied over at the end: the line's own ones are cut
  // back to what they hold, and growing them again each time costs more.
  thread_local std::string timedScratch;
  thread_local std::vector<UnitRecord> unitsScratch;
  char* shownStart = GrownData(line.displayText, text.size());
  char* timedStart = GrownData(timedScratch, text.size());
  UnitRecord* unitsStart = GrownData(unitsScratch, text.size());
  char* shownOut = shownStart;
  if (text.starts_with('(')) {
    std::size_t close = FindAsciiChar(text, ')', 1);
    if (close != kNotFound) {
      const std::string_view note = HeadNoteText(text.substr(1, close - 1));
      std::memcpy(shownOut, note.data(), note.size());
      std::memcpy(shownOut + note.size(), kFullColon.data(), kFullColon.size());
      shownOut += note.size() + kFullColon.size();
      text.remove_prefix(close + 1);
    }
  }
  const std::size_t headLength = static_cast<std::size_t>(shownOut - shownStart);
  // The tail note: from the last "(" on, when the last character is ")".
  std::string_view tail;
  if (!text.empty() && text.back() == ')' && IsCharStart(text, 0, text.size() - 1)) {
    std::size_t lastOpen = FindLastAsciiChar(text, '(');
    if (lastOpen != kNotFound) {
      tail = text.substr(lastOpen);
      text = text.substr(0, lastOpen);
    }
  }

  BodyOut out{shownOut, timedStart, unitsStart};
  if (text.size() <= static_cast<std::size_t>(kMaxUnitField)) {
    AnalyseBody<false>(text, out);
  } else {
    AnalyseBody<true>(text, out);
  }
  shownOut = out.shown;
  if (!tail.empty()) std::memcpy(shownOut, tail.data(), tail.size());
  shownOut += tail.size();
  line.displayText.erase(static_cast<std::size_t>(shownOut - shownStart));
  line.timedBody.assign(timedStart, out.timed);
  line.units.assign(unitsStart, out.units);
  line.headLength = static_cast<int32_t>(headLength);
  line.tailLength = static_cast<int32_t>(tail.size());
}

}  // namespace htonal
