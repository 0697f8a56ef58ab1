// A lyric row as a terminal line: the sung part of the body in the sung
// colour, the rest and the head and tail notes in the base colour.
#pragma once

#include <cstdint>
#include <string>

#include "lyrics/lyric_clock.h"

namespace htonal {

// A body character counts as sung once half of its cells are filled.
// `done` colours the whole body. UTF-8 with ANSI colours, no line end.
std::string KaraokeLine(const DesktopRow& row, int32_t fillPx, bool done);

}  // namespace htonal
