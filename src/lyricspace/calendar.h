// The small calendar behind the network date: Julian day numbers, with the
// change from the Julian to the Gregorian calendar in October 1582 (4 October
// is followed by 15 October). Years are astronomical (year 0 is 1 BC).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace htonal {

inline constexpr int32_t kInvalidDayNumber = -100000000;

bool IsLeapYear(int32_t year);
bool IsValidDate(int32_t year, int32_t month, int32_t day);
// 1..366; 0 for an invalid date.
int32_t DayOfYear(int32_t year, int32_t month, int32_t day);
// 1 January 2000 is 2451545; kInvalidDayNumber for an invalid date.
int32_t DateToDayNumber(int32_t year, int32_t month, int32_t day);
// "AD" + MM + "-" + DD + "-" + YYYY, or "BC" + MM + "-" + DD + "-" + (1 - year)
// for years below 1; "" outside -1930711 .. 5373484.
std::string DayNumberToDate(int64_t dayNumber);

// year + "年" + month + "月" + day + "日" (GBK) from a date text: an "AD"/"BC"
// network date takes characters 9-12, 3-4 and 6-7, a local "MM-DD-YYYY" date
// characters 7-10, 1-2 and 4-5.
std::string FormatChineseDate(std::string_view date);

}  // namespace htonal
