#include "stamp/output_channel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake_platform.h"

namespace {

constexpr char kName[] = "/opt/project/tools/ZunDate.inc";

class OutputChannelTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetFake();
    AssignChannel(channel_, kName);
  }
  static const FakeFile& File() { return Fake().files[kName]; }

  OutputChannel channel_{};
};

TEST_F(OutputChannelTest, AssignTouchesNothing) {
  EXPECT_TRUE(Fake().files.empty());
  EXPECT_FALSE(channel_.open);
  EXPECT_EQ(channel_.failure, 0);
}

TEST_F(OutputChannelTest, OpenEmptiesAnExistingFile) {
  Fake().files[kName].content = "an earlier, longer stamp";
  OpenForOutput(channel_);
  EXPECT_TRUE(channel_.open);
  EXPECT_EQ(File().content, "");
  CloseChannel(channel_);
  EXPECT_EQ(File().content, "");
  EXPECT_TRUE(Fake().writes.empty());
  EXPECT_EQ(channel_.failure, 0);
}

TEST_F(OutputChannelTest, HoldsTextAndLineEndsUntilClose) {
  OpenForOutput(channel_);
  WriteText(channel_, "const");
  WriteLineEnd(channel_);
  WriteText(channel_, "x");
  EXPECT_TRUE(Fake().writes.empty());
  CloseChannel(channel_);
  ASSERT_EQ(Fake().writes.size(), 1u);
  EXPECT_EQ(File().content, "const\r\nx");
  EXPECT_FALSE(File().open);
}

TEST_F(OutputChannelTest, WritesEachFullBufferAtOnce) {
  struct Case {
    size_t length;
    std::vector<size_t> writes;
  };
  const Case cases[] = {
      {127, {127}}, {128, {128}}, {129, {128, 1}}, {300, {128, 128, 44}}};
  for (const Case& c : cases) {
    SetUp();
    std::string text;
    for (size_t i = 0; i < c.length; ++i) text += char('a' + i % 26);
    OpenForOutput(channel_);
    WriteText(channel_, text);
    CloseChannel(channel_);
    std::vector<size_t> writes;
    for (const std::string& w : Fake().writes) writes.push_back(w.size());
    EXPECT_EQ(writes, c.writes) << c.length;
    EXPECT_EQ(File().content, text);
  }
}

TEST_F(OutputChannelTest, FailedOpenRecordsAndLeavesTheFile) {
  Fake().files[kName] = {"earlier stamp", true, false};
  OpenForOutput(channel_);
  EXPECT_FALSE(channel_.open);
  EXPECT_EQ(channel_.failure, kFakeAccessDenied);
  WriteText(channel_, "const");
  EXPECT_EQ(channel_.failure, kChannelNotOpen);  // the newest failure
  CloseChannel(channel_);
  EXPECT_TRUE(Fake().writes.empty());
  EXPECT_EQ(File().content, "earlier stamp");
}

TEST_F(OutputChannelTest, NameTooLongFailsTheOpenNeverShortened) {
  const std::string name =
      "/opt/project/tools/" + std::string(241, 'x');  // 260 bytes
  AssignChannel(channel_, name.c_str());
  OpenForOutput(channel_);
  EXPECT_FALSE(channel_.open);
  EXPECT_EQ(channel_.failure, platform::kNameTooLongError);
  EXPECT_TRUE(Fake().files.empty());

  const std::string fits = name.substr(0, 259);
  AssignChannel(channel_, fits.c_str());
  OpenForOutput(channel_);
  EXPECT_TRUE(channel_.open);
}

TEST_F(OutputChannelTest, FailedWriteAtCloseDropsTheBytesAndCloses) {
  OpenForOutput(channel_);
  WriteText(channel_, "const");
  Fake().write_failure = kFakeDiskFull;
  CloseChannel(channel_);
  EXPECT_EQ(channel_.failure, kFakeDiskFull);
  EXPECT_EQ(channel_.count, 0u);
  EXPECT_FALSE(channel_.open);
  EXPECT_FALSE(File().open);
  EXPECT_EQ(File().content, "");
}

TEST_F(OutputChannelTest, CloseOfAClosedChannelOnlyRecords) {
  CloseChannel(channel_);
  EXPECT_EQ(channel_.failure, kChannelNotOpen);
  EXPECT_TRUE(Fake().files.empty());
}

}  // namespace
