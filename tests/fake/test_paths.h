// Helpers for the tests of the platform layer and its callers.
#ifndef ZUNDATE_TESTS_FAKE_TEST_PATHS_H_
#define ZUNDATE_TESTS_FAKE_TEST_PATHS_H_

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/platform.h"

/// `text` as a path for the platform's file functions (it must fit).
inline platform::PathText TestPath(std::string_view text) {
  platform::PathText path;
  EXPECT_LT(text.size(), sizeof path.bytes);
  path.length = std::min(text.size(), sizeof path.bytes - 1);
  std::memcpy(path.bytes, text.data(), path.length);
  path.bytes[path.length] = '\0';
  return path;
}

/// Writes the bytes of `text` to `file` with platform::WriteToFile.
inline int WriteTextToFile(platform::FileHandle file, std::string_view text) {
  return platform::WriteToFile(
      file, reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

#endif  // ZUNDATE_TESTS_FAKE_TEST_PATHS_H_
