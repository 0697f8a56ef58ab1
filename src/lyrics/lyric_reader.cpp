#include "lyrics/lyric_reader.h"

#include <algorithm>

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

}  // namespace

std::string DecodeTextBytes(std::string_view bytes) {
  std::string text;
  if (bytes.starts_with("\xFF\xFE")) {
    text = Utf16LeBytesToGbk(bytes.substr(2));
  } else if (bytes.starts_with("\xFE\xFF")) {
    std::string swapped(bytes.substr(2));
    for (std::size_t i = 0; i + 1 < swapped.size(); i += 2) std::swap(swapped[i], swapped[i + 1]);
    text = Utf16LeBytesToGbk(swapped);
  } else if (bytes.starts_with("\xEF\xBB\xBF")) {
    text = Utf8ToGbk(bytes.substr(3));
  } else {
    text = std::string(bytes);
  }
  text.resize(CharBoundaryPrefix(text, kMaxLyricFileBytes));
  return text;
}

std::string ReadTextFile(std::string_view path) {
  auto bytes = ReadFileBytes(path, kTextReadLimit);
  return bytes ? DecodeTextBytes(*bytes) : std::string();
}

std::string ReadLyricFile(std::string_view path) {
  std::string checked = CheckPath(path, false);
  if (checked.empty()) return "";
  return ApplyMarkTrailer(ReadTextFile(checked));
}

std::string ApplyMarkTrailer(std::string_view text) {
  // The trailer is found by its bytes wherever they stand: it is written
  // behind the text, not read as characters of it.
  std::size_t at = text.find(kTrailerMarker);
  if (at == std::string_view::npos) return std::string(text);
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

}  // namespace htonal
