// The compiled lyric text: the exchange form in which every producer of lyric
// text (file, editor, lyric space) hands a lyric to BuildLyricDocument.
// Lines, CR LF separated: title, artist, album, author, offsetMs + 2000000 in
// seven digits, then one record per time tag, "ttttttt" + the line's text, in
// the order the tags were met.
#pragma once

#include <string>
#include <string_view>

namespace htonal {

inline constexpr int kCompiledOffsetBias = 2000000;

// "" for a text without any valid time tag.
std::string CompileLyrics(std::string_view text);

}  // namespace htonal
