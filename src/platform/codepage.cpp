#include "platform/codepage.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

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

// The two GBK bytes (lead byte high) of the characters lyrics are mostly
// made of: general punctuation, CJK symbols and kana, the CJK ideographs and
// the full-width forms. Built once from iconv itself, so that looking a
// character up gives what iconv gives for it, at a fraction of the cost of
// a conversion call per piece of text.
class CommonGbkTable {
 public:
  CommonGbkTable() : codes_(256, 0) {  // page slot 0: the characters it lacks
    iconv_t handle = iconv_open("GBK", "UTF-16LE");
    if (handle == reinterpret_cast<iconv_t>(-1)) return;  // an empty table: iconv does all
    static constexpr std::pair<unsigned, unsigned> kPages[] = {
        {0x20, 0x20}, {0x30, 0x30}, {0x4E, 0x9F}, {0xFF, 0xFF}};
    for (auto [first, last] : kPages) {
      for (unsigned page = first; page <= last; ++page) AddPage(handle, page);
    }
    iconv_close(handle);
  }

  // The GBK code of the BMP character c, or 0 when the table lacks it or
  // GBK has no two-byte code for it. No branch: a page the table lacks
  // leads to the page of zeros.
  uint16_t Find(unsigned c) const {
    return codes_[static_cast<std::size_t>(pageSlot_[(c >> 8) & 0xFF]) * 256 + (c & 0xFF)];
  }

 private:
  // The 256 characters of one page in one conversion; when any of them has
  // no two-byte code, each on its own.
  void AddPage(iconv_t handle, unsigned page) {
    pageSlot_[page] = static_cast<uint8_t>(codes_.size() / 256);
    codes_.resize(codes_.size() + 256, 0);
    uint16_t* codes = codes_.data() + codes_.size() - 256;
    char units[512];
    for (unsigned low = 0; low < 256; ++low) {
      units[2 * low] = static_cast<char>(low);
      units[2 * low + 1] = static_cast<char>(page);
    }
    char gbk[512];
    if (Convert(handle, units, 512, gbk, 512) == 512) {
      for (unsigned low = 0; low < 256; ++low) codes[low] = Code(gbk + 2 * low);
      return;
    }
    for (unsigned low = 0; low < 256; ++low) {
      if (Convert(handle, units + 2 * low, 2, gbk, 2) == 2) codes[low] = Code(gbk);
    }
  }

