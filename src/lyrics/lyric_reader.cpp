#include "lyrics/lyric_reader.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "lyrics/lyric_paths.h"
#include "platform/codepage.h"
#include "platform/file_system.h"
#include "platform/gbk_text.h"

namespace htonal {
namespace {

constexpr std::string_view kTrailerMarker =
    "\r\n\xCF\xC9\xDD\xD7\xDD\xD1\xC6\xD3\xD0\xD7";

int Base100Digit(unsigned char b) {
  if (b < 0x80) return 0;
  return std::min(b - 0x80, 99);
}

int Base100Value(std::string_view three) {
  return Base100Digit(three[0]) * 10000 + Base100Digit(three[1]) * 100 + Base100Digit(three[2]);
}

void AppendMarks(std::string& out, unsigned char code) {
  if (code < 0x30) {
    out += '(';
  } else if (code > 0xF8) {
    out += ')';
  } else {
    out.append(code - 0x30, '~');
  }
}

// The bytes of a file as GBK text; GBK bytes are handed on as they are.
std::string DecodeText(std::string&& bytes) {
  const std::string_view view = bytes;
  std::string text;
  if (view.starts_with("\xFF\xFE")) {
    text = Utf16LeBytesToGbk(view.substr(2));
  } else if (view.starts_with("\xFE\xFF")) {
    std::string swapped(view.substr(2));
    for (std::size_t i = 0; i + 1 < swapped.size(); i += 2) std::swap(swapped[i], swapped[i + 1]);
    text = Utf16LeBytesToGbk(swapped);
  } else if (view.starts_with("\xEF\xBB\xBF")) {
    text = Utf8ToGbk(view.substr(3));
  } else {
    text = std::move(bytes);
  }
  text.resize(CharBoundaryPrefix(text, kMaxLyricFileBytes));
  return text;
}

// Where the trailer's marker begins, or npos. The trailer is found by its
// bytes wherever they stand: it is written behind the text, not read as
// characters of it. Every line ends in the marker's first two bytes, so the
// places are sifted sixteen at a time by two of its rarer bytes (its third
// and its last), and only where both stand are the others compared; memmem
// looks at what is left behind the last block.
std::size_t FindTrailer(std::string_view text) {
  const char* const p = text.data();
  const std::size_t n = text.size();
  std::size_t i = 0;
#if defined(__SSE2__)
  constexpr std::size_t kLast = kTrailerMarker.size() - 1;
  const __m128i third = _mm_set1_epi8(kTrailerMarker[2]);
  const __m128i last = _mm_set1_epi8(kTrailerMarker[kLast]);
  for (; i + kLast + 16 <= n; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 2));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + kLast));
    const __m128i candidates = _mm_and_si128(_mm_cmpeq_epi8(a, third), _mm_cmpeq_epi8(b, last));
    for (auto both = static_cast<unsigned>(_mm_movemask_epi8(candidates)); both != 0; both &= both - 1) {
      const std::size_t at = i + static_cast<std::size_t>(std::countr_zero(both));
      if (std::memcmp(p + at, kTrailerMarker.data(), kTrailerMarker.size()) == 0) return at;
    }
  }
#endif
  const void* at = memmem(p + i, n - i, kTrailerMarker.data(), kTrailerMarker.size());
  return at == nullptr ? std::string_view::npos : static_cast<std::size_t>(static_cast<const char*>(at) - p);
}

// The text before the marker at `at`, with the trailer's marks put back or,
// when the trailer is inconsistent, without them.
std::string ApplyTrailerAt(std::string_view text, std::size_t at) {
  std::string_view before = text.substr(0, at);
  std::string_view rest = text.substr(at + kTrailerMarker.size());
  if (rest.size() < 5) return std::string(before);
  std::string_view lengthField = rest.substr(0, 3);
  unsigned char check = static_cast<unsigned char>(rest[3]);
  std::string_view payload = rest.substr(4);
  if (static_cast<std::size_t>(Base100Value(lengthField)) != before.size() ||
      check != 0x80 + payload.size() % 100) {
    return std::string(before);
  }
  std::string out;
  out.reserve(before.size() + payload.size());
  while (payload.size() >= 4) {
    std::size_t n = static_cast<std::size_t>(Base100Value(payload.substr(0, 3)));
    if (before.size() < n) break;
    out.append(before.substr(0, n));
    AppendMarks(out, static_cast<unsigned char>(payload[3]));
    before.remove_prefix(n);
    payload.remove_prefix(4);
  }
  out.append(before);
  return out;
}

}  // namespace

std::string DecodeTextBytes(std::string_view bytes) { return DecodeText(std::string(bytes)); }

std::string ReadTextFile(std::string_view path) {
  auto bytes = ReadFileBytes(path, kTextReadLimit);
  return bytes ? DecodeText(std::move(*bytes)) : std::string();
}

std::string ReadLyricFile(std::string_view path) {
  std::string checked = CheckPath(path, false);
  if (checked.empty()) return "";
  return ApplyMarkTrailer(ReadTextFile(checked));
}

std::string ApplyMarkTrailer(std::string_view text) {
  const std::size_t at = FindTrailer(text);
  return at == std::string_view::npos ? std::string(text) : ApplyTrailerAt(text, at);
}

std::string ApplyMarkTrailer(std::string&& text) {
  const std::size_t at = FindTrailer(text);
  return at == std::string_view::npos ? std::move(text) : ApplyTrailerAt(text, at);
}

}  // namespace htonal
