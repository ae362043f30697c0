#include "stamp/stamp_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stamp/failure.h"
#include "stamp/stamp_path.h"
#include "tests/fake/fake_platform.h"

namespace {

std::string Stamp(std::string_view date, std::string_view time_literal) {
  return "{- ZunDate.inc -}\r\nconst\r\n  CompileDate = '" + std::string(date) +
         "';\r\n  CompileTime = " + std::string(time_literal) + ";\r\n";
}

FakeFile& StampFile() { return Fake().files[FakeStampPath()]; }

// A run that ends without a failure of its own.
void RunToTheEnd() { EXPECT_FALSE(RunStamp(TakeStartupSnapshot())); }

TEST(StampRunTest, WritesTheWholeStampInOneWrite) {
  StampFile().content = std::string(200, 'x');
  RunToTheEnd();
  EXPECT_EQ(StampFile().content, Stamp("03 07 2026", "'09:05:03'"));
  EXPECT_FALSE(StampFile().open);
  // The time zone is loaded before the stamp takes a descriptor, and the
  // clock is read once for the date and once for the time.
  const std::vector<std::string> calls = {
      "LoadTimeSettings", "CreateForOutput", "ReadLocalClock", "ReadLocalClock",
      "WriteToFile",      "SetFileLength",   "CloseFile"};
  EXPECT_EQ(Fake().calls, calls);
}

TEST(StampRunTest, MidnightBetweenTheReadings) {
  Fake().clock = {{2026, 12, 31, 23, 59, 59, 999}, {2027, 1, 1, 0, 0, 0, 0}};
  RunToTheEnd();
  EXPECT_EQ(StampFile().content, Stamp("12 31 2026", "'00:00:00'"));
}

struct SeparatorCase {
  std::optional<std::string> setting;
  std::string time_literal;
};

class StampRunSeparatorTest : public testing::TestWithParam<SeparatorCase> {};

TEST_P(StampRunSeparatorTest, TimeLiteralOfTheLocaleSeparator) {
  Fake().time_separator = GetParam().setting;
  RunToTheEnd();
  EXPECT_EQ(StampFile().content, Stamp("03 07 2026", GetParam().time_literal));
}

INSTANTIATE_TEST_SUITE_P(
    Settings, StampRunSeparatorTest,
    testing::Values(SeparatorCase{".", "'09.05.03'"},
                    SeparatorCase{"", "'090503'"},
                    SeparatorCase{"ab", "'09:05:03'"},
                    SeparatorCase{std::nullopt, "'09:05:03'"},
                    SeparatorCase{"'", "'09''05''03'"},
                    SeparatorCase{"\xB7",
                                  "'09\xB7"
                                  "05\xB7"
                                  "03'"},
                    SeparatorCase{"\t", "'09'#9'05'#9'03'"}));

TEST(StampRunTest, YearTheDateCannotHoldEndsTheRunWithAnEmptyStamp) {
  StampFile().content = "earlier stamp";
  Fake().clock = {{10000, 1, 1, 0, 0, 0, 0}};
  const std::optional<Failure> failure = RunStamp(TakeStartupSnapshot());
  ASSERT_TRUE(failure) << "the run went on";
  EXPECT_STREQ(failure->class_name, "EConvertError");
  EXPECT_STREQ(failure->message, "Invalid argument to date encode");
  EXPECT_EQ(StampFile().content, "");
  EXPECT_FALSE(StampFile().open);
  EXPECT_TRUE(Fake().writes.empty());
  EXPECT_EQ(Fake().clock_reads, 1);
}

// Without its zone or locale the C library would go on in UTC and the C
// locale: a stamp of the wrong moment. The run ends before the clock.
TEST(StampRunTest, TimeSettingsThatDidNotFitEndTheRunWithAnEmptyStamp) {
  StampFile().content = "earlier stamp";
  Fake().time_settings_loaded = false;
  const std::optional<Failure> failure = RunStamp(TakeStartupSnapshot());
  ASSERT_TRUE(failure) << "the run went on";
  EXPECT_STREQ(failure->class_name, "EOutOfMemory");
  EXPECT_STREQ(failure->message, "Out of memory");
  EXPECT_EQ(StampFile().content, "");
  EXPECT_FALSE(StampFile().open);
  EXPECT_TRUE(Fake().writes.empty());
  EXPECT_EQ(Fake().clock_reads, 0);
}

TEST(StampRunTest, FailingFinalWriteLeavesAnEmptyStampAndGoesOn) {
  StampFile().content =
      "an earlier, longer stamp than the new one: " + std::string(100, 'x');
  Fake().write_failure = platform::kDiskFullError;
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
              Stamp("03 07 2026", "'09:05:03'"))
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
            Stamp("03 07 2026", "'09:05:03'"));

  Fake().files.clear();
  Fake().executable_path = over + "zundate";
  RunToTheEnd();
  EXPECT_TRUE(Fake().files.empty());
}

}  // namespace
