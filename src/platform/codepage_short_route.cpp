// The conversions of lyric texts to GBK (Utf8ToGbk, Utf16LeBytesToGbk): ASCII
// and the common Chinese characters through a table built once from iconv,
// sixty-four input bytes at a time where a block holds nothing else; what
// the table lacks goes to iconv itself (Utf8ToGbkPlain, Utf16LeBytesToGbkPlain),
// so that the result is byte for byte what iconv alone gives.
#include <iconv.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/codepage.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace htonal {
namespace {

// The GBK bytes of the characters lyrics are mostly made of: general
// punctuation, CJK symbols and kana, the CJK ideographs and the full-width
// forms, indexed by the BMP character itself. Built once from iconv, so that
// looking a character up gives what iconv gives for it, at a fraction of the
// cost of a conversion call per piece of text.
class CommonGbkTable {
 public:
  CommonGbkTable() : codes_(0x10000, 0) {
    iconv_t handle = iconv_open("GBK", "UTF-16LE");
    if (handle == reinterpret_cast<iconv_t>(-1)) return;  // an empty table: iconv does all
    static constexpr std::pair<unsigned, unsigned> kPages[] = {
        {0x20, 0x20}, {0x30, 0x30}, {0x4E, 0x9F}, {0xFF, 0xFF}};
    for (auto [first, last] : kPages) {
      for (unsigned page = first; page <= last; ++page) AddPage(handle, page);
    }
    iconv_close(handle);
  }

  // The two GBK bytes of the BMP character c as they lie in memory (so that
  // one two-byte store writes them), or 0 when the table lacks it or GBK has
  // no two-byte code for it (no GBK byte is 0).
  uint16_t Find(unsigned c) const { return codes_[c & 0xFFFF]; }
  // The same as an array of the 0x10000 codes.
  const uint16_t* Codes() const { return codes_.data(); }
  // Set in every code the table holds: a GBK lead byte is 0x81..0xFE.
  static constexpr uint16_t kLeadBit = std::endian::native == std::endian::little ? 0x0080 : 0x8000;

