// The compiled lyric text: the exchange form in which every producer of lyric
// text (file, editor, lyric space) hands a lyric to BuildLyricDocument.
// Lines, CR LF separated: title, artist, album, author, offsetMs + 2000000 in
// seven digits, then one record per time tag, "ttttttt" + the line's text, in
// the order the tags were met.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "lyrics/uninitialized_allocator.h"

namespace htonal {

inline constexpr int kCompiledOffsetBias = 2000000;

// "" for a text without any valid time tag.
std::string CompileLyrics(std::string_view text);

// CompileLyrics without its short route for the usual line: every line is
// normalised and compiled as written. Slower; what the short route must give
// byte for byte (the benchmark and the fuzz target check it).
std::string CompileLyricsPlain(std::string_view text);

// One record of the compiled lyric; its text is a piece of
// CompiledLyric::storage or, when cleaning left it as it was, of the source.
// Always written whole, so without default values: the records grow
// without being cleared first.
struct CompiledRecord {
  int32_t startMs;
  bool inSource;
  std::size_t textBegin;
  std::size_t textLength;
};
static_assert(std::is_trivially_default_constructible_v<CompiledRecord>);

// What CompileLyrics writes, kept as values, so that a lyric read from a file
// is built without writing the compiled text and parsing it again.
struct CompiledLyric {
  std::string header[4];  // title, artist, album, author
  int32_t offsetMs = 0;
  std::vector<CompiledRecord, UninitializedAllocator<CompiledRecord>> records;  // in the order the tags were met
  std::string storage;     // the records' texts (normalised) lie in it
  std::string_view source; // the text compiled: valid as long as it is

  std::string_view Text(const CompiledRecord& r) const {
    return (r.inSource ? source : std::string_view(storage)).substr(r.textBegin, r.textLength);
  }
};

// Fills out (reusing its memory) with what CompileLyrics(text) writes; false,
// with no records, when that is "".
bool CompileLyricsInto(std::string_view text, CompiledLyric& out);

}  // namespace htonal
