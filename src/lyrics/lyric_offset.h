// The lyric offset: the user's shift of every line earlier or later while a
// song plays. A negative offset makes lines come earlier. Every operation
// needs a loaded lyric and keeps the offset within -100000..100000 ms.
#pragma once

#include <cstdint>
#include <string>

#include "lyrics/lyric_document.h"

namespace htonal {

void ShiftLyricOffset(LyricDocument& doc, int32_t deltaMs);
void ResetLyricOffset(LyricDocument& doc);
// Moves every real line by the offset (kept within 0..songLengthMs and the
// readable 9000000 ms), then
// sets the offset to 0. In memory only.
void ApplyOffsetToTimes(LyricDocument& doc, int32_t songLengthMs);
// "歌词偏移量：提前1.23秒", "歌词偏移量：0.00秒", "歌词偏移量：滞后0.50秒".
std::string OffsetMenuText(int32_t offsetMs);

}  // namespace htonal
