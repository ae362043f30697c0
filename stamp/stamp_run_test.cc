#include "stamp/stamp_run.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/failure.h"
#include "platform/fake_platform.h"

namespace {

constexpr char kStamp[] = "/opt/project/tools/ZunDate.inc";

std::string Stamp(std::string_view date, std::string_view time) {
  return "{- ZunDate.inc -}\r\nconst\r\n  CompileDate = '" + std::string(date) +
         "';\r\n  CompileTime = " + std::string(time) + ";\r\n";
}

class StampRunTest : public testing::Test {
 protected:
  void SetUp() override { ResetFake(); }
  static void Run() { EXPECT_FALSE(RunStamp(TakeStartupSnapshot())); }
};

TEST_F(StampRunTest, WritesTheWholeStampInOneWrite) {
  Fake().files[kStamp].content = std::string(200, 'x');
  Run();
  EXPECT_EQ(Fake().files[kStamp].content, Stamp("03 07 2026", "'09:05:03'"));
  EXPECT_EQ(Fake().writes.size(), 1u);
  EXPECT_FALSE(Fake().files[kStamp].open);
  EXPECT_EQ(Fake().clock_reads, 2);
}

TEST_F(StampRunTest, MidnightBetweenTheReadings) {
  Fake().clock = {{2026, 12, 31, 23, 59, 59, 999}, {2027, 1, 1, 0, 0, 0, 0}};
  Run();
  EXPECT_EQ(Fake().files[kStamp].content, Stamp("12 31 2026", "'00:00:00'"));
}

TEST_F(StampRunTest, LocaleSeparators) {
  struct Case {
    std::optional<std::string> setting;
    std::string time_literal;
  };
  const Case cases[] = {
      {".", "'09.05.03'"},
      {"", "'090503'"},
      {"ab", "'09:05:03'"},
      {std::nullopt, "'09:05:03'"},
      {"'", "'09''05''03'"},
      {"\xB7",
       "'09\xB7"
       "05\xB7"
       "03'"},
      {"\t", "'09'#9'05'#9'03'"},
  };
  for (const Case& c : cases) {
    SetUp();
    Fake().time_separator = c.setting;
    Run();
    EXPECT_EQ(Fake().files[kStamp].content,
              Stamp("03 07 2026", c.time_literal));
  }
}

TEST_F(StampRunTest, YearTheDateCannotHoldEndsTheRunWithAnEmptyStamp) {
  Fake().files[kStamp].content = "earlier stamp";
  Fake().clock = {{10000, 1, 1, 0, 0, 0, 0}};
  const std::optional<Failure> failure = RunStamp(TakeStartupSnapshot());
  ASSERT_TRUE(failure) << "the run went on";
  EXPECT_STREQ(failure->class_name, "EConvertError");
  EXPECT_STREQ(failure->message, "Invalid argument to date encode");
  EXPECT_EQ(Fake().files[kStamp].content, "");
  EXPECT_TRUE(Fake().writes.empty());
  EXPECT_EQ(Fake().clock_reads, 1);
}

TEST_F(StampRunTest, FailingFinalWriteIsSilent) {
  Fake().write_failure = kFakeDiskFull;
  Run();
  EXPECT_EQ(Fake().writes.size(), 1u);
  EXPECT_EQ(Fake().files[kStamp].content, "");
  EXPECT_FALSE(Fake().files[kStamp].open);
  EXPECT_EQ(Fake().standard_error, "");
}

TEST_F(StampRunTest, ReadOnlyStampStaysAsItWas) {
  Fake().files[kStamp] = {"earlier stamp", true, false};
  Run();
  EXPECT_EQ(Fake().files[kStamp].content, "earlier stamp");
  EXPECT_TRUE(Fake().writes.empty());
  EXPECT_EQ(Fake().clock_reads, 2);  // the run still goes to the end
}

TEST_F(StampRunTest, MissingDirectoryWritesNothing) {
  Fake().directories = {""};
  Run();
  EXPECT_TRUE(Fake().files.empty());
}

TEST_F(StampRunTest, PathWithoutDelimiterGoesToTheCurrentDirectory) {
  Fake().executable_path = "zundate";
  Run();
  EXPECT_EQ(Fake().files["ZunDate.inc"].content,
            Stamp("03 07 2026", "'09:05:03'"));
}

TEST_F(StampRunTest, CutExecutablePathWritesNowhere) {
  Fake().executable_path_complete = false;
  Run();
  EXPECT_TRUE(Fake().files.empty());
  EXPECT_TRUE(Fake().writes.empty());
}

TEST_F(StampRunTest, StampPathTooLongWritesNowhere) {
  const std::string directory = "/opt/project/tools/" + std::string(230, 'd');
  Fake().directories = {directory + "/", "/opt/project/tools/", ""};
  Fake().executable_path = directory + "/zundate";
  Run();  // 250 bytes of directory and 11 of name: over 259
  EXPECT_TRUE(Fake().files.empty());
}

}  // namespace
