// The stamp the unit tests expect, from the tests' one definition of it
// (tests/expected-stamp.txt).
#ifndef ZUNDATE_TESTS_FAKE_EXPECTED_STAMP_H_
#define ZUNDATE_TESTS_FAKE_EXPECTED_STAMP_H_

#include <string>
#include <string_view>

#include "tests/expected_stamp_lines.h"

/// The stamp of DATE and TIME_LITERAL, the time as a Pascal literal with
/// its quotes.
inline std::string ExpectedStamp(std::string_view date,
                                 std::string_view time_literal) {
  std::string stamp(kExpectedStampLines);
  stamp.replace(stamp.find("DATE"), 4, date);
  stamp.replace(stamp.find("TIME"), 4, time_literal);
  return stamp;
}

#endif  // ZUNDATE_TESTS_FAKE_EXPECTED_STAMP_H_
