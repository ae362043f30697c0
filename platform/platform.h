// The thin layer over the operating system. One implementation per
// platform (platform-posix.cc, platform-win32.cc) is chosen by the build;
// the unit tests link a fake one instead (tests/fake/platform-fake.cc). The
// facts of each platform that the run reads (platform_facts-posix.cc,
// platform_facts-win32.cc) are linked by both.
#ifndef ZUNDATE_PLATFORM_PLATFORM_H_
#define ZUNDATE_PLATFORM_PLATFORM_H_

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

/// Room for any executable path, stamp path or module name handled here:
/// the longest path Linux reports, with room to spare.
constexpr size_t kPathRoom = 4096 + 16;

/// A path as the system's file functions take it: `length` bytes, then a
/// NUL. Whatever fills one keeps that NUL in place.
struct PathText {
  char bytes[kPathRoom];
  size_t length;
  std::string_view view() const { return {bytes, length}; }
  const char* c_str() const { return bytes; }
};

/// Bytes that begin a double-byte character in the system's code page.
using LeadByteSet = std::bitset<256>;

/// One reading of the local clock. A year of 0 means the system could not
/// express the moment as a local date.
struct ClockReading {
  int year;
  int month;
  int day;
  int hour;
  int minute;
  int second;
  int millisecond;
};

/// An open file of the operating system.
struct FileHandle {
  intptr_t value;
};

// The facts of this platform.

/// Bytes that end a directory in a path of this platform.
extern const std::string_view kPathDelimiters;
/// Longest file name this platform's file functions accept, as
/// FileNameLength counts it.
extern const size_t kMaxFileNameLength;
/// The system's error code for a file name longer than
/// kMaxFileNameLength, which the channel records where it refuses one.
extern const int kNameTooLongError;
/// Whether opening a file for output empties it (Windows), or keeps its
/// bytes until SetFileLength (POSIX).
extern const bool kOpenForOutputEmpties;

// The services.

/// Loads the local time zone and the locale's time category, before the
/// run opens any file, so that a later shortage of descriptors cannot
/// change them. False when memory, not a missing setting, kept either
/// from loading: the clock or the separator would then silently be the
/// system's defaults.
bool LoadTimeSettings();

/// The time separator the user's locale sets, at most one byte, or nothing
/// when the locale cannot be asked or its setting does not fit one byte.
/// The text stays valid for the life of the process.
std::optional<std::string_view> LocaleTimeSeparator();

/// The lead bytes of the code page that executable paths are in; empty
/// where it has none.
LeadByteSet LocaleLeadBytes();

/// Fills `path` with the running executable's full path. Returns false
/// when the system cannot tell it at all, reported it only in part or not
/// as it really is, or names no directory the executable is in: `path`
/// then holds what it did report, if anything.
bool ReadExecutablePath(PathText& path);

/// Fills `name` with the file name of the running executable, for the
/// failure report: as near as the system can show it, also where
/// ReadExecutablePath refuses the path.
void ReadModuleName(PathText& name);

/// The length of `name` as this platform's file functions count it.
size_t FileNameLength(const PathText& name);

/// The local time now, in the zone LoadTimeSettings loaded.
ClockReading ReadLocalClock();

/// Opens the regular file `name` for writing, creating it if need be,
/// with no other writer, and never waits: where another run holds it,
/// the open fails. See kOpenForOutputEmpties for what becomes of an
/// existing file's bytes. Returns 0 or the system's error code.
int CreateForOutput(const PathText& name, FileHandle& file);

/// Writes all of `bytes` to `file` at its current position. Returns 0 or
/// the system's error code.
int WriteToFile(FileHandle file, const unsigned char* bytes, size_t count);

/// Makes `file` end after its first `length` bytes. Returns 0 or the
/// system's error code.
int SetFileLength(FileHandle file, size_t length);

int CloseFile(FileHandle file);

/// Writes `text` to standard error, in the console's code page.
void WriteStandardError(std::string_view text);

/// `address` as an offset from the load address of this program's module.
uintptr_t ModuleOffset(uintptr_t address);

}  // namespace platform

#endif  // ZUNDATE_PLATFORM_PLATFORM_H_
