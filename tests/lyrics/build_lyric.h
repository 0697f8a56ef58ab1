// The document the player builds from a GBK lyric text, for the lyric tests.
#pragma once

#include <cstdint>
#include <string_view>

#include "lyrics/lyric_builder.h"
#include "lyrics/lyric_compiler.h"

namespace htonal::test {

inline LyricDocument BuildLyric(std::string_view gbkText, int32_t lengthMs) {
  LyricDocument doc;
  BuildLyricDocument(doc, CompileLyrics(gbkText), lengthMs, 1);
  return doc;
}

}  // namespace htonal::test
