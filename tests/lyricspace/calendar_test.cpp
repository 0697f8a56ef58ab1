/*
 * Checks the date functions against fixed cases and one full sweep. Dates map to day numbers with
 * day 0 at -4712-01-01. The ten days 1582-10-05 to 10-14 do not exist. Leap years follow the
 * every-fourth-year rule before the change and drop centuries not divisible by 400 after it. Day
 * numbers turn back into text of the form AD or BC, month, day, year, where year 0 prints as
 * BC0001.
 */
#include "lyricspace/calendar.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace htonal {
namespace {

TEST(Calendar, DayNumbersAroundTheCalendarChange) {
  // An invalid date goes with kInvalidDayNumber and dayOfYear 0: it gets neither a number nor a
  // place in the year.
  struct Case { int32_t y, m, d, dayNumber; bool valid; int32_t dayOfYear; };
  // 1582 has 355 days. Oct 4 is day 277 and Oct 15 day 278, so DayOfYear skips the dropped ten
  // days. The range runs from -9998-01-01 to 9999-12-31.
  const Case cases[] = {
      {2000, 1, 1, 2451545, true, 1},
      {1582, 10, 15, 2299161, true, 278},
      {1582, 10, 4, 2299160, true, 277},
      {1582, 10, 10, kInvalidDayNumber, false, 0},
      {1582, 12, 31, 2299238, true, 355},
      {-4712, 1, 1, 0, true, 1},
      {-4713, 12, 31, -1, true, 365},
      {-9998, 1, 1, -1930711, true, 1},
      {9999, 12, 31, 5373484, true, 365},
      {2008, 2, 29, 2454526, true, 60},
      {1900, 2, 29, kInvalidDayNumber, false, 0},
      {1500, 2, 29, 2268992, true, 60},  // leap in the Julian calendar
      {2008, 13, 1, kInvalidDayNumber, false, 0},
      {2008, 0, 1, kInvalidDayNumber, false, 0},
      {2008, 4, 31, kInvalidDayNumber, false, 0},
      {10000, 1, 1, kInvalidDayNumber, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d);
    EXPECT_EQ(DateToDayNumber(c.y, c.m, c.d), c.dayNumber);
    EXPECT_EQ(IsValidDate(c.y, c.m, c.d), c.valid);
    EXPECT_EQ(DayOfYear(c.y, c.m, c.d), c.dayOfYear);
  }
  // Negative years keep the every-fourth-year rule: -4 is leap, -1 is not.
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_TRUE(IsLeapYear(1500));
  EXPECT_TRUE(IsLeapYear(-4));
  EXPECT_FALSE(IsLeapYear(-1));
}

// Numbers past either end of the range, and kInvalidDayNumber, give an empty string.
TEST(Calendar, DatesOfDayNumbers) {
  struct Case { int64_t z; const char* date; };
  const Case cases[] = {
      {2451545, "AD01-01-2000"}, {0, "BC01-01-4713"},   {5373484, "AD12-31-9999"}, {5373485, ""},
      {-1930711, "BC01-01-9999"}, {-1930712, ""},       {2299160, "AD10-04-1582"}, {2299161, "AD10-15-1582"},
      {1721424, "AD01-01-0001"}, {1721423, "BC12-31-0001"}, {kInvalidDayNumber, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DayNumberToDate(c.z), c.date) << c.z;
}

// Every valid date from -4712 to 9999 comes back from its day number, and the
// day numbers run on without a gap.
TEST(Calendar, EveryDateRoundTripsThroughItsDayNumber) {
  char text[32];
  // Each valid date must be exactly one past the previous one, so the numbers run on across the
  // calendar change without a gap.
  int64_t expected = DateToDayNumber(-4712, 1, 1);
  int wrong = 0;
  for (int32_t y = -4712; y <= 9999; ++y) {
    for (int32_t m = 1; m <= 12; ++m) {
      for (int32_t d = 1; d <= 31; ++d) {
        if (!IsValidDate(y, m, d)) continue;
        int32_t z = DateToDayNumber(y, m, d);
        // BC years print as 1 - y: year 0 becomes BC0001 and -4712 becomes BC4713.
        std::snprintf(text, sizeof text, "%s%02d-%02d-%04d", y > 0 ? "AD" : "BC", m, d, y > 0 ? y : 1 - y);
        // Every mismatch is counted, but only the first five are reported.
        if ((z != expected || DayNumberToDate(z) != text) && ++wrong <= 5) ADD_FAILURE() << text << " " << z;
        expected = z + 1;
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

// Month and day keep their leading zeros. Text without the AD prefix is taken too, and an empty
// date gives only the three unit characters.
TEST(Calendar, ChineseDates) {
  EXPECT_EQ(FormatChineseDate("AD01-01-2000"), test::G("2000年01月01日"));
  EXPECT_EQ(FormatChineseDate("AD07-15-2008"), test::G("2008年07月15日"));
  EXPECT_EQ(FormatChineseDate("12-11-2026"), test::G("2026年12月11日"));
  EXPECT_EQ(FormatChineseDate(""), test::G("年月日"));
}

}  // namespace
}  // namespace htonal
