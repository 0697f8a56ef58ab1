// Conversions between the system code page (GBK, code page 936), UTF-8 and
// UTF-16. A character that the target lacks, and an invalid or cut sequence in
// the source, becomes "?" (in UTF-16 and UTF-8 targets, U+003F as well), as the
// platform's own conversion does; nothing is ever dropped silently.
//
// Paths are the exception: a character of a file name that GBK lacks (Hangul,
// an emoji) travels as its GB18030 four-byte sequence, so that every file on
// disk can be named. Every GBK character keeps its two bytes, and no such
// sequence holds "/", "." or "\\" (its bytes are 0x81..0xFE and digits). The
// conversions from GBK read these sequences back, so such a name shows as it
// is; lyric texts never hold them and stay GBK.
#pragma once

#include <string>
#include <string_view>

namespace htonal {

std::string GbkToUtf8(std::string_view gbk);
std::string Utf8ToGbk(std::string_view utf8);
std::u16string GbkToUtf16(std::string_view gbk);
std::string Utf16ToGbk(std::u16string_view utf16);
// A file path from outside (disk, command line, desktop): GBK, with the
// four-byte sequence for each character that GBK lacks.
std::string Utf8PathToGbk(std::string_view utf8);
std::string Utf16PathToGbk(std::u16string_view utf16);
// UTF-16 little-endian bytes (an odd last byte is a cut character).
std::string Utf16LeBytesToGbk(std::string_view bytes);
// Utf8ToGbk and Utf16LeBytesToGbk through iconv alone: what their short
// route for ASCII and the common Chinese characters must give byte for byte.
std::string Utf8ToGbkPlain(std::string_view utf8);
std::string Utf16LeBytesToGbkPlain(std::string_view bytes);
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

}  // namespace htonal
