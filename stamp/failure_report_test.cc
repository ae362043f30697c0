/*
 * Checks the report's exact bytes, first from given parts and then through the fake platform's
 * standard error.
 */
#include "stamp/failure_report.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/fake/fake_platform.h"

namespace {

struct ReportCase {
  std::string_view message;
  uintptr_t offset;
  std::string_view report;
};

// The cases cover a period that is added, one already there, and an empty message, which gets none
// but keeps its line end.
TEST(FormatFailureReportTest, TwoLinesAndAnEmptyOne) {
  const ReportCase cases[] = {
      {"Invalid argument to date encode", 0x1A2B,
       "Exception EConvertError in module zundate at 00001A2B.\r\n"
       "Invalid argument to date encode.\r\n\r\n"},
      {"Ends with a period.", 0,
       "Exception EConvertError in module zundate at 00000000.\r\n"
       "Ends with a period.\r\n\r\n"},
      {"", 0xFFFFFFFF,
       "Exception EConvertError in module zundate at FFFFFFFF.\r\n"
       "\r\n\r\n"},
  };
  for (const ReportCase& c : cases) {
    EXPECT_EQ(
        FormatFailureReport("EConvertError", "zundate", c.offset, c.message)
            .view(),
        c.report);
  }
}

// Eight digits are a minimum, not a limit: a 64-bit address of all ones must print sixteen.
TEST(FormatFailureReportTest, WideOffsetIsNeverCut) {
  const std::string digits(2 * sizeof(uintptr_t), 'F');
  EXPECT_EQ(FormatFailureReport("E", "m", UINTPTR_MAX, "x").view(),
            "Exception E in module m at " + digits + ".\r\nx.\r\n\r\n");
}

TEST(ReportFailureTest, NamesTheModuleByItsFileName) {
  // The path has a directory in front, which the report must leave out.
  Fake().executable_path = FakeToolsDirectory() + "zundate.bin";
  ReportFailure({"EOutOfMemory", "Out of memory", 0x1234});
  EXPECT_EQ(Fake().standard_error,
            "Exception EOutOfMemory in module zundate.bin at 00001234.\r\n"
            "Out of memory.\r\n\r\n");
}

}  // namespace
