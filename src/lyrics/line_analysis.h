// Analysing a line's lyric text into its display text and time units: head and
// tail notes are shown uncoloured, middle notes and punctuation are untimed,
// and every "~" lengthens the character before it by one unit.
#pragma once

#include <string_view>

#include "lyrics/lyric_document.h"

namespace htonal {

inline constexpr int32_t kMaxUnitField = 200;

LineText AnalyseLyricLine(std::string_view text);
// The same analysis written into line, whose memory is reused.
void AnalyseLyricLineInto(std::string_view text, LineText& line);

}  // namespace htonal