 private:
  // The 256 characters of one page in one conversion; when any of them has
  // no two-byte code, each on its own.
  void AddPage(iconv_t handle, unsigned page) {
    uint16_t* codes = codes_.data() + page * 256;
    char units[512];
    for (unsigned low = 0; low < 256; ++low) {
      units[2 * low] = static_cast<char>(low);
      units[2 * low + 1] = static_cast<char>(page);
    }
    char gbk[512];
    if (Convert(handle, units, 512, gbk, 512) == 512) {
      std::memcpy(codes, gbk, 512);
      return;
    }
    for (unsigned low = 0; low < 256; ++low) {
      if (Convert(handle, units + 2 * low, 2, gbk, 2) == 2) std::memcpy(codes + low, gbk, 2);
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

  std::vector<uint16_t> codes_;
};

const CommonGbkTable& CommonTable() {
  static const CommonGbkTable table;
  return table;
}

// The output keeps room for as many bytes as there are input bytes left: no
// character takes more bytes in GBK than in UTF-8 or UTF-16, nor does any
// of iconv's substitutes (AppendConverted keeps the room all the same). The
// short routes write a little past what they keep on the strength of it.
struct Output {
  std::string text;
  char* at;
};

void AppendConverted(Output& out, const std::string& converted, std::size_t inputLeft) {
  const std::size_t used = static_cast<std::size_t>(out.at - out.text.data());
  const std::size_t room = used + converted.size() + inputLeft;
  if (out.text.size() < room) out.text.resize(room);
  std::memcpy(out.text.data() + used, converted.data(), converted.size());
  out.at = out.text.data() + used + converted.size();
}

void PutCode(char*& at, uint16_t code) {
  std::memcpy(at, &code, 2);
  at += 2;
}

uint64_t Load8(const unsigned char* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

// The character of the three-byte UTF-8 sequence at p, its form unchecked.
unsigned ThreeByteCharacter(const unsigned char* p) {
  return (p[0] & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);
}

// The table's code for a well-formed three-byte UTF-8 sequence at p, else 0.
// The table holds no character below U+2000 nor any surrogate, so neither
// an overlong form nor an encoded surrogate finds a code.
uint16_t ThreeByteCode(const unsigned char* p, std::size_t left, const CommonGbkTable& table) {
  if (left < 3 || (p[0] & 0xF0) != 0xE0 || (p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80) return 0;
  return table.Find(ThreeByteCharacter(p));
}

// ---- One character or run at a time: the text's end, and blocks that hold
// anything the blocks below do not take.

// Copies the run of ASCII bytes at i; returns where it ends. Eight bytes at
// a time: a word is copied whole and the run goes on to its first byte with
// the high bit set, so that a short run costs no loop over its bytes.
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

// Runs of ASCII and of the table's characters, in turn, until `limit` is
// passed; returns earlier only where a character of neither kind (or the
// end) stands. copyAscii(i) copies the ASCII run at i and returns its end;
// code(i) is the table's code of the character at i, or 0.
template <std::size_t kWidth, class CopyAscii, class Code>
std::size_t ConvertRuns(std::size_t i, std::size_t limit, char*& at, CopyAscii copyAscii, Code code) {
  while (i < limit) {
    i = copyAscii(i);
    const std::size_t runStart = i;
    for (uint16_t c; (c = code(i)) != 0; i += kWidth) PutCode(at, c);
    if (i == runStart) return i;
  }
  return i;
}

std::size_t ConvertUtf8Runs(const unsigned char* p, std::size_t size, std::size_t i, std::size_t limit, char*& at,
                            const CommonGbkTable& table) {
  return ConvertRuns<3>(
      i, limit, at, [&](std::size_t k) { return CopyAsciiBytes(p, size, k, at); },
      [&](std::size_t k) { return ThreeByteCode(p + k, size - k, table); });
}

std::size_t ConvertUtf16Runs(const unsigned char* p, std::size_t size, std::size_t i, std::size_t limit, char*& at,
                             const CommonGbkTable& table) {
  return ConvertRuns<2>(
      i, limit, at, [&](std::size_t k) { return CopyAsciiUnits(p, size, k, at); },
      [&](std::size_t k) { return k + 1 < size ? table.Find(p[k] | p[k + 1] << 8) : uint16_t{0}; });
}

// ---- Sixty-four input bytes at a time. A block is taken only when it holds
// nothing but ASCII and whole characters of the table; then one test of the
// block's byte classes stands for the tests of every character. The block
// reads and writes up to 32 bytes past itself, so it needs kBlockReach bytes
// of input (and so of output room) ahead.
constexpr std::size_t kBlock = 64;
constexpr std::size_t kBlockReach = kBlock + 32;

// Copies the ASCII bytes [from, from + length) with whole 16-byte stores:
// up to 32 bytes past the end are written too, as scratch that what follows
// overwrites. Gaps longer than 32 bytes (an English line) are rare.
void CopyGap(char* to, const unsigned char* from, std::size_t length) {
  std::memcpy(to, from, 32);
  if (length > 32) [[unlikely]] {
    for (std::size_t done = 32; done < length; done += 16) std::memcpy(to + done, from + done, 16);
  }
}

#if defined(__SSE2__)

// Bit b of each mask stands for byte b of the block.
struct Utf8Classes {
  uint64_t high = 0;   // 0x80..0xFF
  uint64_t lead = 0;   // 0xC0..0xFF: the lead bytes of sequences and bytes no sequence has
  uint64_t three = 0;  // 0xE0..0xEF: lead bytes of three-byte sequences
};

uint64_t MaskBits(__m128i bytes, unsigned q) {
  return static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(bytes))) << (16 * q);
}

// The classes of the block's bytes, and for each byte the character of a
// three-byte sequence that would start there, its form unchecked.
Utf8Classes ClassifyUtf8(const unsigned char* p, uint16_t* characters) {
  Utf8Classes c;
#pragma GCC unroll 4
  for (unsigned q = 0; q < kBlock / 16; ++q) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * q));
    c.high |= MaskBits(v, q);
    c.lead |= MaskBits(_mm_cmpgt_epi8(v, _mm_set1_epi8(static_cast<char>(0xBF))), q);  // signed: also ASCII
    c.three |= MaskBits(_mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8(static_cast<char>(0xF0))),
                                       _mm_set1_epi8(static_cast<char>(0xE0))),
                        q);
    // The character's high byte: 4 bits of the lead, 4 of the second byte;
    // its low byte: 2 bits of the second byte, 6 of the third.
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * q + 1));
    const __m128i third = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * q + 2));
    const __m128i high = _mm_or_si128(_mm_and_si128(_mm_slli_epi16(v, 4), _mm_set1_epi8(static_cast<char>(0xF0))),
                                      _mm_and_si128(_mm_srli_epi16(second, 2), _mm_set1_epi8(0x0F)));
    const __m128i low = _mm_or_si128(_mm_and_si128(_mm_slli_epi16(second, 6), _mm_set1_epi8(static_cast<char>(0xC0))),
                                     _mm_and_si128(third, _mm_set1_epi8(0x3F)));
    auto* out = reinterpret_cast<__m128i*>(characters + 16 * q);
    _mm_store_si128(out, _mm_unpacklo_epi8(low, high));
    _mm_store_si128(out + 1, _mm_unpackhi_epi8(low, high));
  }
  c.lead &= c.high;
  return c;
}

