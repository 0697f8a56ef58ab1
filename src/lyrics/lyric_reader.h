// Reading a lyric file into GBK text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace htonal {

inline constexpr std::size_t kMaxLyricFileBytes = 32768;
// Enough bytes of any encoding to give more than 32768 GBK bytes: a UTF-8
// character of four bytes becomes at least one byte.
inline constexpr std::size_t kTextReadLimit = 4 * kMaxLyricFileBytes + 16;

// "" when CheckPath rejects the path; else ReadTextFile and ApplyMarkTrailer.
std::string ReadLyricFile(std::string_view path);

// The whole file as GBK text: UTF-16 (either order) and UTF-8 with a
// byte-order mark are converted, anything else is taken as GBK. Cut to its
// first 32768 bytes without splitting a double-byte character. "" when the
// file cannot be read.
std::string ReadTextFile(std::string_view path);
// The same conversion on bytes already in memory.
std::string DecodeTextBytes(std::string_view bytes);

// The text with its mark trailer applied (the "(", ")" and "~" it records are
// put back into the text) or, when the trailer is inconsistent, stripped.
std::string ApplyMarkTrailer(std::string_view text);
// The same, handing a text without a trailer on without a copy.
std::string ApplyMarkTrailer(std::string&& text);
// The same, handing a text without a trailer back without a copy.
std::string ApplyMarkTrailer(std::string&& text);

}  // namespace htonal
