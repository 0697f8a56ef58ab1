// Normalising LRC text: only well-formed tags and the lyric text behind time
// tags are kept, that text is cleaned, and every time tag is rewritten in one
// canonical form.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace htonal {

// A whole bracketed time tag rewritten as [mm:ss], [mm:ss.xx] or [mm:ss.xxx];
// "" when its seconds exceed 59 or its time exceeds 9000000 ms.
std::string NormalizeTimeTag(std::string_view tag);

// NormalizeTimeTag appended to out; false (nothing appended) when it gives "".
bool AppendNormalizedTimeTag(std::string_view tag, std::string& out);

// value as "%0*ld" prints it with the given width.
void AppendZeroPadded(std::string& out, long value, int width);

// The text between two tags cleaned: blanks, brackets, "~" and annotations.
std::string CleanLyricSegment(std::string_view segment);

// CleanLyricSegment appended to out, for a segment that holds no blank, "[",
// "]", CR, LF, full-width blank or full-width bracket (only notes and "~"
// need cleaning): such a segment skips the stripping pass.
void CleanNotedSegmentInto(std::string_view segment, std::string& out);

// CleanLyricSegment appended to out, for a segment that holds no "[", "]",
// CR or LF, in one walk instead of the stripping and note passes: blanks,
// full-width blanks and brackets and "~" are cleaned, and a head note is
// kept as it is. False, with nothing appended, when the segment has notes
// other than one head note of characters that cleaning keeps.
bool CleanBlankedSegmentInto(std::string_view segment, std::string& out);

// Every line (CR LF separated) reduced to its well-formed tags and the cleaned
// lyric text behind time tags; lines left empty are dropped.
std::string NormalizeLyricText(std::string_view text);

// One line (without its CR LF) reduced as NormalizeLyricText reduces it,
// appended to out.
void NormalizeLyricLineInto(std::string_view line, std::string& out);

enum class TagKind { kNone, kTime, kHeader, kOffset };

struct TagMatch {
  TagKind kind = TagKind::kNone;
  std::size_t begin = 0;
  std::size_t end = 0;  // one past the closing "]"
};

// The leftmost tag in s at or after `from`: a time tag, a [ti:], [ar:], [al:]
// or [by:] header tag, or an [offset:] tag, tried in that order at each position.
TagMatch FindLyricTag(std::string_view s, std::size_t from = 0);

// The three fields of a time tag's inner text split at ":" and ".", and the
// time they give in ms (minutes, seconds, the first three fraction digits).
double TimeTagMs(std::string_view inner);

}  // namespace htonal
