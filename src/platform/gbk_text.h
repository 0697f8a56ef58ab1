// Character-aware helpers for GBK byte strings.
//
// A character is one byte below 0x80 and two bytes otherwise; a lead byte at
// the very end of a text (a character cut in half) counts as one byte. The
// second byte of a double-byte character (0x40..0xFE) is never taken for an
// ASCII mark such as "]" or "~", so every scan here walks whole characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace htonal {

inline constexpr std::size_t kNotFound = std::string_view::npos;

inline bool IsLeadByte(char c) { return static_cast<unsigned char>(c) >= 0x80; }

// Byte length of the character that begins at byte i of s (i < s.size()).
inline std::size_t CharSize(std::string_view s, std::size_t i) {
  return IsLeadByte(s[i]) && i + 1 < s.size() ? 2 : 1;
}

// True when byte q of s begins a character of a walk that begins at `from`
// (from <= q < s.size()). A byte below 0x80 always ends a character (it is
// a character or a second byte), so only the run of bytes >= 0x80 right in
// front of q decides: q begins a character when that run is even. This lets
// a search find a byte by memchr and check it, instead of walking every
// character, where each step waits for the byte that decides it.
inline bool IsCharStart(std::string_view s, std::size_t from, std::size_t q) {
  std::size_t j = q;
  while (j > from && IsLeadByte(s[j - 1])) --j;
  return (q - j) % 2 == 0;
}

// First position >= from where the single-byte character c stands.
std::size_t FindAsciiChar(std::string_view s, char c, std::size_t from = 0);
// Last position where the single-byte character c stands, or kNotFound.
std::size_t FindLastAsciiChar(std::string_view s, char c);
// First position >= from (on a character boundary) where needle begins.
std::size_t FindText(std::string_view s, std::string_view needle, std::size_t from = 0);
bool ContainsAnyAscii(std::string_view s, std::string_view chars);

// The pieces of s between the single-byte characters `mark` (a second byte
// is never taken for it); n marks give n + 1 pieces.
std::vector<std::string_view> SplitAtChar(std::string_view s, char mark);
// The lines of a text whose lines end in CR LF; the last piece is a line too.
std::vector<std::string_view> SplitCrLfLines(std::string_view text);

// Every occurrence of `from` (matched on character boundaries) replaced by `to`.
std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to);
// Every single-byte character that occurs in `chars` removed.
std::string RemoveAsciiChars(std::string_view s, std::string_view chars);

// Leading and trailing blanks (0x20) removed.
std::string_view TrimSpaces(std::string_view s);
std::string_view TrimLeadingSpaces(std::string_view s);

// ASCII letters changed case; double-byte characters left alone.
std::string ToUpperAscii(std::string_view s);
std::string ToLowerAscii(std::string_view s);
// True when s begins with prefix, ASCII letters compared without case.
bool StartsWithNoCase(std::string_view s, std::string_view prefix);

// The length of the longest prefix of s, at most maxBytes, that does not end
// inside a double-byte character.
std::size_t CharBoundaryPrefix(std::string_view s, std::size_t maxBytes);

// value(text): leading blanks skipped, an optional sign, digits with an
// optional decimal point; reading stops at the first other character; an
// empty or non-numeric text is 0.
double LeadingValue(std::string_view s);

// trunc(value(text) × unit), computed on the digits themselves so that no
// binary fraction loses a unit ("2.01" × 1000 is 2010, never 2009); clamped to
// [lo, hi]. unit is at most 10^9.
int64_t ScaledValue(std::string_view s, int64_t unit, int64_t lo, int64_t hi);

// Clamps a double into [lo, hi] and truncates toward zero.
int ClampToInt(double v, int lo, int hi);

}  // namespace htonal
