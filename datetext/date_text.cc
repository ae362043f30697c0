#include "datetext/date_text.h"

#include <algorithm>

namespace {

bool IsLeapYear(int year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30,
                                    31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool IsLetter(char c) { return Lower(c) >= 'a' && Lower(c) <= 'z'; }

// The room holds any pattern's text (see RenderedText).
void Append(RenderedText& text, char c) { text.bytes[text.length++] = c; }

// Zero-padded to `width`, never cut.
void AppendNumber(RenderedText& text, int value, size_t width) {
  char digits[kLongestNumber];
  size_t count = 0;
  auto rest = static_cast<unsigned>(value);
  do {
    digits[count++] = char('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  for (size_t i = count; i < width; ++i) Append(text, '0');
  while (count > 0) Append(text, digits[--count]);
}

}  // namespace

std::optional<DateValue> DateFromReading(
    const platform::ClockReading& reading) {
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

RenderedText Render(Pattern pattern_text, const DateValue& date,
                    const TimeValue& time, TimeSeparator separator) {
  const std::string_view pattern = pattern_text.text;
  RenderedText text;  // Append fills it from the start
  text.length = 0;
  char last_field = 0;  // lower case; 'n' marks the minute field
  size_t i = 0;
  while (i < pattern.size()) {
    const char c = pattern[i];
    if (!IsLetter(c)) {
      if (c != ':') {
        Append(text, c);
      } else if (separator.present) {
        Append(text, separator.byte);
      }
      ++i;
      continue;
    }
    size_t width = 1;
    while (i + width < pattern.size() && pattern[i + width] == c) ++width;
    char field = Lower(c);
    if (field == 'm' && last_field == 'h') field = 'n';
    switch (field) {
      case 'y':
        if (width > 2) {
          AppendNumber(text, date.year, 4);
        } else {
          AppendNumber(text, date.year % 100, 2);
        }
        break;
      case 'm':
        AppendNumber(text, date.month, width);
        break;
      case 'd':
        if (width <= 2) {
          AppendNumber(text, date.day, width);
        } else {
          for (size_t k = 0; k < width; ++k) Append(text, c);
        }
        break;
      case 'h':
        AppendNumber(text, time.hour, std::min<size_t>(width, 2));
        break;
      case 'n':
        AppendNumber(text, time.minute, std::min<size_t>(width, 2));
        break;
      case 's':
        AppendNumber(text, time.second, std::min<size_t>(width, 2));
        break;
      default:  // a letter neither pattern uses stands as it is
        for (size_t k = 0; k < width; ++k) Append(text, c);
        break;
    }
    last_field = field;
    i += width;
  }
  return text;
}

RenderedText RenderDate(const DateValue& date) {
  return Render(kDatePattern, date, TimeValue{}, TimeSeparator{true, ':'});
}

RenderedText RenderTime(const TimeValue& time, TimeSeparator separator) {
  return Render(kTimePattern, DateValue{}, time, separator);
}
