#include "stamp/stamp_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stamp/failure.h"
#include "stamp/stamp_path.h"
#include "tests/fake/expected_stamp.h"
#include "tests/fake/fake_platform.h"
#include "tests/fake/named_rows.h"
#include "tests/fake/system_facts.h"

namespace {

FakeFile& StampFile() { return Fake().files[FakeStampPath()]; }

// A run that ends without a failure of its own.
void RunToTheEnd() { EXPECT_FALSE(RunStamp(TakeStartupSnapshot())); }

TEST(StampRunTest, WritesTheWholeStampInOneWrite) {
  StampFile().content = std::string(200, 'x');
  RunToTheEnd();
  EXPECT_EQ(StampFile().content, ExpectedStamp("03 07 2026", "'09:05:03'"));
  EXPECT_FALSE(StampFile().open);
  // The time zone is loaded before the stamp takes a descriptor, and the
  // clock is read once for the date and once for the time. POSIX cuts
  // an earlier, longer stamp after the write; Windows emptied it at the
  // open, and the file is only closed.
  std::vector<std::string> calls = {"LoadTimeSettings", "CreateForOutput",
                                    "ReadLocalClock", "ReadLocalClock",
                                    "WriteToFile"};
  if (!platform::kOpenForOutputEmpties) calls.emplace_back("SetFileLength");
  calls.emplace_back("CloseFile");
  EXPECT_EQ(Fake().calls, calls);
}

TEST(StampRunTest, MidnightBetweenTheReadings) {
  Fake().clock = {{2026, 12, 31, 23, 59, 59, 999}, {2027, 1, 1, 0, 0, 0, 0}};
  RunToTheEnd();
  EXPECT_EQ(StampFile().content, ExpectedStamp("12 31 2026", "'00:00:00'"));
}

// The locale's setting reaches the stamp, written as a literal: a row for
// a separator as it is, and one for a separator the literal must spell
// (the rule and the literal have their own tables).
struct SeparatorCase {
  const char* name;
  std::optional<std::string> setting;
  std::string time_literal;
};
void PrintTo(const SeparatorCase& c, std::ostream* os) { *os << c.name; }

class StampRunSeparatorTest : public testing::TestWithParam<SeparatorCase> {};

TEST_P(StampRunSeparatorTest, TimeLiteralOfTheLocaleSeparator) {
  Fake().time_separator = GetParam().setting;
  RunToTheEnd();
  EXPECT_EQ(StampFile().content,
            ExpectedStamp("03 07 2026", GetParam().time_literal));
}

INSTANTIATE_TEST_SUITE_P(
    Settings, StampRunSeparatorTest,
    testing::Values(SeparatorCase{"dot", ".", "'09.05.03'"},
                    SeparatorCase{"tab", "\t", "'09'#9'05'#9'03'"}),
    RowName());

// A failure that ends the run: its report, and a stamp emptied rather
// than left with a stamp of the wrong moment.
struct EndingCase {
  const char* name;
  bool time_settings_fit;  // false: the C library would go on in UTC and
                           // the C locale, so the run ends before the clock
  platform::ClockReading clock;
  const char* class_name;
  const char* message;
  int clock_reads;
};

void PrintTo(const EndingCase& c, std::ostream* os) { *os << c.name; }

class StampRunEndingTest : public testing::TestWithParam<EndingCase> {};

TEST_P(StampRunEndingTest, EndsTheRunWithAnEmptyStamp) {
  const EndingCase& ending = GetParam();
  StampFile().content = "earlier stamp";
  Fake().time_settings_fit = ending.time_settings_fit;
  Fake().clock = {ending.clock};
  const std::optional<Failure> failure = RunStamp(TakeStartupSnapshot());
  ASSERT_TRUE(failure) << "the run went on";
  EXPECT_STREQ(failure->class_name, ending.class_name);
  EXPECT_STREQ(failure->message, ending.message);
  EXPECT_EQ(StampFile().content, "");
  EXPECT_FALSE(StampFile().open);
  EXPECT_TRUE(Fake().writes.empty());
  EXPECT_EQ(Fake().clock_reads, ending.clock_reads);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, StampRunEndingTest,
    testing::Values(EndingCase{"a_year_the_date_cannot_hold",
                               true,
                               {10000, 1, 1, 0, 0, 0, 0},
                               "EConvertError",
                               "Invalid argument to date encode",
                               1},
                    EndingCase{"time_settings_that_did_not_fit",
                               false,
                               {2026, 3, 7, 9, 5, 3, 0},
                               "EOutOfMemory",
                               "Out of memory",
                               0}),
    RowName());

TEST(StampRunTest, FailingFinalWriteLeavesAnEmptyStampAndGoesOn) {
  StampFile().content =
      "an earlier, longer stamp than the new one: " + std::string(100, 'x');
  Fake().write_failure = system_facts::kDiskFullError;
  RunToTheEnd();
  EXPECT_EQ(Fake().writes.size(), 1u);
  EXPECT_EQ(StampFile().content, "");
  EXPECT_FALSE(StampFile().open);
}

TEST(StampRunTest, ReadOnlyStampStaysAsItWas) {
  StampFile() = {"earlier stamp", true, false};
  RunToTheEnd();
  EXPECT_EQ(StampFile().content, "earlier stamp");
  EXPECT_TRUE(Fake().writes.empty());
  EXPECT_EQ(Fake().clock_reads, 2);  // the run still goes to the end
}

TEST(StampRunTest, MissingDirectoryWritesNothing) {
  Fake().directories = {""};
  RunToTheEnd();
  EXPECT_TRUE(Fake().files.empty());
}

TEST(StampRunTest, PathWithoutDelimiterGoesToTheCurrentDirectory) {
  for (const char* path : {"zundate", ""}) {
    Fake().files.clear();
    Fake().executable_path = path;
    RunToTheEnd();
    EXPECT_EQ(Fake().files["ZunDate.inc"].content,
              ExpectedStamp("03 07 2026", "'09:05:03'"))
        << "for the path '" << path << "'";
  }
}

TEST(StampRunTest, CutExecutablePathWritesNowhere) {
  Fake().executable_path_complete = false;
  RunToTheEnd();
  EXPECT_TRUE(Fake().files.empty());
  EXPECT_TRUE(Fake().writes.empty());
  EXPECT_EQ(Fake().clock_reads, 2);
}

TEST(StampRunTest, StampPathOverThePlatformsLimitWritesNowhere) {
  const std::string tools = FakeToolsDirectory();
  const char delimiter = tools.back();
  // The longest stamp path the platform takes, and one a byte longer.
  const size_t longest = platform::kMaxFileNameLength - kStampFileName.size();
  const std::string fits =
      tools + std::string(longest - tools.size() - 1, 'd') + delimiter;
  const std::string over =
      tools + std::string(longest - tools.size(), 'd') + delimiter;
  Fake().directories = {fits, over};
  Fake().executable_path = fits + "zundate";
  RunToTheEnd();
  EXPECT_EQ(Fake().files[fits + "ZunDate.inc"].content,
            ExpectedStamp("03 07 2026", "'09:05:03'"));

  Fake().files.clear();
  Fake().executable_path = over + "zundate";
  RunToTheEnd();
  EXPECT_TRUE(Fake().files.empty());
}

}  // namespace
