#include "lyrics/line_analysis.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "lyrics/line_analysis_steps.h"
#include "platform/gbk_text.h"

namespace htonal {
namespace {

using namespace line_analysis;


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

// Stores the record `bits` (laid out as DoubleByteBits lays it out) as the
// units at units[0] and units[1].
void StoreUnitBits(uint64_t bits, UnitRecord* units) {
  if constexpr (std::endian::native == std::endian::little) {
    static_assert(offsetof(UnitRecord, byteStart) == 0 && offsetof(UnitRecord, unitStart) == 1 &&
                  offsetof(UnitRecord, charBytes) == 2 && offsetof(UnitRecord, charUnits) == 4);
    static_assert(std::is_trivially_copyable_v<UnitRecord>);
    std::memcpy(static_cast<void*>(units), &bits, sizeof bits);
    std::memcpy(static_cast<void*>(units + 1), &bits, sizeof bits);
  } else {
    units[0] = UnitRecord{static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
                          static_cast<uint8_t>(bits >> 16), static_cast<int32_t>(bits >> 32)};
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

// Runs of characters, the bulk of a body: timed double-byte characters
// (with the blanks between phrases), and ASCII characters (timed, or shown
// untimed), in turn, as lyrics mix Chinese phrases with blanks and English
// words. The runs stop at a character that needs the full step (an ASCII
// character with a "~" behind it, a middle note, full-width punctuation);
// a double-byte character with a "~" run stays in its run. Their state is
// kept in locals so that it stays in registers; a body of at most
// kMaxUnitField bytes never reaches the clamp, so its records just count up.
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
  // A double-byte character with a "~" run behind it: its record counts
  // the run, which is timed with it; the records after it start afresh.
  // What WriteTimed does, on the run's locals: handing them to it by
  // reference takes them out of registers for the whole run (measured
  // slower by several microseconds for a 1000-line lyric).
  auto takePairWithTildes = [&] {
    std::size_t tildes = 1;
    while (i + 2 + tildes < size && p[i + 2 + tildes] == '~') ++tildes;
    if constexpr (kClamp) bits = DoubleByteBits(UnitField<kClamp>(bytePos), UnitField<kClamp>(unitPos));
    const uint64_t record = bits + (static_cast<uint64_t>(tildes) << 32);
    StoreUnitBits(record, units);
    std::memcpy(shown, p + i, 2);
    std::memcpy(timed, p + i, 2);
    for (std::size_t k = 2; k < 2 + tildes; ++k) {
      units[k] = units[0];
      timed[k] = '~';
    }
    bytePos += 2;
    unitPos += static_cast<int32_t>(2 + tildes);
    shown += 2;
    timed += 2 + tildes;
    units += 2 + tildes;
    i += 2 + tildes;
    bits = DoubleByteBits(UnitField<kClamp>(bytePos), UnitField<kClamp>(unitPos));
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
    // A blank (or other untimed ASCII character) between two phrases is
    // taken here too, so that the usual line stays in this loop.
    while (i + 2 < size) {
      if (IsPlainLead(p[i])) {
        if (p[i + 2] != '~') [[likely]] {
          takePair();
        } else {
          takePairWithTildes();
        }
      } else if (AsciiKind(p[i]) == kUntimedAscii && IsPlainLead(p[i + 1])) {
        *shown++ = p[i++];
        ++bytePos;
        if constexpr (!kClamp) bits = DoubleByteBits(UnitField<kClamp>(bytePos), UnitField<kClamp>(unitPos));
      } else {
        break;
      }
    }
    if (i + 2 == size && IsPlainLead(p[i])) takePair();
    const std::size_t asciiStart = i;
    while (i + 1 < size && AsciiKind(p[i]) != kEndsAsciiRun && p[i + 1] != '~') takeAscii();
    if (i + 1 == size && AsciiKind(p[i]) != kEndsAsciiRun) takeAscii();
    if (i == asciiStart) break;
  }
  at = BodyPos{i, bytePos, unitPos};
  out = BodyOut{shown, timed, units};
}

// The body between the head and tail notes: its runs take a short path,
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
  AnalyseLineWith(text, line, [](std::string_view body, BodyOut& out) {
    if (body.size() <= static_cast<std::size_t>(kMaxUnitField)) {
      AnalyseBody<false>(body, out);
    } else {
      AnalyseBody<true>(body, out);
    }
  });
}

}  // namespace htonal
