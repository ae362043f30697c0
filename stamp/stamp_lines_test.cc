#include "stamp/stamp_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fake/fake_platform.h"
#include "tests/fake/test_paths.h"

namespace {

class StampLinesTest : public testing::Test {
 protected:
  void SetUp() override {
    AssignChannel(channel_, &name_);
    OpenForOutput(channel_);
  }
  std::string Written() {
    CloseChannel(channel_);
    return Fake().files[FakeStampPath()].content;
  }

  const platform::PathText name_ = TestPath(FakeStampPath());
  OutputChannel channel_{};
};

TEST_F(StampLinesTest, TheFourLines) {
  WriteHeaderLines(channel_);
  WriteDateLine(channel_, "03 07 2026");
  WriteTimeLine(channel_, "09:05:03");
  const std::string stamp = Written();
  EXPECT_EQ(stamp,
            "{- ZunDate.inc -}\r\n"
            "const\r\n"
            "  CompileDate = '03 07 2026';\r\n"
            "  CompileTime = '09:05:03';\r\n");
  EXPECT_EQ(stamp.size(), 86u);
}

// The longest stamp, with a separator written as a control string of two
// digits, is the one kLongestStamp counts, and reaches the file whole.
TEST_F(StampLinesTest, TheLongestStampInOneWrite) {
  WriteHeaderLines(channel_);
  WriteDateLine(channel_, "12 31 9999");
  WriteTimeLine(channel_,
                "23\x1F"
                "59\x1F"
                "59");
  const std::string stamp = Written();
  EXPECT_EQ(stamp.size(), kLongestStamp);
  EXPECT_EQ(Fake().writes, std::vector<std::string>{stamp});
}

struct LiteralCase {
  std::string_view text;
  std::string_view literal;
};

class PascalStringTest : public StampLinesTest,
                         public testing::WithParamInterface<LiteralCase> {};

TEST_P(PascalStringTest, LiteralHoldsExactlyTheText) {
  WritePascalString(channel_, GetParam().text);
  EXPECT_EQ(Written(), GetParam().literal);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Texts, PascalStringTest, testing::Values(
    LiteralCase{"09:05:03", "'09:05:03'"},
    LiteralCase{"090503", "'090503'"},
    LiteralCase{"", "''"},
    LiteralCase{"09'05'03", "'09''05''03'"},
    LiteralCase{"'", "''''"},
    LiteralCase{"09\xB7" "05", "'09\xB7" "05'"},  // bytes of 128 and above stay
    LiteralCase{"09\x7F" "05", "'09\x7F" "05'"},
    LiteralCase{"09\t05\t03", "'09'#9'05'#9'03'"},
    LiteralCase{"09\x1F" "05", "'09'#31'05'"},
    LiteralCase{"\r", "''#13"},
    LiteralCase{"a\n\nb", "'a'#10#10'b'"}));
// clang-format on

}  // namespace
