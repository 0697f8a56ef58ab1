// Building the LyricDocument from compiled lyric text.
#pragma once

#include <cstdint>
#include <string_view>

#include "lyrics/lyric_document.h"

namespace htonal {

// Sorts the records, adds the two sentinels and analyses every line. Does
// nothing when compiled is "": the current document stays.
void BuildLyricDocument(LyricDocument& doc, std::string_view compiled, int32_t songLengthMs,
                        int16_t loadedFlag);

// The document that BuildLyricDocument(doc, CompileLyrics(lrcText), ...)
// gives, built without writing the compiled text and parsing it again: how
// the player builds a lyric file it has read.
void BuildLyricDocumentFromText(LyricDocument& doc, std::string_view lrcText, int32_t songLengthMs,
                                int16_t loadedFlag);

// Empties the header values and the line arrays.
void ResetLyricDocument(LyricDocument& doc);

// Everything of the lyric engine back to "no lyric": the document, its
// offset and display values, and the clock.
void ClearLyricState(LyricState& state);

// The end sentinel's time for a song length (saturating).
int32_t EndSentinelMs(int32_t songLengthMs);

}  // namespace htonal
