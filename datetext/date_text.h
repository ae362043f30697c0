// The date and time texts of the stamp, by the fixed patterns
// "mm dd yyyy" and "hh:mm:ss", from separate readings of the local clock.
#ifndef ZUNDATE_DATETEXT_DATE_TEXT_H_
#define ZUNDATE_DATETEXT_DATE_TEXT_H_

#include <cstddef>
#include <optional>
#include <string_view>

#include "datetext/time_separator.h"
#include "platform/platform.h"

/// The date text, "mm dd yyyy": two-digit month and day, four-digit year.
constexpr size_t kDateTextLength = 10;
/// The time text, "hh:mm:ss": three two-digit fields on the 24-hour
/// clock, each ":" the locale's time separator, one byte or nothing.
constexpr size_t kTimeTextDigits = 6;
constexpr size_t kTimeTextSeparators = 2;

struct DateValue {
  int year;   // 1 to 9999
  int month;  // 1 to 12
  int day;    // 1 to the month's last day
};

struct TimeValue {
  int hour;         // 0 to 23
  int minute;       // 0 to 59
  int second;       // 0 to 59
  int millisecond;  // carried, never shown
};

struct RenderedText {
  char bytes[kDateTextLength];  // the longer of the two texts
  size_t length;
  std::string_view view() const { return {bytes, length}; }
};

/// The date of a clock reading, or nothing for a reading that is not a
/// date of the years 1 to 9999.
std::optional<DateValue> DateFromReading(const platform::ClockReading& reading);
TimeValue TimeFromReading(const platform::ClockReading& reading);

/// Reads the local clock once for its date (or time).
std::optional<DateValue> ReadDate();
TimeValue ReadTime();

/// The date text of `date`.
RenderedText RenderDate(const DateValue& date);

/// The time text of `time`, its fields joined by `separator`.
RenderedText RenderTime(const TimeValue& time, TimeSeparator separator);

#endif  // ZUNDATE_DATETEXT_DATE_TEXT_H_
