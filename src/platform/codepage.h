// Conversions between the system code page (GBK, code page 936), UTF-8 and
// UTF-16. A character that the target lacks, and an invalid or cut sequence in
// the source, becomes "?" (in UTF-16 and UTF-8 targets, U+003F as well), as the
// platform's own conversion does; nothing is ever dropped silently.
#pragma once

#include <string>
#include <string_view>

namespace htonal {

std::string GbkToUtf8(std::string_view gbk);
std::string Utf8ToGbk(std::string_view utf8);
std::u16string GbkToUtf16(std::string_view gbk);
std::string Utf16ToGbk(std::u16string_view utf16);
// UTF-16 little-endian bytes (an odd last byte is a cut character).
std::string Utf16LeBytesToGbk(std::string_view bytes);
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

}  // namespace htonal