  // Bytes written, or 0 when iconv stops short of the whole input.
  static std::size_t Convert(iconv_t handle, char* in, std::size_t inSize, char* out, std::size_t outSize) {
    iconv(handle, nullptr, nullptr, nullptr, nullptr);
    std::size_t inLeft = inSize, outLeft = outSize;
    char* outPtr = out;
    if (iconv(handle, &in, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0) return 0;
    return outSize - outLeft;
  }

  static uint16_t Code(const char* two) {
    return static_cast<uint16_t>(static_cast<unsigned char>(two[0]) << 8 | static_cast<unsigned char>(two[1]));
  }

  std::array<uint8_t, 256> pageSlot_{};
  std::vector<uint16_t> codes_;
};

const CommonGbkTable& CommonTable() {
  static const CommonGbkTable table;
  return table;
}

// The table's code for a well-formed three-byte UTF-8 sequence at p, else 0.
// The table holds no character below U+2000, so an overlong form never
// finds a code.
uint16_t ThreeByteCode(const unsigned char* p, std::size_t left, const CommonGbkTable& table) {
  if (left < 3 || (p[0] & 0xF0) != 0xE0 || (p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80) return 0;
  return table.Find((p[0] & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu));
}

// The short routes write straight into a buffer that keeps room for as many
// bytes as there are input bytes left: no character takes more bytes in GBK
// than in UTF-8 or UTF-16, nor does any of iconv's substitutes
// (AppendConverted keeps the room all the same).
void AppendConverted(std::string& out, char*& at, const std::string& converted, std::size_t inputLeft) {
  const std::size_t used = static_cast<std::size_t>(at - out.data());
  const std::size_t room = used + converted.size() + inputLeft;
  if (out.size() < room) out.resize(room);
  std::memcpy(out.data() + used, converted.data(), converted.size());
  at = out.data() + used + converted.size();
}

void PutCode(char*& at, uint16_t code) {
  at[0] = static_cast<char>(code >> 8);
  at[1] = static_cast<char>(code & 0xFF);
  at += 2;
}

uint64_t Load8(const unsigned char* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

// Copies the run of ASCII bytes at i; returns where it ends. Eight bytes at
// a time: a word is copied whole and the run goes on to its first byte with
// the high bit set, so that a short run (a blank, a time tag's end) costs no
// loop over its bytes. The output keeps room for the eight bytes, as the
// output is never ahead of the input.
std::size_t CopyAsciiBytes(const unsigned char* p, std::size_t size, std::size_t i, char*& at) {
  if constexpr (std::endian::native == std::endian::little) {
    while (i + 8 <= size) {
      const uint64_t word = Load8(p + i);
      std::memcpy(at, &word, 8);
      const uint64_t high = word & 0x8080808080808080u;
      const std::size_t ascii = high == 0 ? 8 : static_cast<std::size_t>(std::countr_zero(high)) / 8;
      i += ascii;
      at += ascii;
      if (ascii < 8) return i;
    }
  }
  for (; i < size && p[i] < 0x80; ++i) *at++ = static_cast<char>(p[i]);
  return i;
}

// The same for UTF-16 little-endian units below 0x80, four at a time (the
// low bytes are the even ones).
std::size_t CopyAsciiUnits(const unsigned char* p, std::size_t size, std::size_t i, char*& at) {
  if constexpr (std::endian::native == std::endian::little) {
    while (i + 8 <= size) {
      const uint64_t w = Load8(p + i);
      const auto four =
          static_cast<uint32_t>((w & 0xFF) | (w >> 8 & 0xFF00) | (w >> 16 & 0xFF0000) | (w >> 24 & 0xFF000000));
      std::memcpy(at, &four, 4);
      const uint64_t high = w & 0xFF80FF80FF80FF80u;
      const std::size_t ascii = high == 0 ? 4 : static_cast<std::size_t>(std::countr_zero(high)) / 16;
      i += 2 * ascii;
      at += ascii;
      if (ascii < 4) return i;
    }
  }
  for (; i + 1 < size && p[i + 1] == 0 && p[i] < 0x80; i += 2) *at++ = static_cast<char>(p[i]);
  return i;
}

// Runs of ASCII and of the table's characters, in turn; returns where the
// first character of neither kind stands.
std::size_t ConvertUtf8Runs(const unsigned char* p, std::size_t size, std::size_t i, char*& at,
                            const CommonGbkTable& table) {
  for (;;) {
    i = CopyAsciiBytes(p, size, i, at);
    const std::size_t runStart = i;
    for (uint16_t code; (code = ThreeByteCode(p + i, size - i, table)) != 0; i += 3) PutCode(at, code);
    if (i == runStart) return i;
  }
}

std::size_t ConvertUtf16Runs(const unsigned char* p, std::size_t size, std::size_t i, char*& at,
                             const CommonGbkTable& table) {
  for (;;) {
    i = CopyAsciiUnits(p, size, i, at);
    const std::size_t runStart = i;
    for (uint16_t code; i + 1 < size && (code = table.Find(p[i] | p[i + 1] << 8)) != 0; i += 2) PutCode(at, code);
    if (i == runStart) return i;
  }
}

// Text is converted in runs of ASCII and the table's characters; anything
// else is handed to iconv up to and with the next ASCII character. No
// sequence that iconv decodes or rejects reaches over an ASCII character
// (iconv's own check of a cut sequence stops at one too), so iconv converts
// each such piece exactly as within the whole text.
std::string Utf8ToGbkByTable(std::string_view utf8) {
  const CommonGbkTable& table = CommonTable();
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const std::size_t size = utf8.size();
  std::string out(size, '\0');
  char* at = out.data();
  for (std::size_t i = ConvertUtf8Runs(p, size, 0, at, table); i < size;
       i = ConvertUtf8Runs(p, size, i, at, table)) {
    // A character the runs do not know: iconv converts up to and with the
    // next ASCII character.
    std::size_t end = i + 1;
    while (end < size && p[end] >= 0x80) ++end;
    end = std::min(end + 1, size);
    AppendConverted(out, at, Utf8ToGbkConverter().Run(utf8.data() + i, end - i, kQuestion), size - end);
    i = end;
  }
  out.resize(static_cast<std::size_t>(at - out.data()));
  return out;
}

// The same for UTF-16 little-endian units; an odd last byte is no unit.
std::string Utf16LeBytesToGbkByTable(std::string_view bytes) {
  const CommonGbkTable& table = CommonTable();
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  auto unit = [p, size](std::size_t i) {
    return i + 1 < size ? static_cast<unsigned>(p[i] | p[i + 1] << 8) : 0x10000u;
  };
  std::string out(size, '\0');
  char* at = out.data();
  for (std::size_t i = ConvertUtf16Runs(p, size, 0, at, table); i < size;
       i = ConvertUtf16Runs(p, size, i, at, table)) {
    // A unit the run does not know (or an odd last byte): iconv converts
    // up to and with the next ASCII unit.
    std::size_t end = i + 2;
    while (end < size && unit(end) >= 0x80) end += 2;
    end = std::min(end + 2, size);
    AppendConverted(out, at, Utf16ToGbkConverter().Run(bytes.data() + i, end - i, kQuestion), size - end);
    i = end;
  }
  out.resize(static_cast<std::size_t>(at - out.data()));
  return out;
}

}  // namespace

std::string GbkToUtf8(std::string_view gbk) {
  return GbkToUtf8Converter().Run(gbk.data(), gbk.size(), kQuestion);
}

std::string Utf8ToGbk(std::string_view utf8) { return Utf8ToGbkByTable(utf8); }

std::u16string GbkToUtf16(std::string_view gbk) {
  return BytesToU16(GbkToUtf16Converter().Run(gbk.data(), gbk.size(), kQuestion16));
}

std::string Utf16LeBytesToGbk(std::string_view bytes) { return Utf16LeBytesToGbkByTable(bytes); }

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
