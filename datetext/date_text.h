// The date and time texts of the stamp, rendered by fixed patterns from
// separate readings of the local clock.
#ifndef ZUNDATE_DATETEXT_DATE_TEXT_H_
#define ZUNDATE_DATETEXT_DATE_TEXT_H_

#include <cstddef>
#include <optional>
#include <string_view>

#include "datetext/time_separator.h"
#include "platform/platform.h"

/// The longest pattern Render takes, and so the room of its text.
constexpr size_t kLongestPattern = 16;

/// A pattern of at most kLongestPattern bytes, checked when it is built.
struct Pattern {
  template <size_t N>
  // NOLINTNEXTLINE(google-explicit-constructor): patterns are literals
  constexpr Pattern(const char (&text)[N]) : text(text, N - 1) {
    static_assert(N - 1 <= kLongestPattern, "pattern longer than its room");
  }
  std::string_view text;
};

constexpr Pattern kDatePattern = "mm dd yyyy";
constexpr Pattern kTimePattern = "hh:mm:ss";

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

/// The digits of the widest number a field can show.
constexpr size_t kLongestNumber = 10;

/// A rendered text. Each byte of a pattern renders to at most
/// kLongestNumber bytes: a field of width w gives w digits, or a number of
/// up to kLongestNumber digits if that is wider, or its w letters.
struct RenderedText {
  char bytes[kLongestNumber * kLongestPattern];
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

/// `pattern` filled in with `date` and `time`; ":" becomes `separator`.
RenderedText Render(Pattern pattern, const DateValue& date,
                    const TimeValue& time, TimeSeparator separator);

RenderedText RenderDate(const DateValue& date);
RenderedText RenderTime(const TimeValue& time, TimeSeparator separator);

#endif  // ZUNDATE_DATETEXT_DATE_TEXT_H_
