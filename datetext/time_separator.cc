/*
 * Reduces a locale setting to at most one byte, testing for emptiness before front() reads it.
 */
#include "datetext/time_separator.h"

TimeSeparator TimeSeparatorFromSetting(
    std::optional<std::string_view> setting) {
  if (!setting || setting->size() > 1) return {true, ':'};
  if (setting->empty()) return {false, 0};
  return {true, setting->front()};
}
