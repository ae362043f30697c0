// The byte that stands for ":" in the time pattern.
#ifndef ZUNDATE_DATETEXT_TIME_SEPARATOR_H_
#define ZUNDATE_DATETEXT_TIME_SEPARATOR_H_

#include <optional>
#include <string_view>

/// One byte, or nothing when the locale joins the time fields directly.
struct TimeSeparator {
  bool present;
  char byte;
};

/// The separator for a locale setting: one byte gives that byte, an empty
/// setting gives nothing, and a setting that could not be had gives ":".
TimeSeparator TimeSeparatorFromSetting(std::optional<std::string_view> setting);

#endif  // ZUNDATE_DATETEXT_TIME_SEPARATOR_H_
