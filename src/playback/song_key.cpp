/*
 * Builds the text key of a song from its audio file's name and length, and swaps the first two
 * fields of such a key. SongKey splits the base name with SplitAt, keeps the first two non-empty
 * trimmed pieces in the order fileNameContFlag gives, and adds the whole seconds, with "*" where a
 * field is unknown.
 */
#include "playback/song_key.h"

#include <cstdlib>
#include <vector>

#include "lyrics/lyric_paths.h"
#include "platform/gbk_text.h"

namespace htonal {
namespace {

// Splits at every single-byte character that is one of `separators`.
std::vector<std::string_view> SplitAt(std::string_view s, std::string_view separators) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  // Steps by CharSize, so a byte inside a double-byte GBK character is never taken for a
  // separator.
  for (std::size_t i = 0; i < s.size(); i += CharSize(s, i)) {
    if (CharSize(s, i) == 1 && separators.find(s[i]) != std::string_view::npos) {
      pieces.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  // The piece after the last separator is always added, so n separators give n + 1 pieces, empty
  // ones included: "a--b" gives "a", "", "b".
  pieces.push_back(s.substr(start));
  return pieces;
}

}  // namespace

std::string SongKey(std::string_view path, int32_t lengthMs, int16_t fileNameContFlag) {
  // Whole seconds of the absolute length, truncated: both 61500 and -61500 ms give "61".
  std::string seconds = std::to_string(std::llabs(static_cast<long long>(lengthMs)) / 1000);
  if (!IsAudioFile(path)) return "* - * - " + seconds;
  std::string name = FileBaseName(path);
  std::vector<std::string_view> found;
  for (std::string_view piece : SplitAt(name, "-_")) {
    piece = TrimSpaces(piece);
    // Pieces past the second are dropped: "A - B - live" keeps "A" and "B".
    if (!piece.empty() && found.size() < 2) found.push_back(piece);
  }
  if (found.size() == 2) {
    std::string_view first = fileNameContFlag == 0 ? found[0] : found[1];
    std::string_view second = fileNameContFlag == 0 ? found[1] : found[0];
    return std::string(first) + " - " + std::string(second) + " - " + seconds;
  }
  // With no non-empty piece, for example a name made only of separators and blanks, the untrimmed
  // base name stands as the title.
  std::string_view single = found.empty() ? std::string_view(name) : found[0];
  return "* - " + std::string(single) + " - " + seconds;
}

std::string ReorderSongKey(std::string_view key) {
  // Without a "-", SplitAt would return a single field and fields[1] would not exist.
  if (FindAsciiChar(key, '-') == kNotFound) return std::string(key);
  std::vector<std::string_view> fields = SplitAt(key, "-");
  // Only the first two fields are kept, so "A - B - 215" becomes "B - A" and the seconds are
  // dropped.
  return std::string(TrimSpaces(fields[1])) + " - " + std::string(TrimSpaces(fields[0]));
}

}  // namespace htonal
