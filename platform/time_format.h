// Reading the time separator out of a POSIX locale's strftime time format.
#ifndef ZUNDATE_PLATFORM_TIME_FORMAT_H_
#define ZUNDATE_PLATFORM_TIME_FORMAT_H_

#include <optional>
#include <string_view>

/// The literal text between the first hour conversion (%H, %I, %k, %l) of
/// `time_format` and a %M directly after it, when that text is at most one
/// byte. %T and %R stand for their expansions and %r for `ampm_format`;
/// E and O modifiers are skipped. Nothing when there is no such pair or
/// the text is longer.
std::optional<std::string_view> HourMinuteSeparator(
    std::string_view time_format, std::string_view ampm_format);

#endif  // ZUNDATE_PLATFORM_TIME_FORMAT_H_
