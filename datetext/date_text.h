// The date and time texts of the stamp, rendered by fixed patterns from
// separate readings of the local clock.
#ifndef ZUNDATE_DATETEXT_DATE_TEXT_H_
#define ZUNDATE_DATETEXT_DATE_TEXT_H_

#include <cstddef>
#include <optional>
#include <string_view>

#include "datetext/time_separator.h"
#include "platform/failure.h"
#include "platform/platform.h"

constexpr std::string_view kDatePattern = "mm dd yyyy";
constexpr std::string_view kTimePattern = "hh:mm:ss";

struct DateValue {
  int year;
  int month;
  int day;
};

struct TimeValue {
  int hour;
  int minute;
  int second;
  int millisecond;  // carried, never shown
};

/// A rendered text. A pattern renders to at most twice its own length.
struct ShortText {
  char bytes[32];
  size_t length;
  std::string_view view() const { return {bytes, length}; }
};

/// The date of a clock reading, or the failure (EConvertError) of a reading
/// that is not a date of the years 1 to 9999.
struct DateOrFailure {
  DateValue date;
  std::optional<Failure> failure;
};

DateOrFailure DateFromReading(const platform::ClockReading& reading);
TimeValue TimeFromReading(const platform::ClockReading& reading);

/// Reads the local clock once for its date (or time).
DateOrFailure ReadDate();
TimeValue ReadTime();

/// `pattern` filled in with `date` and `time`; ":" becomes `separator`.
ShortText Render(std::string_view pattern, const DateValue& date,
                 const TimeValue& time, TimeSeparator separator);

ShortText RenderDate(const DateValue& date);
ShortText RenderTime(const TimeValue& time, TimeSeparator separator);

#endif  // ZUNDATE_DATETEXT_DATE_TEXT_H_
