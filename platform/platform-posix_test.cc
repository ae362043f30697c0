// The POSIX platform layer against the real system: real files in a fresh
// temporary directory.
#include <fcntl.h>
#include <sched.h>
#include <sys/auxv.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>

#include "gtest/gtest.h"
#include "platform/platform.h"
#include "tests/fake/test_paths.h"

namespace {

std::string Contents(const std::string& name) {
  std::string text;
  const int fd = open(name.c_str(), O_RDONLY);
  if (fd < 0) return "(none)";
  char buffer[256];
  ssize_t count;
  while ((count = read(fd, buffer, sizeof buffer)) > 0)
    text.append(buffer, count);
  close(fd);
  return text;
}

void WriteContents(const std::string& name, const std::string& text) {
  const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, text.data(), text.size()),
            static_cast<ssize_t>(text.size()));
  close(fd);
}

class PosixPlatformTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zundate-platform.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
    stamp_ = directory_ + "/ZunDate.inc";
  }
  void TearDown() override {
    std::error_code error;
    std::filesystem::remove_all(directory_, error);
    EXPECT_FALSE(error) << error.message();
  }

  std::string directory_;
  std::string stamp_;
};

TEST_F(PosixPlatformTest, CreatesWritesAndClosesANewFile) {
  platform::FileHandle file{};
  ASSERT_EQ(platform::CreateForOutput(TestPath(stamp_), file), 0);
  EXPECT_EQ(WriteTextToFile(file, "first "), 0);
  EXPECT_EQ(WriteTextToFile(file, "second"), 0);
  EXPECT_EQ(platform::SetFileLength(file, 12), 0);
  EXPECT_EQ(platform::CloseFile(file), 0);
  EXPECT_EQ(Contents(stamp_), "first second");
}

// A reader meanwhile finds the earlier bytes under the new ones, never an
// empty file, until the length is set.
TEST_F(PosixPlatformTest, KeepsTheEarlierBytesUntilTheLengthIsSet) {
  WriteContents(stamp_, "0123456789");
  platform::FileHandle file{};
  ASSERT_EQ(platform::CreateForOutput(TestPath(stamp_), file), 0);
  EXPECT_EQ(Contents(stamp_), "0123456789");
  ASSERT_EQ(WriteTextToFile(file, "abc"), 0);
  EXPECT_EQ(Contents(stamp_), "abc3456789");
  ASSERT_EQ(platform::SetFileLength(file, 3), 0);
  EXPECT_EQ(Contents(stamp_), "abc");
  ASSERT_EQ(platform::SetFileLength(file, 0), 0);
  EXPECT_EQ(platform::CloseFile(file), 0);
  EXPECT_EQ(Contents(stamp_), "");
}

TEST_F(PosixPlatformTest, AHeldLockFailsTheOpenAndLeavesTheFile) {
  WriteContents(stamp_, "held");
  const int holder = open(stamp_.c_str(), O_RDONLY);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  platform::FileHandle file{};
  EXPECT_EQ(platform::CreateForOutput(TestPath(stamp_), file), EWOULDBLOCK);
  close(holder);
  EXPECT_EQ(Contents(stamp_), "held");
  // Once the holder lets go, the file opens.
  ASSERT_EQ(platform::CreateForOutput(TestPath(stamp_), file), 0);
  EXPECT_EQ(platform::CloseFile(file), 0);
}

