// The key under which the lyric space keeps a song's automatic lyric:
// artist + " - " + title + " - " + whole seconds, read from the file name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace htonal {

// fileNameContFlag 0: the file name is "artist - title"; 1: "title - artist".
std::string SongKey(std::string_view path, int32_t lengthMs, int16_t fileNameContFlag);

// The key after the file-name order setting changed: its first two fields
// swapped (trimmed), when it holds a "-"; otherwise unchanged.
std::string ReorderSongKey(std::string_view key);

}  // namespace htonal
