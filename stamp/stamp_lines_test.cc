#include "stamp/stamp_lines.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/fake_platform.h"

namespace {

constexpr char kName[] = "/opt/project/tools/ZunDate.inc";

class StampLinesTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetFake();
    AssignChannel(channel_, kName);
    OpenForOutput(channel_);
  }
  std::string Written() {
    CloseChannel(channel_);
    return Fake().files[kName].content;
  }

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

struct LiteralCase {
  std::string_view text;
  std::string_view literal;
};

TEST_F(StampLinesTest, PascalStringLiterals) {
  const LiteralCase cases[] = {
      {"09:05:03", "'09:05:03'"},
      {"090503", "'090503'"},
      {"", "''"},
      {"09'05'03", "'09''05''03'"},
      {"'", "''''"},
      {"09\xB7"
       "05",
       "'09\xB7"
       "05'"},  // bytes of 128 and above stay
      {"09\x7F"
       "05",
       "'09\x7F"
       "05'"},
      {"09\t05\t03", "'09'#9'05'#9'03'"},
      {"09\x1F"
       "05",
       "'09'#31'05'"},
      {"\r", "''#13"},
      {"a\n\nb", "'a'#10#10'b'"},
  };
  for (const LiteralCase& c : cases) {
    SetUp();
    WritePascalString(channel_, c.text);
    EXPECT_EQ(Written(), c.literal);
  }
}

}  // namespace