TEST_F(PosixPlatformTest, AFifoFailsTheOpenAtOnce) {
  ASSERT_EQ(mkfifo(stamp_.c_str(), 0644), 0);
  platform::FileHandle file{};
  // With no reader, a blocking open would wait for one for ever.
  EXPECT_NE(platform::CreateForOutput(TestPath(stamp_), file), 0);
  // With a reader the open succeeds, but a FIFO is no stamp.
  const int reader = open(stamp_.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(platform::CreateForOutput(TestPath(stamp_), file), EINVAL);
  char byte;
  EXPECT_EQ(read(reader, &byte, 1), 0) << "something was written";
  close(reader);
}

struct OpenFailureCase {
  const char* what;
  const char* name;  // under the work directory; "" is the directory itself
  int expected;
};

class OpenFailureTest : public PosixPlatformTest,
                        public testing::WithParamInterface<OpenFailureCase> {};

TEST_P(OpenFailureTest, FailsWithTheSystemsError) {
  const std::string name = directory_ + "/" + GetParam().name;
  platform::FileHandle file{};
  EXPECT_EQ(platform::CreateForOutput(TestPath(name), file),
            GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Names, OpenFailureTest,
    testing::Values(OpenFailureCase{"directory", "", EISDIR},
                    OpenFailureCase{"missing", "gone/ZunDate.inc", ENOENT}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(PosixPlatformTest, ADeviceFailsTheOpen) {
  platform::FileHandle file{};
  EXPECT_EQ(platform::CreateForOutput(TestPath("/dev/null"), file), EINVAL);
}

// The longest name the layer says it takes is the longest the system
// takes: one byte more fails with the layer's own error code.
TEST_F(PosixPlatformTest, TheNameLimitIsTheSystems) {
  std::string name = directory_;
  while (name.size() < platform::kMaxFileNameLength) name += "/.";
  name.resize(platform::kMaxFileNameLength);
  if (name.back() == '/') name.back() = '.';
  platform::FileHandle file{};
  EXPECT_NE(platform::CreateForOutput(TestPath(name), file),
            platform::kNameTooLongError);
  EXPECT_EQ(platform::CreateForOutput(TestPath(name + "."), file),
            platform::kNameTooLongError);
}

// With the standard streams closed, the open returns a low descriptor:
// the file must not take the place of standard error.
TEST_F(PosixPlatformTest, TheFileNeverTakesAStandardStream) {
  int saved[3];
  for (int fd = 0; fd < 3; ++fd) saved[fd] = fcntl(fd, F_DUPFD_CLOEXEC, 10);
  for (int fd = 0; fd < 3; ++fd) close(fd);
  platform::FileHandle file{};
  const int result = platform::CreateForOutput(TestPath(stamp_), file);
  const bool still_closed =
      fcntl(0, F_GETFD) < 0 && fcntl(1, F_GETFD) < 0 && fcntl(2, F_GETFD) < 0;
  for (int fd = 0; fd < 3; ++fd) dup2(saved[fd], fd), close(saved[fd]);
  ASSERT_EQ(result, 0);
  EXPECT_GT(file.value, 2);
  EXPECT_TRUE(still_closed) << "a low descriptor was left open";
  EXPECT_EQ(platform::CloseFile(file), 0);
}

TEST_F(PosixPlatformTest, WritesToStandardError) {
  const std::string name = directory_ + "/stderr";
  const int saved = dup(STDERR_FILENO);
  const int fd = open(name.c_str(), O_WRONLY | O_CREAT, 0644);
  dup2(fd, STDERR_FILENO);
  close(fd);
  platform::WriteStandardError("report\r\n");
  dup2(saved, STDERR_FILENO);
  close(saved);
  EXPECT_EQ(Contents(name), "report\r\n");
}

TEST(PosixPlatform, ReadsTheTestBinarysOwnPath) {
  platform::PathText path{};
  ASSERT_TRUE(platform::ReadExecutablePath(path));
  EXPECT_EQ(std::string(path.view()), ZUNDATE_PLATFORM_TESTS_PATH);
  EXPECT_EQ(std::strlen(path.c_str()), path.length);
}

// The zone is read when loaded: the readings follow TZ as it was then.
TEST(PosixPlatform, ReadsTheClockInTheLoadedZone) {
  const char* const saved = std::getenv("TZ");
  const std::string earlier = saved ? saved : "";
  struct Zone {
    const char* tz;
    time_t hours_ahead;
  };
  for (const Zone zone : {Zone{"UTC0", 0}, Zone{"JST-9", 9}}) {
    setenv("TZ", zone.tz, 1);
    ASSERT_TRUE(platform::LoadTimeSettings());
    const time_t before = time(nullptr) + zone.hours_ahead * 3600;
    const platform::ClockReading reading = platform::ReadLocalClock();
    const time_t after = time(nullptr) + zone.hours_ahead * 3600;
    // The reading is of the zone's moment between the two: either one's
    // fields, where the hour turned meanwhile.
    tm first{};
    tm last{};
    gmtime_r(&before, &first);
    gmtime_r(&after, &last);
    const auto matches = [&reading](const tm& t) {
      return reading.year == t.tm_year + 1900 &&
             reading.month == t.tm_mon + 1 && reading.day == t.tm_mday &&
             reading.hour == t.tm_hour;
    };
    EXPECT_TRUE(matches(first) || matches(last)) << zone.tz;
    EXPECT_LT(reading.millisecond, 1000);
  }
  if (saved) {
    setenv("TZ", earlier.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

TEST(PosixPlatform, TheCLocaleSeparatesTheTimeWithAColon) {
  setenv("LC_ALL", "C", 1);
  ASSERT_TRUE(platform::LoadTimeSettings());
  const auto separator = platform::LocaleTimeSeparator();
  unsetenv("LC_ALL");
  ASSERT_TRUE(separator.has_value());
  EXPECT_EQ(*separator, ":");
}

TEST(PosixPlatform, NamesTheModuleByTheTestBinarysFileName) {
  platform::PathText name{};
  platform::ReadModuleName(name);
  const std::string path = ZUNDATE_PLATFORM_TESTS_PATH;
  EXPECT_EQ(std::string(name.view()), path.substr(path.rfind('/') + 1));
}

// Runs `body` in a child process and returns its exit status, or -1 when
// it did not exit by itself.
int InChild(int (*body)()) {
  const pid_t child = fork();
  if (child == 0) _exit(body());
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Under a file size limit a write fails, as on a full disk; the signal
// that would end the process is not delivered.
TEST_F(PosixPlatformTest, AWritePastTheSizeLimitFailsAndTheRunGoesOn) {
  static std::string stamp;
  stamp = stamp_;
  EXPECT_EQ(InChild([] {
              const rlimit none{0, 0};
              if (setrlimit(RLIMIT_FSIZE, &none) != 0) return 100;
              platform::FileHandle file{};
              if (platform::CreateForOutput(TestPath(stamp), file) != 0)
                return 101;
              return WriteTextToFile(file, "stamp");
            }),
            EFBIG);
}

// Without /proc (a tmpfs over it, in a mount namespace of the child's
// own) the path is the one the program was started by. The tmpfs sits on
// the proc mount, made private first, so it reaches no other namespace;
// "/" may be no mount at all in a chroot.
TEST(PosixPlatform, WithoutProcThePathTheProgramWasStartedBy) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root for a mount namespace";
  EXPECT_EQ(
      InChild([] {
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/proc", nullptr, MS_PRIVATE, nullptr) != 0 ||
            mount("none", "/proc", "tmpfs", 0, nullptr) != 0) {
          return 100;
        }
        platform::PathText path{};
        if (!platform::ReadExecutablePath(path)) return 101;
        const auto started_by =
            // NOLINTNEXTLINE(performance-no-int-to-ptr): as the kernel gives it
            reinterpret_cast<const char*>(getauxval(AT_EXECFN));
        return path.view() == started_by ? 0 : 102;
      }),
      0);
}

}  // namespace
