// The thin layer over the operating system. One implementation per
// platform (platform-posix.cc, platform-win32.cc) is chosen by the build;
// the unit tests link a fake one instead (platform-fake.cc).
#ifndef ZUNDATE_PLATFORM_PLATFORM_H_
#define ZUNDATE_PLATFORM_PLATFORM_H_

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

/// Room for any executable path, stamp path or module name handled here.
constexpr size_t kPathRoom = 4096 + 16;

struct PathText {
  char bytes[kPathRoom];
  size_t length;
  std::string_view view() const { return {bytes, length}; }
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

/// Bytes that end a directory in a path of this platform.
extern const std::string_view kPathDelimiters;
/// The byte after which a module path gives the module's file name.
extern const char kModuleNameDelimiter;
/// Longest file name this platform's file functions accept.
extern const size_t kMaxFileNameLength;
/// The error code of a file name longer than kMaxFileNameLength.
extern const int kNameTooLongError;

/// Makes the process a console program, so that a failure report reaches
/// standard error.
void StartConsole();

/// The time separator the user's locale sets, at most one byte, or nothing
/// when the locale cannot be asked or its setting does not fit one byte.
/// The text stays valid for the life of the process.
std::optional<std::string_view> LocaleTimeSeparator();

/// The lead bytes of the system's code page; empty where there is none.
LeadByteSet LocaleLeadBytes();

/// Fills `path` with the running executable's full path. Returns false
/// when the system reported only part of it; an unreadable path is empty.
bool ReadExecutablePath(PathText& path);

/// Reads the local clock once.
ClockReading ReadLocalClock();

/// Creates `name` or empties it, for writing, with no other writer.
/// Returns 0 or the system's error code.
int CreateForOutput(const char* name, FileHandle& file);

/// Writes all of `bytes` to `file`. Returns 0 or the system's error code.
int WriteToFile(FileHandle file, const unsigned char* bytes, size_t count);

/// Closes `file`. Returns 0 or the system's error code.
int CloseFile(FileHandle file);

/// Writes `text` to standard error, in the console's code page.
void WriteStandardError(std::string_view text);

/// `address` as an offset from the load address of this program's module.
uintptr_t ModuleOffset(uintptr_t address);

}  // namespace platform

#endif  // ZUNDATE_PLATFORM_PLATFORM_H_
