#include "platform/time_format.h"

#include <gtest/gtest.h>

namespace {

struct FormatCase {
  const char* time_format;
  const char* ampm_format;
  std::optional<std::string_view> separator;
};

TEST(HourMinuteSeparatorTest, LiteralBetweenHourAndMinute) {
  const FormatCase cases[] = {
      {"%H:%M:%S", "", ":"},
      {"%H.%M.%S", "", "."},  // fi_FI
      {"%H%M%S", "", ""},     // the fields run together
      {"%T", "", ":"},        // the C locale
      {"%R", "", ":"},
      {"%r", "%I:%M:%S %p", ":"},  // en_US
      {"%r", "%I.%M %p", "."},
      {"%p %l'%M", "", "'"},
      {"%k-%M", "", "-"},
      {"%OH\xB7%EM", "", "\xB7"},
      {"%-H/%M", "", "/"},
      {"%H%%%M", "", "%"},
      {"%H%t%M", "", "\t"},
      {"%H\xE6\x99\x82%M\xE5\x88\x86%S\xE7\xA7\x92", "", std::nullopt},
      {"%H h %M", "", std::nullopt},  // longer than one byte
      {"%H.-%M.-%S", "", std::nullopt},
      {"%H:%S:%M", "", std::nullopt},  // the minute does not follow
      {"%S", "", std::nullopt},
      {"", "", std::nullopt},
      {"%r", "%r", std::nullopt},  // a format that names itself
      {"%H:", "", std::nullopt},
      {"%H%", "", std::nullopt},
  };
  for (const FormatCase& c : cases) {
    EXPECT_EQ(HourMinuteSeparator(c.time_format, c.ampm_format), c.separator)
        << c.time_format;
  }
}

}  // namespace
