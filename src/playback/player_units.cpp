/*
 * Converts between song milliseconds and the 240-unit progress bar, formats positions as minutes
 * and seconds, and reads numeric device replies at 10-ms resolution; the functions share no state.
 */
#include "playback/player_units.h"

#include <algorithm>
#include <cstdio>

#include "platform/gbk_text.h"

namespace htonal {

int32_t BarFromTime(int32_t timeMs, int32_t lengthMs) {
  if (lengthMs <= 0) return 0;
  // The 64-bit product keeps t x 240 from overflowing; 90000 ms of a 180000-ms song gives 120, the
  // middle of the bar.
  return static_cast<int32_t>(static_cast<int64_t>(timeMs) * kBarUnits / lengthMs);
}

int32_t TimeFromBar(int32_t bar, int32_t lengthMs) {
  return static_cast<int32_t>(static_cast<int64_t>(bar) * lengthMs / kBarUnits);
}

std::string MinutesSeconds(int32_t ms) {
  int32_t seconds = std::max(ms / 1000, 0);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d:%02d", seconds / 60, seconds % 60);
  return buf;
}

std::string TimeText(int32_t positionMs, int32_t lengthMs) {
  return MinutesSeconds(positionMs) + "/" + MinutesSeconds(lengthMs);
}

int32_t ReadTenMsReply(std::string_view reply) {
  reply = reply.substr(0, reply.find('\0'));
  if (reply.size() <= 1) return 0;
  double tens = LeadingValue(reply.substr(0, reply.size() - 1));
  return ClampToInt(tens * 10, INT32_MIN, INT32_MAX);
}

}  // namespace htonal
