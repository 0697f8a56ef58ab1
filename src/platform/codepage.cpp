#include "platform/codepage.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace htonal {
namespace {

// Bytes of the source sequence that a substitute stands for: a whole
// well-formed character that the target lacks, or one unit of garbage.
using SequenceLength = std::size_t (*)(const unsigned char* p, std::size_t left);

std::size_t OneByte(const unsigned char*, std::size_t) { return 1; }

std::size_t Utf8Sequence(const unsigned char* p, std::size_t left) {
  std::size_t n = p[0] >= 0xF0 && p[0] <= 0xF4 ? 4 : p[0] >= 0xE0 ? 3 : p[0] >= 0xC2 ? 2 : 1;
  if (p[0] >= 0xF5 || n > left) return 1;
  for (std::size_t i = 1; i < n; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 1;
  }
  return n;
}

std::size_t Utf16Sequence(const unsigned char* p, std::size_t left) {
  if (left < 2) return left;
  unsigned first = p[0] | (p[1] << 8);
  if (first >= 0xD800 && first <= 0xDBFF && left >= 4) {
    unsigned second = p[2] | (p[3] << 8);
    if (second >= 0xDC00 && second <= 0xDFFF) return 4;
  }
  return 2;
}

// The characters of a file name that GBK lacks travel inside the program as
// their GB18030 four-byte sequences: lead 0x81..0xFE, digit, lead, digit.
bool IsFourByteSequence(const unsigned char* p, std::size_t left) {
  return left >= 4 && p[0] >= 0x81 && p[0] <= 0xFE && p[1] >= 0x30 && p[1] <= 0x39 && p[2] >= 0x81 &&
         p[2] <= 0xFE && p[3] >= 0x30 && p[3] <= 0x39;
}

class Converter;
// What a converter does with a sequence it cannot convert, before it falls
// back to the substitute: the replacement it appends, or "" when it has none.
struct Fallback {
  Converter& (*converter)();
  // Bytes of the source that the fallback may take at p, 0 when it takes none.
  std::size_t (*accepts)(const unsigned char* p, std::size_t left, std::size_t sequence);
  // A result of the fallback that may stand in the output.
  bool (*keeps)(std::string_view converted);
};

// One converter per direction and thread, opened on first use.
class Converter {
 public:
  Converter(const char* to, const char* from, SequenceLength sequence, const Fallback* fallback = nullptr)
      : handle_(iconv_open(to, from)), sequence_(sequence), fallback_(fallback) {
    if (handle_ == reinterpret_cast<iconv_t>(-1)) {
      throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    }
  }
  ~Converter() { iconv_close(handle_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts `size` bytes; `substitute` (already in the target encoding) stands
  // for every sequence that cannot be converted.
  std::string Run(const char* data, std::size_t size, std::string_view substitute) {
    iconv(handle_, nullptr, nullptr, nullptr, nullptr);
    std::string out;
    out.resize(size * 2 + 16);
    char* in = const_cast<char*>(data);
    std::size_t inLeft = size;
    std::size_t used = 0;
    while (inLeft > 0) {
      char* outPtr = out.data() + used;
      std::size_t outLeft = out.size() - used;
      std::size_t r = iconv(handle_, &in, &inLeft, &outPtr, &outLeft);
      used = out.size() - outLeft;
      if (r != static_cast<std::size_t>(-1)) break;
      if (errno == E2BIG) {
        out.resize(out.size() * 2);
        continue;
      }
      // Invalid (EILSEQ) or cut at the end (EINVAL): the fallback or the
      // substitute stands for one unit.
      const int failure = errno;
      const auto* at = reinterpret_cast<const unsigned char*>(in);
      std::size_t skip = failure == EINVAL ? inLeft : sequence_(at, inLeft);
      std::string replacement(substitute);
      if (fallback_ != nullptr) {
        if (std::size_t taken = fallback_->accepts(at, inLeft, skip)) {
          std::string converted = fallback_->converter().Run(in, taken, "");
          if (fallback_->keeps(converted)) {
            replacement = std::move(converted);
            skip = taken;
          }
        }
      }
      if (out.size() - used < replacement.size()) out.resize(out.size() * 2 + replacement.size());
      std::memcpy(out.data() + used, replacement.data(), replacement.size());
      used += replacement.size();
      in += skip;
      inLeft -= skip;
      iconv(handle_, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(used);
    return out;
  }

 private:
  iconv_t handle_;
  SequenceLength sequence_;
  const Fallback* fallback_;
};

std::size_t FourBytes(const unsigned char* p, std::size_t left, std::size_t) {
  return IsFourByteSequence(p, left) ? 4 : 0;
}
std::size_t WholeSequence(const unsigned char*, std::size_t, std::size_t sequence) { return sequence; }
bool AnyResult(std::string_view converted) { return !converted.empty(); }
// Only a four-byte result: a two-byte one would read back as another GBK character.
bool FourByteResult(std::string_view converted) {
  return IsFourByteSequence(reinterpret_cast<const unsigned char*>(converted.data()), converted.size()) &&
         converted.size() == 4;
}

Converter& Gb18030ToUtf8Converter() {
  thread_local Converter c("UTF-8", "GB18030", OneByte);
  return c;
}
Converter& Gb18030ToUtf16Converter() {
  thread_local Converter c("UTF-16LE", "GB18030", OneByte);
  return c;
}
Converter& Utf8ToGb18030Converter() {
  thread_local Converter c("GB18030", "UTF-8", Utf8Sequence);
  return c;
}
Converter& Utf16ToGb18030Converter() {
  thread_local Converter c("GB18030", "UTF-16LE", Utf16Sequence);
  return c;
}

const Fallback kFourByteToUtf8{Gb18030ToUtf8Converter, FourBytes, AnyResult};
const Fallback kFourByteToUtf16{Gb18030ToUtf16Converter, FourBytes, AnyResult};
const Fallback kUtf8ToFourByte{Utf8ToGb18030Converter, WholeSequence, FourByteResult};
const Fallback kUtf16ToFourByte{Utf16ToGb18030Converter, WholeSequence, FourByteResult};

Converter& GbkToUtf8Converter() {
  thread_local Converter c("UTF-8", "GBK", OneByte, &kFourByteToUtf8);
  return c;
}
Converter& Utf8ToGbkConverter() {
  thread_local Converter c("GBK", "UTF-8", Utf8Sequence);
  return c;
}
Converter& Utf8PathToGbkConverter() {
  thread_local Converter c("GBK", "UTF-8", Utf8Sequence, &kUtf8ToFourByte);
  return c;
}
Converter& Utf16ToGbkConverter() {
  thread_local Converter c("GBK", "UTF-16LE", Utf16Sequence);
  return c;
}
Converter& Utf16PathToGbkConverter() {
  thread_local Converter c("GBK", "UTF-16LE", Utf16Sequence, &kUtf16ToFourByte);
  return c;
}
Converter& GbkToUtf16Converter() {
  thread_local Converter c("UTF-16LE", "GBK", OneByte, &kFourByteToUtf16);
  return c;
}
Converter& Utf8ToUtf16Converter() {
  thread_local Converter c("UTF-16LE", "UTF-8", Utf8Sequence);
  return c;
}
Converter& Utf16ToUtf8Converter() {
  thread_local Converter c("UTF-8", "UTF-16LE", Utf16Sequence);
  return c;
}

constexpr std::string_view kQuestion = "?";
constexpr std::string_view kQuestion16("?\0", 2);

std::u16string BytesToU16(const std::string& bytes) {
  std::u16string out(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                   (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  }
  return out;
}

std::string U16ToBytes(std::u16string_view s) {
  std::string out(s.size() * 2, '\0');
  for (std::size_t i = 0; i < s.size(); ++i) {
    out[2 * i] = static_cast<char>(s[i] & 0xFF);
    out[2 * i + 1] = static_cast<char>(s[i] >> 8);
  }
  return out;
}

}  // namespace

std::string GbkToUtf8(std::string_view gbk) {
  return GbkToUtf8Converter().Run(gbk.data(), gbk.size(), kQuestion);
}

std::u16string GbkToUtf16(std::string_view gbk) {
  return BytesToU16(GbkToUtf16Converter().Run(gbk.data(), gbk.size(), kQuestion16));
}

std::string Utf8ToGbkPlain(std::string_view utf8) {
  return Utf8ToGbkConverter().Run(utf8.data(), utf8.size(), kQuestion);
}

std::string Utf16LeBytesToGbkPlain(std::string_view bytes) {
  return Utf16ToGbkConverter().Run(bytes.data(), bytes.size(), kQuestion);
}

std::string Utf16ToGbk(std::u16string_view utf16) { return Utf16LeBytesToGbk(U16ToBytes(utf16)); }

std::string Utf8PathToGbk(std::string_view utf8) {
  return Utf8PathToGbkConverter().Run(utf8.data(), utf8.size(), kQuestion);
}

std::string Utf16PathToGbk(std::u16string_view utf16) {
  std::string bytes = U16ToBytes(utf16);
  return Utf16PathToGbkConverter().Run(bytes.data(), bytes.size(), kQuestion);
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
  return BytesToU16(Utf8ToUtf16Converter().Run(utf8.data(), utf8.size(), kQuestion16));
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  std::string bytes = U16ToBytes(utf16);
  return Utf16ToUtf8Converter().Run(bytes.data(), bytes.size(), kQuestion);
}

}  // namespace htonal
