// A platform made of plain data, linked into the unit tests in place of
// the real one. Each test sets what the "system" holds and reads back what
// the program did to it.
#ifndef ZUNDATE_PLATFORM_FAKE_PLATFORM_H_
#define ZUNDATE_PLATFORM_FAKE_PLATFORM_H_

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

constexpr int kFakeAccessDenied = 5;
constexpr int kFakeDiskFull = 112;
constexpr int kFakeNotFound = 2;

struct FakeFile {
  std::string content;
  bool read_only = false;
  bool open = false;
};

struct FakePlatform {
  std::string executable_path = "/opt/project/tools/zundate";
  bool executable_path_complete = true;
  std::optional<std::string> time_separator = ":";
  platform::LeadByteSet lead_bytes;
  // Each reading takes the front one; the last one stays.
  std::deque<platform::ClockReading> clock = {{2026, 3, 7, 9, 5, 3, 0}};
  int clock_reads = 0;
  // Directories that exist; a file elsewhere cannot be created.
  std::vector<std::string> directories = {"/opt/project/tools/", ""};
  std::map<std::string, FakeFile> files;
  int write_failure = 0;            // what every write returns
  std::vector<std::string> writes;  // the bytes of each write, in order
  std::string standard_error;
};

/// The fake system, new for each test.
FakePlatform& Fake();
void ResetFake();

#endif  // ZUNDATE_PLATFORM_FAKE_PLATFORM_H_