// Converts the block at p into `at` when it holds only ASCII and whole
// three-byte characters of the table; returns the bytes taken (the block
// less a character cut at its end), or 0 with nothing kept.
std::size_t ConvertUtf8Block(const unsigned char* p, char*& at, const uint16_t* codes) {
  alignas(16) uint16_t characters[kBlock];
  const Utf8Classes b = ClassifyUtf8(p, characters);
  // A three-byte sequence that starts in the last two bytes is left to the
  // next block.
  const unsigned cut = static_cast<unsigned>(b.three >> (kBlock - 2));
  const std::size_t taken = kBlock - (cut & 1 ? 2 : cut >> 1);
  const uint64_t keep = ~uint64_t{0} >> (kBlock - taken);
  const uint64_t leads = b.three & keep;
  const uint64_t trails = leads << 1 | leads << 2;
  if ((((b.high & keep) ^ (leads | trails)) | ((b.lead & keep) ^ leads) | (leads & trails)) != 0) return 0;

  char* out = at;
  unsigned found = CommonGbkTable::kLeadBit;  // cleared by a character the table lacks
  std::size_t from = 0;
  for (uint64_t m = leads; m != 0; m &= m - 1) {
    const auto k = static_cast<unsigned>(std::countr_zero(m));
    CopyGap(out, p + from, k - from);
    out += k - from;
    const uint16_t code = codes[characters[k]];
    found &= code;
    PutCode(out, code);
    from = k + 3;
  }
  CopyGap(out, p + from, taken - from);
  if (found == 0) return 0;
  at = out + (taken - from);
  return taken;
}

// The same for 32 UTF-16 little-endian units: units below 0x80 and units of
// the table. Surrogates are not in the table.
std::size_t ConvertUtf16Block(const unsigned char* p, char*& at, const uint16_t* codes) {
  alignas(16) unsigned char narrow[kBlock];  // the low bytes, then scratch for the copies
  uint32_t ascii = 0;
  for (unsigned q = 0; q < 2; ++q) {
    const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32 * q));
    const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32 * q + 16));
    const __m128i highBits = _mm_set1_epi16(static_cast<short>(0xFF80));
    const __m128i a0 = _mm_cmpeq_epi16(_mm_and_si128(v0, highBits), _mm_setzero_si128());
    const __m128i a1 = _mm_cmpeq_epi16(_mm_and_si128(v1, highBits), _mm_setzero_si128());
    ascii |= static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(a0, a1))) << (16 * q);
    _mm_store_si128(reinterpret_cast<__m128i*>(narrow + 16 * q), _mm_packus_epi16(v0, v1));
  }
  _mm_store_si128(reinterpret_cast<__m128i*>(narrow + 32), _mm_setzero_si128());
  _mm_store_si128(reinterpret_cast<__m128i*>(narrow + 48), _mm_setzero_si128());

  // Each unit k lands at k plus the two-byte units before it.
  char* const out = at;
  std::memcpy(out, narrow, 32);
  unsigned found = CommonGbkTable::kLeadBit;
  unsigned wide = 0;
  for (uint32_t m = ~ascii; m != 0; m &= m - 1, ++wide) {
    const auto k = static_cast<unsigned>(std::countr_zero(m));
    uint16_t unit;
    std::memcpy(&unit, p + 2 * k, 2);
    const uint16_t code = codes[unit];
    found &= code;
    char* place = out + k + wide;
    PutCode(place, code);
    std::memcpy(place, narrow + k + 1, 32);
  }
  if (found == 0) return 0;
  at = out + kBlock / 2 + wide;
  return kBlock;
}

