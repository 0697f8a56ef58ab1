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
// The same, every character through the full step, without the short
// routes for the usual line. Slower; what the short routes must give (the
// tests and the fuzz target check it).
LineText AnalyseLyricLinePlain(std::string_view text);

}  // namespace htonal
