/*
 * Tables of paths check where the directory part of an executable's path ends and which stamp path
 * is built from it. DirectoryLength gives a count of bytes, so the tests compare the prefix it
 * selects, with "/" and no lead bytes or with "\" and ":" and a double-byte set. MakeStampPath is
 * checked for its text, its closing NUL and the longest result that fits.
 */
#include "stamp/stamp_path.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Code page 932: lead bytes 81-9F and E0-FC. The second byte of a
// character can be 5C, the byte of "\".
platform::LeadByteSet Cp932LeadBytes() {
  platform::LeadByteSet set;
  for (int b = 0x81; b <= 0x9F; ++b) set.set(b);
  for (int b = 0xE0; b <= 0xFC; ++b) set.set(b);
  return set;
}

struct DirectoryCase {
  std::string_view path;
  std::string_view directory;
};

TEST(DirectoryLengthTest, PosixPaths) {
  const DirectoryCase cases[] = {
      {"/opt/project/tools/zundate", "/opt/project/tools/"},
      {"/zundate", "/"},
      {"zundate", ""},
      {"", ""},
      {"tools/", "tools/"},
      {"/a:b\\c/zundate", "/a:b\\c/"},  // only "/" ends a directory
  };
  for (const DirectoryCase& c : cases) {
    EXPECT_EQ(c.path.substr(0, DirectoryLength(c.path, "/", {})), c.directory)
        << c.path;
  }
}

// In "C:\", 95, "\.exe" the lead byte takes the next "\" with it. The "\" at index 2 is then the
// last delimiter, so the length is 3.
TEST(DirectoryLengthTest, WindowsPathsInADoubleByteCodePage) {
  // "\x95\x5C" is one character whose second byte is "\".
  const DirectoryCase cases[] = {
      {"C:\\tools\\zundate.exe", "C:\\tools\\"},
      {"C:zundate.exe", "C:"},
      {"zundate.exe", ""},
      {"", ""},
      {"C:\\\x95\\\\zundate.exe", "C:\\\x95\\\\"},
      {"C:\\\x95\\.exe", "C:\\"},
      {"C:\\a\x95\\b\x95\\\\zundate.exe", "C:\\a\x95\\b\x95\\\\"},
      {"\x95\\zundate.exe", ""},
      // Two lead bytes before the "\": a whole character, then a delimiter.
      {"C:\\\x81\x95\\zundate.exe", "C:\\\x81\x95\\"},
      // Three: the "\" is a second byte again.
      {"C:\\\x81\x81\x95\\zundate.exe", "C:\\"},
      {"C:\\\x95:zundate.exe", "C:\\"},
  };
  for (const DirectoryCase& c : cases) {
    EXPECT_EQ(
        c.path.substr(0, DirectoryLength(c.path, "\\:", Cp932LeadBytes())),
        c.directory)
        << c.path;
  }
}

TEST(DirectoryLengthTest, WithoutLeadBytesEveryDelimiterCounts) {
  const std::string_view path = "C:\\\x95\\zundate.exe";
  // The last "\" is at index 4, so the length is 5; with the 932 lead bytes it would be 3.
  EXPECT_EQ(DirectoryLength(path, "\\:", {}), 5u);
}

struct StampPathCase {
  std::string_view executable_path;
  std::string_view stamp_path;
};

TEST(MakeStampPathTest, StampBesideTheExecutable) {
  const StampPathCase cases[] = {
      {"/opt/tools/zundate", "/opt/tools/ZunDate.inc"},
      {"zundate", "ZunDate.inc"},
      {"", "ZunDate.inc"},
  };
  for (const StampPathCase& c : cases) {
    platform::PathText path;
    ASSERT_TRUE(MakeStampPath(c.executable_path, "/", {}, path))
        << c.executable_path;
    EXPECT_EQ(path.view(), c.stamp_path);
    EXPECT_EQ(path.c_str()[path.length], '\0');
  }
}

TEST(MakeStampPathTest, PathThatDoesNotFitIsNoneNeverCut) {
  const size_t room = sizeof platform::PathText::bytes;
  // All delimiters, so the whole string is directory. With the 11 bytes of the stamp's name it
  // comes to room - 1, which leaves the last byte for the NUL; one more "/" takes that byte.
  const std::string longest(room - kStampFileName.size() - 1, '/');
  platform::PathText path;
  ASSERT_TRUE(MakeStampPath(longest + "zundate", "/", {}, path));
  EXPECT_EQ(path.length, room - 1);
  EXPECT_FALSE(MakeStampPath(longest + "/zundate", "/", {}, path));
}

}  // namespace
