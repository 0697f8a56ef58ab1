// Writing the loaded lyric back as LRC text.
#pragma once

#include <string>

#include "lyrics/lyric_document.h"

namespace htonal {

// The header block and one time-tagged line per real line, with the display
// texts; "" when no lyric is loaded. Lines at or after one hour keep counting
// minutes ([75:03.20]) so that the text reads back to the same times.
std::string WriteLrcText(const LyricDocument& doc);

// "[mm:ss.xx]" for a time in ms (hundredths, the last digit dropped).
std::string LrcTimeTag(int32_t ms);

}  // namespace htonal
