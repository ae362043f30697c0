/*
 * Exercises the output channel against a fake platform: a test sets up the fake's files and
 * failures, drives the channel through assign, open, write and close or discard, then compares the
 * file's content, the recorded writes and the channel's own state. Text gathers in the channel's
 * buffer and reaches the file when the buffer fills or at the close. The expected results also
 * hold the channel to a rule for failures: once the file is open, a failed write or a discard
 * leaves it empty, while an open that fails leaves it untouched.
 */
#include "stamp/output_channel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fake/fake_platform.h"
#include "tests/fake/named_rows.h"
#include "tests/fake/system_facts.h"
#include "tests/fake/test_paths.h"

namespace {

class OutputChannelTest : public testing::Test {
 protected:
  void SetUp() override { AssignChannel(channel_, &name_); }
  // Looking a file up by name also creates its entry, so tests that expect `files` to be empty
  // must not call this first.
  FakeFile& File() { return Fake().files[std::string(name_.view())]; }

  // Declared before the channel, which is handed its address, so that the name is destroyed after
  // it.
  const platform::PathText name_ = TestPath(FakeStampPath());
  OutputChannel channel_{};
};

// Assigned again after a run whose write failed, the channel keeps nothing
// of it, and the assignment itself makes no call.
TEST_F(OutputChannelTest, AssignedAgainItStartsClean) {
  Fake().write_failure = system_facts::kDiskFullError;
  OpenForOutput(channel_);
  WriteText(channel_, "lost");
  CloseChannel(channel_);
  ASSERT_EQ(channel_.failure, system_facts::kDiskFullError);
  Fake().write_failure = 0;
  File().content = "an earlier text";
  // Forgets the first run's calls, so that the next check sees only what the assignment does.
  Fake().calls.clear();
  AssignChannel(channel_, &name_);
  EXPECT_TRUE(Fake().calls.empty());
  EXPECT_EQ(File().content, "an earlier text");
  EXPECT_FALSE(channel_.open);
  EXPECT_EQ(channel_.failure, 0);
  OpenForOutput(channel_);
  WriteText(channel_, "const");
  CloseChannel(channel_);
  EXPECT_EQ(File().content, "const");
  EXPECT_EQ(channel_.failure, 0);
}

TEST_F(OutputChannelTest, NewTextReplacesALongerOneWhole) {
  File().content = "an earlier, longer text";
  OpenForOutput(channel_);
  EXPECT_TRUE(channel_.open);
  // Windows empties the file now; POSIX keeps it whole until the close.
  EXPECT_EQ(File().content,
            platform::kOpenForOutputEmpties ? "" : "an earlier, longer text");
  WriteText(channel_, "const");
  CloseChannel(channel_);
  EXPECT_EQ(File().content, "const");
  EXPECT_FALSE(File().open);
  EXPECT_EQ(channel_.failure, 0);
}

TEST_F(OutputChannelTest, CloseWithNothingWrittenLeavesItEmpty) {
  File().content = "an earlier text";
  OpenForOutput(channel_);
  // No write is issued here, so the close itself has to remove the earlier text where the open
  // kept it.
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
}

struct BufferCase {
  const char* name;
  size_t length;
  // The expected size of each write, in order.
  std::vector<size_t> writes;
};
void PrintTo(const BufferCase& c, std::ostream* os) { *os << c.name; }

class OutputChannelBufferTest : public OutputChannelTest,
                                public testing::WithParamInterface<BufferCase> {
};

TEST_P(OutputChannelBufferTest, WritesEachFullBufferAtOnce) {
  std::string text;
  // The alphabet does not divide the buffer size: byte 128 is 'y' (128 % 26 = 24), so a buffer
  // repeated or written out of order would show in the content.
  for (size_t i = 0; i < GetParam().length; ++i) text += char('a' + i % 26);
  // Longer than the longest case, 300, so any tail left uncut would show.
  File().content = std::string(400, '-');
  OpenForOutput(channel_);
  WriteText(channel_, text);
  CloseChannel(channel_);
  std::vector<size_t> writes;
  for (const std::string& w : Fake().writes) writes.push_back(w.size());
  EXPECT_EQ(writes, GetParam().writes);
  EXPECT_EQ(File().content, text);
}

// A text of exactly 128 bytes must give one write, with no empty second one at the close; 300
// splits into 128 + 128 + 44.
INSTANTIATE_TEST_SUITE_P(
    Lengths, OutputChannelBufferTest,
    testing::Values(BufferCase{"one_short_of_the_buffer", 127, {127}},
                    BufferCase{"the_buffer", 128, {128}},
                    BufferCase{"one_over", 129, {128, 1}},
                    BufferCase{"two_buffers_and_more", 300, {128, 128, 44}}),
    RowName());

TEST_F(OutputChannelTest, FailedOpenRecordsAndLeavesTheFile) {
  File() = {"earlier stamp", true, false};
  OpenForOutput(channel_);
  EXPECT_FALSE(channel_.open);
  EXPECT_EQ(channel_.failure, system_facts::kAccessDeniedError);
  WriteText(channel_, "const");
  // The write on the closed channel is the newest failure.
  EXPECT_NE(channel_.failure, 0);
  EXPECT_NE(channel_.failure, system_facts::kAccessDeniedError);
  // Neither call may touch the file when the open failed: its earlier content has to survive both.
  CloseChannel(channel_);
  DiscardChannel(channel_);
  EXPECT_TRUE(Fake().writes.empty());
  EXPECT_EQ(File().content, "earlier stamp");
}

TEST_F(OutputChannelTest, NoNameFailsTheOpen) {
  AssignChannel(channel_, nullptr);
  OpenForOutput(channel_);
  EXPECT_FALSE(channel_.open);
  EXPECT_EQ(channel_.failure, platform::kNameTooLongError);
  EXPECT_TRUE(Fake().calls.empty());
}

TEST_F(OutputChannelTest, NameTooLongFailsTheOpenNeverShortened) {
  // One byte over this platform's limit, in a directory that exists.
  const std::string directory = FakeToolsDirectory();
  // The x's fill the path to the limit plus one: with a directory of 10 bytes and a limit of 100,
  // 91 of them make 101.
  const std::string too_long =
      directory +
      std::string(platform::kMaxFileNameLength + 1 - directory.size(), 'x');
  const platform::PathText name = TestPath(too_long);
  AssignChannel(channel_, &name);
  OpenForOutput(channel_);
  EXPECT_FALSE(channel_.open);
  EXPECT_EQ(channel_.failure, platform::kNameTooLongError);
  // An entry here would mean that the open had created a file under a cut name.
  EXPECT_TRUE(Fake().files.empty());

  // One x fewer is exactly the limit, which must still open; assigning again also clears the
  // failure left by the long name.
  const platform::PathText longest =
      TestPath(too_long.substr(0, too_long.size() - 1));
  AssignChannel(channel_, &longest);
  OpenForOutput(channel_);
  EXPECT_TRUE(channel_.open);
  EXPECT_EQ(channel_.failure, 0);
}

TEST_F(OutputChannelTest, FailedWriteAtCloseLeavesTheFileEmpty) {
  File().content = "an earlier, longer text";
  OpenForOutput(channel_);
  WriteText(channel_, "const");
  Fake().write_failure = system_facts::kDiskFullError;
  CloseChannel(channel_);
  EXPECT_EQ(channel_.failure, system_facts::kDiskFullError);
  EXPECT_EQ(channel_.count, 0u);
  EXPECT_FALSE(channel_.open);
  EXPECT_FALSE(File().open);
  EXPECT_EQ(File().content, "");
}

// A disk that fills in the middle of the write: no part of it stays,
// also where the open emptied the file.
TEST_F(OutputChannelTest, AWriteThatFailsPartWayLeavesNothing) {
  File().content = "an earlier text";
  OpenForOutput(channel_);
  WriteText(channel_, "const");
  Fake().write_failure = system_facts::kDiskFullError;
  // Half of the text lands before the error, so the close must cut the file as well as report the
  // failure.
  Fake().failed_write_writes_half = true;
  CloseChannel(channel_);
  EXPECT_EQ(File().content, "");
  EXPECT_FALSE(File().open);
}

TEST_F(OutputChannelTest, AnyFailedWriteLeavesTheFileEmpty) {
  File().content = std::string(400, '-');
  OpenForOutput(channel_);
  Fake().write_failure = system_facts::kDiskFullError;
  // A full buffer is written at once, so this write fails before the close.
  WriteText(channel_, std::string(kChannelBufferSize, 'a'));
  // The write at the close now succeeds, yet the file must end empty: an earlier failure still
  // counts, or the file would hold a text without its beginning.
  Fake().write_failure = 0;
  WriteText(channel_, "the rest");
  CloseChannel(channel_);
  EXPECT_EQ(Fake().writes.size(), 2u);
  EXPECT_EQ(File().content, "");
}

TEST_F(OutputChannelTest, DiscardDropsTheTextAndEmptiesTheFile) {
  File().content = "an earlier text";
  OpenForOutput(channel_);
  WriteText(channel_, "const");
  DiscardChannel(channel_);
  EXPECT_TRUE(Fake().writes.empty());
  EXPECT_EQ(File().content, "");
  EXPECT_FALSE(File().open);
  EXPECT_FALSE(channel_.open);
  // Discarding is not a failure in itself.
  EXPECT_EQ(channel_.failure, 0);
}

TEST_F(OutputChannelTest, CloseOfAClosedChannelOnlyRecords) {
  // The channel has a name from SetUp but was never opened; the close must record that and create
  // no file.
  CloseChannel(channel_);
  EXPECT_NE(channel_.failure, 0);
  EXPECT_TRUE(Fake().files.empty());
}

}  // namespace
