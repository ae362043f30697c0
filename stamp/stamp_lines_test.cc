/*
 * Writes stamp lines and quoted texts through a real output channel onto the fake platform, then
 * compares the file's content. The fixture opens the channel before each test, and Written closes
 * it to bring the buffered text into the file.
 */
#include "stamp/stamp_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fake/expected_stamp.h"
#include "tests/fake/fake_platform.h"
#include "tests/fake/named_rows.h"
#include "tests/fake/test_paths.h"

namespace {

class StampLinesTest : public testing::Test {
 protected:
  void SetUp() override {
    AssignChannel(channel_, &name_);
    OpenForOutput(channel_);
  }
  // Call it once, after the last write: the channel is closed afterwards and takes no more text.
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
  EXPECT_EQ(Written(), ExpectedStamp("03 07 2026", "'09:05:03'"));
}

// The longest stamp, with a separator written as a control string of two
// digits, is the one kLongestStamp counts, and reaches the file whole.
TEST_F(StampLinesTest, TheLongestStampInOneWrite) {
  WriteHeaderLines(channel_);
  WriteDateLine(channel_, "12 31 9999");
  // The literal is split because a hexadecimal escape takes in all hex digits that follow, so
  // "\x1F59" would be read as one escape.
  WriteTimeLine(channel_,
                "23\x1F"
                "59\x1F"
                "59");
  const std::string stamp = Written();
  // The stamp comes to 94 bytes, with each separator taking five as '#31', and so fits the buffer
  // of 128.
  EXPECT_EQ(stamp.size(), kLongestStamp);
  EXPECT_EQ(Fake().writes, std::vector<std::string>{stamp});
}

struct LiteralCase {
  const char* name;
  std::string_view text;
  std::string_view literal;
};
void PrintTo(const LiteralCase& c, std::ostream* os) { *os << c.name; }

class QuotedTextTest : public StampLinesTest,
                       public testing::WithParamInterface<LiteralCase> {};

// WriteQuotedText writes just the inside of a literal, so the test adds the outer quotes. "a\n\nb"
// becomes 'a'#10''#10'b': each control byte closes and reopens the literal, which leaves an empty
// pair between the two.
TEST_P(QuotedTextTest, TheLiteralHoldsExactlyTheText) {
  WriteText(channel_, "'");
  WriteQuotedText(channel_, GetParam().text);
  WriteText(channel_, "'");
  EXPECT_EQ(Written(), GetParam().literal);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Texts, QuotedTextTest, testing::Values(
    LiteralCase{"colon", "09:05:03", "'09:05:03'"},
    LiteralCase{"no_separator", "090503", "'090503'"},
    LiteralCase{"empty", "", "''"},
    LiteralCase{"quote_between", "09'05'03", "'09''05''03'"},
    LiteralCase{"quote_alone", "'", "''''"},
    LiteralCase{"byte_of_128_and_above", "09\xB7" "05", "'09\xB7" "05'"},
    LiteralCase{"delete", "09\x7F" "05", "'09\x7F" "05'"},
    LiteralCase{"tab", "09\t05\t03", "'09'#9'05'#9'03'"},
    LiteralCase{"unit_separator", "09\x1F" "05", "'09'#31'05'"},
    LiteralCase{"control_alone", "\r", "''#13''"},
    LiteralCase{"controls_in_a_row", "a\n\nb", "'a'#10''#10'b'"}),
    RowName());
// clang-format on

}  // namespace