#else

std::size_t ConvertUtf8Block(const unsigned char*, char*&, const uint16_t*) { return 0; }
std::size_t ConvertUtf16Block(const unsigned char*, char*&, const uint16_t*) { return 0; }

#endif

// Whole blocks from i on while they convert; returns where they stop.
template <std::size_t (*ConvertBlock)(const unsigned char*, char*&, const uint16_t*)>
std::size_t ConvertBlocks(const unsigned char* p, std::size_t size, std::size_t i, char*& at,
                          const CommonGbkTable& table) {
  const uint16_t* const codes = table.Codes();
  char* out = at;
  while (i + kBlockReach <= size) {
    const std::size_t taken = ConvertBlock(p + i, out, codes);
    if (taken == 0) break;
    i += taken;
  }
  at = out;
  return i;
}

// Where the piece that iconv converts ends, for a character at i that
// neither blocks nor runs know: up to and with the next ASCII character (a
// unit below 0x80 in UTF-16; an odd last byte is no unit).
std::size_t Utf8PieceEnd(const unsigned char* p, std::size_t size, std::size_t i) {
  std::size_t end = i + 1;
  while (end < size && p[end] >= 0x80) ++end;
  return std::min(end + 1, size);
}

std::size_t Utf16PieceEnd(const unsigned char* p, std::size_t size, std::size_t i) {
  auto unit = [p, size](std::size_t k) {
    return k + 1 < size ? static_cast<unsigned>(p[k] | p[k + 1] << 8) : 0x10000u;
  };
  std::size_t end = i + 2;
  while (end < size && unit(end) >= 0x80) end += 2;
  return std::min(end + 2, size);
}

using RunsFn = std::size_t (*)(const unsigned char*, std::size_t, std::size_t, std::size_t, char*&,
                               const CommonGbkTable&);

// Text is converted in blocks, else in runs of ASCII and the table's
// characters; anything else is handed to iconv (plain) up to and with the
// next ASCII character. Blocks and runs stop only where iconv reading the
// whole text would stand between two characters, and no sequence that iconv
// decodes or rejects reaches over an ASCII character (iconv's own check of a
// cut sequence stops at one too), so iconv converts each piece exactly as
// within the whole text.
template <std::size_t (*kBlocks)(const unsigned char*, std::size_t, std::size_t, char*&, const CommonGbkTable&)>
std::string ConvertByTable(std::string_view input, RunsFn runs,
                           std::size_t (*pieceEnd)(const unsigned char*, std::size_t, std::size_t),
                           std::string (*plain)(std::string_view)) {
  const CommonGbkTable& table = CommonTable();
  const auto* p = reinterpret_cast<const unsigned char*>(input.data());
  const std::size_t size = input.size();
  Output out{std::string(size, '\0'), nullptr};
  out.at = out.text.data();
  for (std::size_t i = 0; i < size;) {
    i = kBlocks(p, size, i, out.at, table);
    const std::size_t limit = i + kBlock;
    i = runs(p, size, i, limit, out.at, table);
    if (i >= limit || i >= size) continue;
    const std::size_t end = pieceEnd(p, size, i);
    AppendConverted(out, plain(input.substr(i, end - i)), size - end);
    i = end;
  }
  out.text.resize(static_cast<std::size_t>(out.at - out.text.data()));
  return std::move(out.text);
}

}  // namespace

std::string Utf8ToGbk(std::string_view utf8) {
  return ConvertByTable<ConvertBlocks<ConvertUtf8Block>>(utf8, ConvertUtf8Runs, Utf8PieceEnd, Utf8ToGbkPlain);
}

std::string Utf16LeBytesToGbk(std::string_view bytes) {
  return ConvertByTable<ConvertBlocks<ConvertUtf16Block>>(bytes, ConvertUtf16Runs, Utf16PieceEnd,
                                                          Utf16LeBytesToGbkPlain);
}

}  // namespace htonal
