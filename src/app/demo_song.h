// The built-in demo song: a General MIDI piece written by the project, whose
// melody sings the demo lyric one note per character, in time with the
// karaoke fill, over a four-chord accompaniment.
#pragma once

#include <cstdint>
#include <string>

#include "lyrics/lyric_document.h"

namespace htonal {

// The bytes of a standard MIDI file (format 0, 1 tick = 1 ms) for the lyric,
// lengthMs long.
std::string MakeDemoSong(const LyricDocument& lyric, int32_t lengthMs);

}  // namespace htonal
