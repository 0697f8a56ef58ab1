#include "platform/gbk_text.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace htonal {

std::size_t FindAsciiChar(std::string_view s, char c, std::size_t from) {
  if (IsLeadByte(c)) {
    for (std::size_t i = from; i < s.size(); i += CharSize(s, i)) {
      if (s[i] == c) return i;
    }
    return kNotFound;
  }
  // Each check looks back no further than the byte found before, so the
  // search stays linear.
  for (std::size_t i = from; i < s.size(); ++i) {
    const void* hit = std::memchr(s.data() + i, c, s.size() - i);
    if (hit == nullptr) return kNotFound;
    i = static_cast<std::size_t>(static_cast<const char*>(hit) - s.data());
    if (IsCharStart(s, from, i)) return i;
  }
  return kNotFound;
}

std::size_t FindLastAsciiChar(std::string_view s, char c) {
  if (IsLeadByte(c)) {
    std::size_t found = kNotFound;
    for (std::size_t i = 0; i < s.size(); i += CharSize(s, i)) {
      if (s[i] == c) found = i;
    }
    return found;
  }
  for (std::size_t end = s.size(); end > 0;) {
    const void* hit = memrchr(s.data(), c, end);
    if (hit == nullptr) return kNotFound;
    const std::size_t i = static_cast<std::size_t>(static_cast<const char*>(hit) - s.data());
    if (IsCharStart(s, 0, i)) return i;
    end = i;
  }
  return kNotFound;
}

std::size_t FindText(std::string_view s, std::string_view needle, std::size_t from) {
  if (needle.empty()) return from <= s.size() ? from : kNotFound;
  for (std::size_t i = from; i < s.size(); i += CharSize(s, i)) {
    if (s[i] == needle[0] && s.compare(i, needle.size(), needle) == 0) return i;
  }
  return kNotFound;
}

bool ContainsAnyAscii(std::string_view s, std::string_view chars) {
  for (std::size_t i = 0; i < s.size(); i += CharSize(s, i)) {
    if (!IsLeadByte(s[i]) && chars.find(s[i]) != std::string_view::npos) return true;
  }
  return false;
}

std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    if (!from.empty() && s[i] == from[0] && s.compare(i, from.size(), from) == 0) {
      out += to;
      i += from.size();
    } else {
      std::size_t n = CharSize(s, i);
      out.append(s.data() + i, n);
      i += n;
    }
  }
  return out;
}

std::string RemoveAsciiChars(std::string_view s, std::string_view chars) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    std::size_t n = CharSize(s, i);
    if (n == 1 && !IsLeadByte(s[i]) && chars.find(s[i]) != std::string_view::npos) {
      ++i;
      continue;
    }
    out.append(s.data() + i, n);
    i += n;
  }
  return out;
}

std::string_view TrimLeadingSpaces(std::string_view s) {
  std::size_t b = 0;
  while (b < s.size() && s[b] == ' ') ++b;
  return s.substr(b);
}

std::string_view TrimSpaces(std::string_view s) {
  s = TrimLeadingSpaces(s);
  // Whatever character the last byte belongs to, a last byte that is no
  // blank keeps the end: only a text ending in a blank needs the walk.
  if (s.empty() || s.back() != ' ') return s;
  // Walk forward: in a broken text a lead byte followed by a blank is one
  // character, and cutting that blank would split it.
  std::size_t end = 0;
  for (std::size_t i = 0; i < s.size();) {
    std::size_t n = CharSize(s, i);
    if (n == 2 || s[i] != ' ') end = i + n;
    i += n;
  }
  return s.substr(0, end);
}

namespace {
template <typename F>
std::string MapAscii(std::string_view s, F f) {
  std::string out(s);
  for (std::size_t i = 0; i < out.size(); i += CharSize(out, i)) {
    if (!IsLeadByte(out[i])) out[i] = f(out[i]);
  }
  return out;
}
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

std::string ToUpperAscii(std::string_view s) { return MapAscii(s, Upper); }
std::string ToLowerAscii(std::string_view s) { return MapAscii(s, Lower); }

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    // The prefixes asked for are ASCII, so a lead byte in s simply differs.
    if (Lower(s[i]) != Lower(prefix[i])) return false;
  }
  return true;
}

std::size_t CharBoundaryPrefix(std::string_view s, std::size_t maxBytes) {
  if (s.size() <= maxBytes) return s.size();
  std::size_t i = 0;
  while (i < maxBytes) {
    std::size_t n = CharSize(s, i);
    if (i + n > maxBytes) break;
    i += n;
  }
  return i;
}

double LeadingValue(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  double value = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) value = value * 10 + (s[i] - '0');
  if (i < s.size() && s[i] == '.') {
    double scale = 0.1;
    for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
      value += (s[i] - '0') * scale;
      scale /= 10;
    }
  }
  if (!std::isfinite(value)) value = 1e300;
  return negative ? -value : value;
}

std::vector<std::string_view> SplitAtChar(std::string_view s, char mark) {
  std::vector<std::string_view> pieces;
  std::size_t from = 0;
  for (std::size_t at = FindAsciiChar(s, mark); at != kNotFound; at = FindAsciiChar(s, mark, from)) {
    pieces.push_back(s.substr(from, at - from));
    from = at + 1;
  }
  pieces.push_back(s.substr(from));
  return pieces;
}

std::vector<std::string_view> SplitCrLfLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t from = 0;
  for (std::size_t at = text.find("\r\n"); at != std::string_view::npos; at = text.find("\r\n", from)) {
    lines.push_back(text.substr(from, at - from));
    from = at + 2;
  }
  lines.push_back(text.substr(from));
  return lines;
}

int64_t ScaledValue(std::string_view s, int64_t unit, int64_t lo, int64_t hi) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  // Whole part × unit, saturating well above any int32 result.
  constexpr int64_t kSaturated = int64_t{1} << 62;
  int64_t whole = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    whole = whole > kSaturated / 10 ? kSaturated : whole * 10 + (s[i] - '0');
  }
  int64_t scaled = whole > kSaturated / unit ? kSaturated : whole * unit;
  // The fraction's part: floor(0.d1..dk × unit), the product of the digit
  // string and unit (done from the last digit, with its carry) without its
  // last k digits. It is below unit, so only the carry out of d1 remains.
  if (i < s.size() && s[i] == '.') {
    std::size_t first = ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    int64_t carry = 0;
    for (std::size_t j = i; j > first; --j) carry = ((s[j - 1] - '0') * unit + carry) / 10;
    scaled = std::min(scaled + carry, kSaturated);
  }
  if (negative) scaled = -scaled;
  return std::clamp(scaled, lo, hi);
}

int ClampToInt(double v, int lo, int hi) {
  if (!(v >= lo)) return lo;  // also NaN
  if (v > hi) return hi;
  return static_cast<int>(std::trunc(v));
}

}  // namespace htonal
