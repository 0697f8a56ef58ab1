/*
 * Converts between calendar dates and Julian day numbers, and formats dates as GBK Chinese text.
 * IsValidDate gates every conversion, including the ten days missing from October 1582.
 * DateToDayNumber uses DayOfYear for years before -4712, where it counts days with a simple leap
 * rule instead of the main formula. The formulas floor their long-double products through Int, so
 * negative values round down rather than toward zero.
 */
#include "lyricspace/calendar.h"

#include <cmath>
#include <cstdio>

#include "platform/codepage.h"

namespace htonal {
namespace {

// The constants that the day-number formulas take in single precision.
constexpr long double kMonthDays = 30.6f;       // 30.600000381...
constexpr long double kMonthDaysBack = 30.6001f;  // 30.6000995...
constexpr long double kYearShift = 122.1f;      // 122.0999984...

// Floors, unlike a cast, so -0.5 gives -1, not 0; this matters for the negative years.
int64_t Int(long double x) { return static_cast<int64_t>(std::floor(x)); }

// The characters from..from+count-1 (1-based) of a text, as far as it reaches.
std::string_view Chars(std::string_view s, std::size_t from, std::size_t count) {
  // from is unsigned, so a from of 0 wraps around and also yields an empty view; a count past the
  // end is cut short by substr.
  if (from - 1 >= s.size()) return {};
  return s.substr(from - 1, count);
}

}  // namespace

bool IsLeapYear(int32_t y) {
  // Up to 1582 the Julian rule applies: every fourth year is a leap year. This also holds for
  // negative years, since -4 % 4 is 0.
  if (y > 1582) return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return y % 4 == 0;
}

bool IsValidDate(int32_t y, int32_t m, int32_t d) {
  if (y < -9998 || y > 9999 || d < 1) return false;
  switch (m) {
    case 1: case 3: case 5: case 7: case 8: case 12: return d <= 31;
    case 4: case 6: case 9: case 11: return d <= 30;
    // October 1582 has no days 5 through 14.
    case 10: return d <= 31 && (y != 1582 || d <= 4 || d >= 15);
    case 2: return d <= (IsLeapYear(y) ? 29 : 28);
    default: return false;
  }
}

int32_t DayOfYear(int32_t y, int32_t m, int32_t d) {
  if (!IsValidDate(y, m, d)) return 0;
  const int32_t k = IsLeapYear(y) ? 1 : 2;
  // Example: month 3, day 1 gives 825/9 = 91, minus k (because months after February count once),
  // plus 1, minus 30. That is 60 in a common year (k 2) and 61 in a leap year (k 1).
  int32_t n = 275 * m / 9 - k * ((m + 9) / 12) + d - 30;
  // 31*m+d is above 314 only for days after 4 October 1582, and those days lose the ten skipped
  // days.
  if (y == 1582 && 31 * m + d > 314) n -= 10;
  return n;
}

int32_t DateToDayNumber(int32_t y, int32_t m, int32_t d) {
  if (!IsValidDate(y, m, d)) return kInvalidDayNumber;
  if (y < -4712) {
    const int64_t v = int64_t{y} + 4712;
    return static_cast<int32_t>(365 * v - std::llabs(v) / 4 + DayOfYear(y, m, d) - 1);
  }
  int64_t year = y, month = m;
  if (m <= 2) {
    year = y - 1;
    month = m + 12;
  }
  int64_t b = 0;
  if (372 * year + 31 * month + d >= 588829) {  // on or after 15 October 1582
    const int64_t a = Int(static_cast<long double>(year) / 100);
    b = 2 - a + Int(static_cast<long double>(a) / 4);
  }
  // kMonthDays carries the float value, so a January date (month 13) gives floor(30.6f*14) =
  // floor(428.4000053) = 428.
  return static_cast<int32_t>(Int(365.2500001L * (year + 4716)) + Int(kMonthDays * (month + 1)) + d + b - 1524);
}

std::string DayNumberToDate(int64_t z) {
  if (z < -1930711 || z > 5373484) return "";
  int64_t a = z;
  if (z >= 2299161) {
    const int64_t alpha = Int((z - 1867216.25L) / 36524.25L);
    a = z + 1 + alpha - Int(static_cast<long double>(alpha) / 4);
  }
  const int64_t b = a + 1524;
  const int64_t c = Int((b - kYearShift) / 365.25L);
  const int64_t d = Int(365.25L * c);
  const int64_t e = Int((b - d) / kMonthDaysBack);
  const int64_t day = b - d - Int(kMonthDaysBack * e);
  // Values of e above 13 stand for January and February, which then count toward the following
  // year.
  const int64_t month = e - 1 > 12 ? e - 13 : e - 1;
  const int64_t year = c - 4716 + (month <= 2 ? 1 : 0);
  char buf[96];
  // Years of 0 and below print as BC with 1 - year: year 0 becomes BC0001 and year -1 becomes
  // BC0002.
  std::snprintf(buf, sizeof buf, "%s%02lld-%02lld-%04lld", year > 0 ? "AD" : "BC", static_cast<long long>(month),
                static_cast<long long>(day), static_cast<long long>(year > 0 ? year : 1 - year));
  return buf;
}

std::string FormatChineseDate(std::string_view date) {
  const bool network = date.starts_with("AD") || date.starts_with("BC");
  // With the two-letter prefix, each field sits two characters further right than in the local
  // MM-DD-YYYY form.
  std::string_view year = network ? Chars(date, 9, 4) : Chars(date, 7, 4);
  std::string_view month = network ? Chars(date, 3, 2) : Chars(date, 1, 2);
  std::string_view day = network ? Chars(date, 6, 2) : Chars(date, 4, 2);
  return std::string(year) + Utf8ToGbk("年") + std::string(month) + Utf8ToGbk("月") + std::string(day) +
         Utf8ToGbk("日");
}

}  // namespace htonal
