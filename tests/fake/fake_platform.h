// A platform made of plain data, linked into the unit tests in place of
// the real one. Each test sets what the "system" holds and reads back what
// the program did to it; a new fake system is made before every test.
//
// Its limits, error codes, path delimiters and file semantics are the
// facts of the platform the tests are built for (platform.h), so the same
// tests check the Windows rules under wine and the POSIX rules natively.
#ifndef ZUNDATE_TESTS_FAKE_FAKE_PLATFORM_H_
#define ZUNDATE_TESTS_FAKE_FAKE_PLATFORM_H_

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

struct FakeFile {
  std::string content;
  bool read_only = false;
  bool open = false;
};

struct FakePlatform {
  FakePlatform();

  std::string executable_path;  // FakeToolsDirectory()'s zundate
  bool executable_path_complete = true;
  bool time_settings_fit = true;
  std::optional<std::string> time_separator = ":";
  // Also what the fake counts a name's characters by, as Windows does.
  platform::LeadByteSet lead_bytes;
  // Each reading takes the front one; the last one stays.
  std::deque<platform::ClockReading> clock = {{2026, 3, 7, 9, 5, 3, 0}};
  int clock_reads = 0;
  // Directories that exist; a file elsewhere cannot be created.
  std::vector<std::string> directories;
  std::map<std::string, FakeFile> files;
  int write_failure = 0;                  // what every write returns
  bool failed_write_writes_half = false;  // a failing write writes part
  std::vector<std::string> writes;        // the bytes of each write, in order
  std::string standard_error;
  // The clock and file calls made, by name, in order.
  std::vector<std::string> calls;
};

/// The fake system of the running test.
FakePlatform& Fake();

/// The directory of the executable, with its closing delimiter: a rooted
/// path of the platform.
std::string FakeToolsDirectory();

/// The stamp's path in FakeToolsDirectory().
std::string FakeStampPath();

#endif  // ZUNDATE_TESTS_FAKE_FAKE_PLATFORM_H_
