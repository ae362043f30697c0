/*
 * Runs one table of locale settings through TimeSeparatorFromSetting, covering a single byte, an
 * empty setting, a missing one and one too long.
 */
#include "datetext/time_separator.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct SeparatorCase {
  std::optional<std::string_view> setting;
  bool present;
  char byte;
};

TEST(TimeSeparatorTest, OneByteNothingOrColon) {
  // clang-format off
  const SeparatorCase cases[] = {
      {".", true, '.'},
      {"'", true, '\''},
      {"\xB7", true, '\xB7'},
      {"", false, 0},
      {std::nullopt, true, ':'},  // the setting could not be had
      {"h ", true, ':'},          // too long for one byte
  };
  // clang-format on
  for (const SeparatorCase& c : cases) {
    SCOPED_TRACE(c.setting ? "setting \"" + std::string(*c.setting) + "\""
                           : std::string("no setting"));
    const TimeSeparator separator = TimeSeparatorFromSetting(c.setting);
    EXPECT_EQ(separator.present, c.present);
    // With no separator the byte carries no meaning, so it is left uncompared.
    if (c.present) {
      EXPECT_EQ(separator.byte, c.byte);
    }
  }
}

}  // namespace
