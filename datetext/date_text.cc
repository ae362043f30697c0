/*
 * Turns single readings of the local clock into a checked date or a time, and renders each as
 * fixed-width digits. ReadDate and ReadTime each take a reading of their own and hand it to the
 * matching FromReading function. The Render functions then append field after field at
 * text.length, which starts at zero and is the only record of how much of bytes is filled.
 */
#include "datetext/date_text.h"

namespace {

bool IsLeapYear(int year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30,
                                    31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// The last `width` decimal digits of `value`, zero-padded: each value
// the texts show has at most as many digits as its field.
void AppendDigits(RenderedText& text, int value, size_t width) {
  // Filled from the right, as value % 10 yields the last digit first: 7 in width 2 writes '7',
  // then '0', giving "07".
  for (size_t i = width; i > 0; --i) {
    text.bytes[text.length + i - 1] = char('0' + value % 10);
    value /= 10;
  }
  text.length += width;
}

void AppendSeparator(RenderedText& text, TimeSeparator separator) {
  if (separator.present) text.bytes[text.length++] = separator.byte;
}

}  // namespace

std::optional<DateValue> DateFromReading(
    const platform::ClockReading& reading) {
  // The month is checked before DaysInMonth uses it as an index, so month 0 or 13 never reaches
  // the table.
  if (reading.year < 1 || reading.year > 9999 || reading.month < 1 ||
      reading.month > 12 || reading.day < 1 ||
      reading.day > DaysInMonth(reading.year, reading.month)) {
    return std::nullopt;
  }
  return DateValue{reading.year, reading.month, reading.day};
}

TimeValue TimeFromReading(const platform::ClockReading& reading) {
  return {reading.hour, reading.minute, reading.second, reading.millisecond};
}

std::optional<DateValue> ReadDate() {
  return DateFromReading(platform::ReadLocalClock());
}

TimeValue ReadTime() { return TimeFromReading(platform::ReadLocalClock()); }

RenderedText RenderDate(const DateValue& date) {
  RenderedText text;
  text.length = 0;
  AppendDigits(text, date.month, 2);
  text.bytes[text.length++] = ' ';
  AppendDigits(text, date.day, 2);
  text.bytes[text.length++] = ' ';
  AppendDigits(text, date.year, 4);
  return text;
}

RenderedText RenderTime(const TimeValue& time, TimeSeparator separator) {
  RenderedText text;
  text.length = 0;
  AppendDigits(text, time.hour, 2);
  AppendSeparator(text, separator);
  AppendDigits(text, time.minute, 2);
  AppendSeparator(text, separator);
  AppendDigits(text, time.second, 2);
  return text;
}
