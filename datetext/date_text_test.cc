/*
 * Checks the renderers against fixed texts, the reading-to-date check at both ends of its range,
 * and how often the clock is read. The first tests work on plain values; the last drives ReadDate
 * and ReadTime through the fake platform's clock queue and read counter.
 */
#include "datetext/date_text.h"

#include <gtest/gtest.h>

#include "tests/fake/fake_platform.h"

namespace {

constexpr TimeSeparator kColon{true, ':'};

struct DateCase {
  DateValue date;
  const char* text;
};

TEST(RenderDateTest, MonthDayYear) {
  // Small years show the zero padding to four digits: year 1 becomes "0001" and 987 becomes
  // "0987".
  const DateCase cases[] = {
      {{2026, 1, 5}, "01 05 2026"},  {{9999, 12, 31}, "12 31 9999"},
      {{9999, 3, 7}, "03 07 9999"},  {{1, 10, 1}, "10 01 0001"},
      {{987, 11, 30}, "11 30 0987"},
  };
  for (const DateCase& c : cases) {
    EXPECT_EQ(RenderDate(c.date).view(), c.text)
        << "for " << c.date.year << "-" << c.date.month << "-" << c.date.day;
  }
}

struct TimeCase {
  TimeValue time;
  TimeSeparator separator;
  const char* text;
};

TEST(RenderTimeTest, HourMinuteSecondOnTheTwentyFourHourClock) {
  const TimeCase cases[] = {
      {{0, 0, 0, 0}, kColon, "00:00:00"},
      {{13, 7, 9, 0}, kColon, "13:07:09"},
      {{12, 0, 0, 0}, kColon, "12:00:00"},
      {{14, 30, 59, 999}, kColon, "14:30:59"},  // never rounded up
      {{23, 59, 59, 999}, kColon, "23:59:59"},
      {{13, 7, 9, 0}, {true, '.'}, "13.07.09"},
      {{13, 7, 9, 0}, {false, 0}, "130709"},
      {{13, 7, 9, 0},
       {true, '\xB7'},
       "13\xB7"
       "07\xB7"
       "09"},
  };
  for (const TimeCase& c : cases) {
    EXPECT_EQ(RenderTime(c.time, c.separator).view(), c.text)
        << "for " << c.time.hour << ":" << c.time.minute << ":" << c.time.second
        << "." << c.time.millisecond;
  }
}

TEST(ReadingTest, DateOfTheYearsOneToNineThousandNineHundredNinetyNine) {
  // 2028 divides by 4 and not by 100, so February 29 is a date in it.
  const platform::ClockReading readings[] = {
      {1, 1, 1, 0, 0, 0, 0},
      {9999, 12, 31, 23, 59, 59, 999},
      {2028, 2, 29, 0, 0, 0, 0},
  };
  for (const platform::ClockReading& reading : readings) {
    const std::optional<DateValue> date = DateFromReading(reading);
    ASSERT_TRUE(date) << "no date for the year " << reading.year;
    EXPECT_EQ(date->year, reading.year);
    EXPECT_EQ(date->month, reading.month);
    EXPECT_EQ(date->day, reading.day);
  }
}

TEST(ReadingTest, NoDateOutsideThoseYears) {
  // 2026 leaves 2 when divided by 4, so its February ends at 28 and the 29th is refused; month 13
  // must be refused before any day count is looked up.
  const platform::ClockReading readings[] = {
      {10000, 1, 1, 0, 0, 0, 0},
      {0, 0, 0, 0, 0, 0, 0},  // what the clock gives when it cannot tell
      {-1, 6, 1, 0, 0, 0, 0},
      {2026, 2, 29, 0, 0, 0, 0},
      {2026, 13, 1, 0, 0, 0, 0},
  };
  for (const platform::ClockReading& reading : readings) {
    EXPECT_FALSE(DateFromReading(reading))
        << "a date for " << reading.year << "-" << reading.month << "-"
        << reading.day;
  }
}

TEST(ReadingTest, EachValueReadsTheClockOnce) {
  // Midnight falls between the two readings. Each call takes the front one, so the date comes from
  // 2026 and the time from 2027; a shared reading would make one of the two texts differ.
  Fake().clock = {{2026, 12, 31, 23, 59, 59, 999}, {2027, 1, 1, 0, 0, 0, 1}};
  const DateValue date = ReadDate().value_or(DateValue{});
  EXPECT_EQ(Fake().clock_reads, 1);
  const TimeValue time = ReadTime();
  EXPECT_EQ(Fake().clock_reads, 2);
  EXPECT_EQ(RenderDate(date).view(), "12 31 2026");
  EXPECT_EQ(RenderTime(time, kColon).view(), "00:00:00");
}

}  // namespace
