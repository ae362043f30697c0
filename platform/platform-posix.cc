// The platform layer over POSIX and Linux.
#include <fcntl.h>
#include <langinfo.h>
#include <sys/auxv.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstring>
#include <ctime>

#include "platform/platform.h"
#include "platform/time_format.h"

// The ELF header of this executable: where it was loaded.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the linker's own name
extern "C" const char __ehdr_start[] __attribute__((visibility("hidden")));

namespace platform {

namespace {

// More than loading a zone file or a locale's time category ever asks
// for, the C library's fallback arena of 1 MiB included.
constexpr size_t kLoadRoom = 2 << 20;

// Whether the process could still map kLoadRoom of memory.
bool HasLoadRoom() {
  void* const room = mmap(nullptr, kLoadRoom, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (room == MAP_FAILED) return false;
  munmap(room, kLoadRoom);
  return true;
}

}  // namespace

// The zone file and the locale are read now, while descriptors are to be
// had. Where either cannot be loaded the C library goes on in UTC or the
// C locale, silently, and its errno no longer tells why. A zone or locale
// that is not there is the user's setting; one that did not fit in memory
// is a failure, and is told apart by the room that is left.
bool LoadTimeSettings() {
  errno = 0;
  tzset();
  const bool zone_failed = errno != 0;
  const bool locale_failed = setlocale(LC_TIME, "") == nullptr;
  return (!zone_failed && !locale_failed) || HasLoadRoom();
}

std::optional<std::string_view> LocaleTimeSeparator() {
  return HourMinuteSeparator(nl_langinfo(T_FMT), nl_langinfo(T_FMT_AMPM));
}

// No multibyte encoding of a POSIX system has "/" as a trailing byte.
LeadByteSet LocaleLeadBytes() { return {}; }

namespace {

// How Linux names a program that runs from a memory file (memfd_create):
// it is in no directory.
constexpr std::string_view kMemoryFilePrefix = "/memfd:";

void ClearPath(PathText& path) {
  path.length = 0;
  path.bytes[0] = '\0';
}

bool CopyPath(const char* text, PathText& path) {
  const size_t length = std::strlen(text);
  if (length >= sizeof path.bytes) {
    ClearPath(path);
    return false;
  }
  std::memcpy(path.bytes, text, length + 1);
  path.length = length;
  return true;
}

// The path the program was started by, which the kernel hands every
// process, /proc or not.
bool CopyStartedByPath(PathText& path) {
  // NOLINTNEXTLINE(performance-no-int-to-ptr): the kernel's word for it
  const auto* started_by = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
  if (started_by == nullptr) {
    ClearPath(path);
    return true;
  }
  return CopyPath(started_by, path);
}

}  // namespace

bool ReadExecutablePath(PathText& path) {
  const ssize_t length =
      readlink("/proc/self/exe", path.bytes, sizeof path.bytes - 1);
  if (length >= 0) {
    path.length = static_cast<size_t>(length);
    path.bytes[path.length] = '\0';
    // A result that fills the room may have been cut.
    return path.length < sizeof path.bytes - 1 &&
           !path.view().starts_with(kMemoryFilePrefix);
  }
  if (errno == ENAMETOOLONG) {
    // The kernel refuses to report a path of PATH_MAX bytes or more: that
    // path exists, it only does not fit.
    ClearPath(path);
    return false;
  }
  // No /proc, or not this process's. A path the program was started by
  // that is relative is relative to the current directory at the start,
  // which the run never changes.
  return CopyStartedByPath(path);
}

void ReadModuleName(PathText& name) {
  PathText path;
  ReadExecutablePath(path);
  // A path too long to report still ends in the name it was started by.
  if (path.length == 0) CopyStartedByPath(path);
  const size_t slash = path.view().rfind('/');
  CopyPath(
      slash == std::string_view::npos ? path.c_str() : path.c_str() + slash + 1,
      name);
}

size_t FileNameLength(const PathText& name) { return name.length; }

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

namespace {

// A file on descriptor 0, 1 or 2 would receive what is meant for a closed
// standard stream, such as a failure report on standard error.
int AboveStandardStreams(int fd) {
  if (fd > STDERR_FILENO) return fd;
  const int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  const int failure = errno;
  close(fd);
  errno = failure;
  return moved;
}

bool IsRegularFile(int fd) {
  struct stat status {};
  return fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

int CreateForOutput(const PathText& name, FileHandle& file) {
  // Under a file size limit (ulimit -f) a write past it must fail like a
  // full disk, not kill the run and with it the build.
  signal(SIGXFSZ, SIG_IGN);
  // Non-blocking: a FIFO at the name must not hold the build up. Only a
  // regular file is written: a FIFO, socket or device is not a stamp.
  int fd = open(name.c_str(),
                O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  if (fd >= 0) fd = AboveStandardStreams(fd);
  if (fd < 0) return errno;
  // The lock comes before any byte is written or cut, so that two runs
  // never mix their stamps. Only a lock that another run holds stops the
  // run: a file system that has no locks (ENOLCK, EOPNOTSUPP, ENOSYS)
  // still gets its stamp.
  int failure = 0;
  if (!IsRegularFile(fd)) {
    failure = EINVAL;
  } else if (flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    failure = errno;
  }
  if (failure != 0) {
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
    // Nothing written of a non-empty buffer: asking again would ask for
    // ever.
    if (written == 0) return EIO;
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

int SetFileLength(FileHandle file, size_t length) {
  return ftruncate(static_cast<int>(file.value), static_cast<off_t>(length)) ==
                 0
             ? 0
             : errno;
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
