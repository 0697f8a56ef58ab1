/*
 * Renders a desktop lyric row as a terminal line in 24-bit ANSI colours. It counts one display
 * cell per GBK byte when comparing against the fill width.
 */
#include "app/karaoke_line.h"

#include <algorithm>

#include "platform/codepage.h"
#include "platform/gbk_text.h"

namespace htonal {

std::string KaraokeLine(const DesktopRow& row, int32_t fillPx, bool done) {
  static constexpr const char* kBase = "\x1b[38;2;0;164;242m";
  static constexpr const char* kSung = "\x1b[38;2;239;216;7m";
  static constexpr const char* kReset = "\x1b[0m";
  std::string_view text = row.text;
  std::size_t head = std::min(static_cast<std::size_t>(std::max(row.headLength, 0)), text.size());
  std::size_t bodyEnd = std::min(head + row.body.size(), text.size());
  std::size_t sungEnd = head;
  while (sungEnd < bodyEnd) {
    std::size_t n = CharSize(text, sungEnd);
    // With both sides doubled, this tests whether the fill reaches the character's middle. For
    // example, a two-byte character four bytes into the body counts as sung once fillPx reaches
    // five cells.
    if (!done && static_cast<int64_t>((sungEnd - head) * 2 + n) * kDesktopCellPx > int64_t{fillPx} * 2) break;
    sungEnd += n;
  }
  return kBase + GbkToUtf8(text.substr(0, head)) + kSung + GbkToUtf8(text.substr(head, sungEnd - head)) +
         kBase + GbkToUtf8(text.substr(sungEnd)) + kReset;
}

}  // namespace htonal
