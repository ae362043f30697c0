// The platform layer over POSIX and Linux.
#include <fcntl.h>
#include <langinfo.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <clocale>
#include <ctime>

#include "platform/platform.h"
#include "platform/time_format.h"

// The ELF header of this executable: where it was loaded.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the linker's own name
extern "C" const char __ehdr_start[] __attribute__((visibility("hidden")));

namespace platform {

extern const std::string_view kPathDelimiters = "/";
extern const char kModuleNameDelimiter = '/';
extern const size_t kMaxFileNameLength = PATH_MAX - 1;
extern const int kNameTooLongError = ENAMETOOLONG;

void StartConsole() {}

std::optional<std::string_view> LocaleTimeSeparator() {
  setlocale(LC_TIME, "");
  return HourMinuteSeparator(nl_langinfo(T_FMT), nl_langinfo(T_FMT_AMPM));
}

// No multibyte encoding of a POSIX system has "/" as a trailing byte.
LeadByteSet LocaleLeadBytes() { return {}; }

bool ReadExecutablePath(PathText& path) {
  const ssize_t length =
      readlink("/proc/self/exe", path.bytes, sizeof path.bytes);
  if (length < 0) {
    path.length = 0;
    return true;
  }
  path.length = static_cast<size_t>(length);
  if (path.length == sizeof path.bytes) return false;  // cut by the room
  path.bytes[path.length] = '\0';
  return true;
}

ClockReading ReadLocalClock() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  if (localtime_r(&now.tv_sec, &local) == nullptr) return {};
  const long long year = local.tm_year + 1900LL;
  return {year > INT_MAX ? 0 : static_cast<int>(year),
          local.tm_mon + 1,
          local.tm_mday,
          local.tm_hour,
          local.tm_min,
          local.tm_sec,
          static_cast<int>(now.tv_nsec / 1000000)};
}

int CreateForOutput(const char* name, FileHandle& file) {
  const int fd = open(name, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  // Empty the file only once no other run is writing it, so that two runs
  // never mix their stamps.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 || ftruncate(fd, 0) != 0) {
    const int failure = errno;
    close(fd);
    return failure;
  }
  file.value = fd;
  return 0;
}

namespace {

int WriteAll(int fd, const char* bytes, size_t count) {
  while (count > 0) {
    const ssize_t written = write(fd, bytes, count);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes += written;
    count -= static_cast<size_t>(written);
  }
  return 0;
}

}  // namespace

int WriteToFile(FileHandle file, const unsigned char* bytes, size_t count) {
  return WriteAll(static_cast<int>(file.value),
                  reinterpret_cast<const char*>(bytes), count);
}

int CloseFile(FileHandle file) {
  return close(static_cast<int>(file.value)) == 0 ? 0 : errno;
}

void WriteStandardError(std::string_view text) {
  WriteAll(STDERR_FILENO, text.data(), text.size());
}

uintptr_t ModuleOffset(uintptr_t address) {
  const auto base = reinterpret_cast<uintptr_t>(__ehdr_start);
  return address >= base ? address - base : address;
}

}  // namespace platform
