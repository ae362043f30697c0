// The Win32 platform layer against the real system, under wine: real
// files in a fresh temporary directory. tests/wine/platform-tests.sh runs
// these under the code pages they need and says, in ZUNDATE_EXPECT_*,
// what the system was set up as.
#include "platform/platform-win32.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/platform.h"
#include "tests/fake/test_paths.h"

namespace {

std::string Expected(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

std::string Contents(const std::string& name) {
  const HANDLE file = CreateFileA(
      name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "(none)";
  std::string text;
  char buffer[256];
  DWORD count = 0;
  while (ReadFile(file, buffer, sizeof buffer, &count, nullptr) && count > 0) {
    text.append(buffer, count);
  }
  CloseHandle(file);
  return text;
}

class Win32FileTest : public testing::Test {
 protected:
  void SetUp() override {
    char temp[MAX_PATH];
    ASSERT_GT(GetTempPathA(sizeof temp, temp), 0u);
    char name[MAX_PATH];
    ASSERT_NE(GetTempFileNameA(temp, "zun", 0, name), 0u);
    DeleteFileA(name);
    ASSERT_TRUE(CreateDirectoryA(name, nullptr));
    directory_ = name;
    stamp_ = directory_ + "\\ZunDate.inc";
  }
  void TearDown() override {
    DeleteFileA(stamp_.c_str());
    EXPECT_TRUE(RemoveDirectoryA(directory_.c_str()));
  }

  std::string directory_;
  std::string stamp_;
};

TEST_F(Win32FileTest, EmptiesWritesAndTrimsTheFile) {
  {
    platform::FileHandle file{};
    ASSERT_EQ(platform::CreateForOutput(TestPath(stamp_), file), 0);
    ASSERT_EQ(WriteTextToFile(file, "an earlier, longer stamp"), 0);
    ASSERT_EQ(platform::SetFileLength(file, 24), 0);
    ASSERT_EQ(platform::CloseFile(file), 0);
  }
  platform::FileHandle file{};
  ASSERT_EQ(platform::CreateForOutput(TestPath(stamp_), file), 0);
  EXPECT_EQ(Contents(stamp_), "");  // emptied at the open
  ASSERT_EQ(WriteTextToFile(file, "new stamp"), 0);
  ASSERT_EQ(platform::SetFileLength(file, 3), 0);
  ASSERT_EQ(platform::CloseFile(file), 0);
  EXPECT_EQ(Contents(stamp_), "new");
}

// One writer at a time, and a compiler may still read the stamp.
TEST_F(Win32FileTest, AnOpenStampSharesReadingOnly) {
  platform::FileHandle file{};
  ASSERT_EQ(platform::CreateForOutput(TestPath(stamp_), file), 0);
  ASSERT_EQ(WriteTextToFile(file, "stamp"), 0);
  platform::FileHandle second{};
  EXPECT_EQ(platform::CreateForOutput(TestPath(stamp_), second),
            ERROR_SHARING_VIOLATION);
  EXPECT_EQ(Contents(stamp_), "stamp");
  ASSERT_EQ(platform::CloseFile(file), 0);
}

TEST_F(Win32FileTest, AMissingDirectoryFailsTheOpen) {
  platform::FileHandle file{};
  EXPECT_EQ(platform::CreateForOutput(
                TestPath(directory_ + "\\gone\\ZunDate.inc"), file),
            ERROR_PATH_NOT_FOUND);
}

// Standard error redirected to a file for the length of one call.
std::string CaptureStandardError(const std::string& directory,
                                 void (*write)()) {
  const std::string name = directory + "\\stderr";
  const HANDLE file =
      CreateFileA(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "(no file)";
  const HANDLE saved = GetStdHandle(STD_ERROR_HANDLE);
  SetStdHandle(STD_ERROR_HANDLE, file);
  write();
  SetStdHandle(STD_ERROR_HANDLE, saved);
  CloseHandle(file);
  const std::string text = Contents(name);
  DeleteFileA(name.c_str());
  return text;
}

// A console shows the OEM code page: "é" is E9 in code page 1252 and 82
// in 850.
TEST_F(Win32FileTest, StandardErrorIsInTheOemCodePage) {
  ASSERT_EQ(GetACP(), 1252u);
  ASSERT_EQ(GetOEMCP(), 850u);
  EXPECT_EQ(
      CaptureStandardError(
          directory_, [] { platform::WriteStandardError("caf\xE9.\r\n"); }),
      "caf\x82.\r\n");
}

// ZUNDATE_EXPECT_MODULE is the file name of the running copy, as the
// ANSI code page shows it: also where its path as a whole was refused.
TEST(Win32ModuleName, TheRunningModulesFileName) {
  const std::string expected = Expected("ZUNDATE_EXPECT_MODULE");
  ASSERT_FALSE(expected.empty()) << "run by platform-tests.sh";
  platform::PathText name{};
  platform::ReadModuleName(name);
  EXPECT_EQ(std::string(name.view()), expected);
  EXPECT_EQ(std::strlen(name.c_str()), name.length);
}

struct NameLengthCase {
  std::string name;
  size_t characters;
};

// Windows counts a name's characters, a double-byte character as one:
// under code page 932, "あ" is the two bytes 82 A0 and "表" is 95 5C.
TEST(Win32FileNameLength, CountsTheCharactersOfTheAnsiCodePage) {
  ASSERT_EQ(GetACP(), 932u);
  const std::string d259(259, 'd');
  const NameLengthCase cases[] = {
      {"", 0},
      {d259, 259},
      {d259.substr(1) + "\x82\xA0", 259},                  // 260 bytes
      {d259.substr(3) + "\x82\xA0\x82\xA0\x82\xA0", 259},  // 262 bytes
      {d259 + "\x95\x5C", 260},
  };
  for (const NameLengthCase& c : cases) {
    platform::PathText name = TestPath(c.name);
    EXPECT_EQ(platform::FileNameLength(name), c.characters)
        << c.name.size() << " bytes";
  }
}

// Windows refuses WC_NO_BEST_FIT_CHARS and the used-default question for
// UTF-8 as the ANSI code page ("Use Unicode UTF-8"), which wine takes
// anyway: the rule is checked here, not by wine's answer.
TEST(Win32AnsiConversion, NoLookAlikesWhereTheCodePageHasThem) {
  struct Row {
    unsigned code_page;
    unsigned long flags;
    bool reports_default;
  };
  const Row table[] = {
      {1252, WC_NO_BEST_FIT_CHARS, true}, {932, WC_NO_BEST_FIT_CHARS, true},
      {936, WC_NO_BEST_FIT_CHARS, true},  {949, WC_NO_BEST_FIT_CHARS, true},
      {950, WC_NO_BEST_FIT_CHARS, true},  {CP_UTF8, 0, false},
  };
  for (const Row& row : table) {
    const platform::win32::AnsiConversion conversion =
        platform::win32::AnsiConversionFor(row.code_page);
    EXPECT_EQ(conversion.flags, row.flags) << row.code_page;
    EXPECT_EQ(conversion.reports_default, row.reports_default) << row.code_page;
  }
}

struct CodePageLeadBytes {
  UINT code_page;
  std::vector<std::pair<int, int>> ranges;
};

// The lead bytes are those of the code page the module path is in, GetACP,
// whatever the user's locale says.
TEST(Win32LeadBytes, ThoseOfTheAnsiCodePage) {
  const std::string expected_code_page = Expected("ZUNDATE_EXPECT_ACP");
  ASSERT_FALSE(expected_code_page.empty()) << "run by platform-tests.sh";
  ASSERT_EQ(GetACP(), std::stoul(expected_code_page));
  const std::vector<CodePageLeadBytes> table = {
      {932, {{0x81, 0x9F}, {0xE0, 0xFC}}},
      {936, {{0x81, 0xFE}}},
      {949, {{0x81, 0xFE}}},
      {950, {{0x81, 0xFE}}},
      {1252, {}},
  };
  const CodePageLeadBytes* row = nullptr;
  for (const CodePageLeadBytes& entry : table) {
    if (entry.code_page == GetACP()) row = &entry;
  }
  ASSERT_NE(row, nullptr) << "no row for code page " << GetACP();
  platform::LeadByteSet expected;
  for (const auto& [first, last] : row->ranges) {
    for (int b = first; b <= last; ++b) expected[b] = true;
  }
  EXPECT_EQ(platform::LocaleLeadBytes(), expected);
}

// ZUNDATE_EXPECT_PATH is the test binary's own path as Windows shows it,
// or "refused" where the system cannot give that path whole and true.
TEST(Win32ExecutablePath, TheBinarysOwnPathOrNone) {
  const std::string expected = Expected("ZUNDATE_EXPECT_PATH");
  ASSERT_FALSE(expected.empty()) << "run by platform-tests.sh";
  platform::PathText path{};
  const bool whole = platform::ReadExecutablePath(path);
  if (expected == "refused") {
    EXPECT_FALSE(whole) << "took " << path.c_str();
  } else {
    EXPECT_TRUE(whole);
    EXPECT_EQ(std::string(path.view()), expected);
    EXPECT_EQ(std::strlen(path.c_str()), path.length);
  }
}

}  // namespace
