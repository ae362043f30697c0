// Names for the rows of parameterised tests: each row's case has a
// `name` (letters, digits and underscores), which names the test and is
// what a failure prints of the row.
#ifndef ZUNDATE_TESTS_FAKE_NAMED_ROWS_H_
#define ZUNDATE_TESTS_FAKE_NAMED_ROWS_H_

#include <gtest/gtest.h>

#include <string>

/// The fourth argument of INSTANTIATE_TEST_SUITE_P.
struct RowName {
  template <typename Case>
  std::string operator()(const testing::TestParamInfo<Case>& info) const {
    return info.param.name;
  }
};

#endif  // ZUNDATE_TESTS_FAKE_NAMED_ROWS_H_
