// The player's small conversions: bar units, the time text, device replies.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace htonal {

// The progress bar is 240 units wide.
inline constexpr int32_t kBarUnits = 240;

// trunc(t / length x 240); 0 for an unknown length.
int32_t BarFromTime(int32_t timeMs, int32_t lengthMs);
// trunc(b / 240 x length).
int32_t TimeFromBar(int32_t bar, int32_t lengthMs);

// "m:ss/m:ss": minutes unpadded, seconds two digits, truncated to whole
// seconds; a value of 0 s or less shows "0:00".
std::string TimeText(int32_t positionMs, int32_t lengthMs);
std::string MinutesSeconds(int32_t ms);

// A numeric reply read at the player's 10-ms resolution: the reply up to its
// first NUL, without its last character, read as a decimal number, times 10.
int32_t ReadTenMsReply(std::string_view reply);

}  // namespace htonal
