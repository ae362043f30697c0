// The platform layer over POSIX and Linux.
#include <fcntl.h>
#include <langinfo.h>
#include <link.h>
#include <sys/auxv.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/load_memory-posix.h"
#include "platform/platform.h"
#include "platform/time_format.h"

// The ELF header of this executable: where it was loaded.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the linker's own name
extern "C" const char __ehdr_start[] __attribute__((visibility("hidden")));
// This executable's dynamic section (link.h): none in a static program.
#pragma weak _DYNAMIC

namespace platform {

// The zone file and the locale are read now, while descriptors are to be
// had. Where either cannot be loaded the C library goes on in UTC or the
// C locale, silently. A zone or locale that is not there is the user's
// setting; one that did not fit in memory is a failure (load_memory).
bool LoadTimeSettings() {
  errno = 0;
  tzset();
  if (load_memory::ZoneLoadRanShort(errno)) return false;
  if (!load_memory::RoomForLocale()) return false;
  return setlocale(LC_TIME, "") != nullptr ||
         !load_memory::LocaleLoadRanShort();
}

std::optional<std::string_view> LocaleTimeSeparator() {
  return HourMinuteSeparator(nl_langinfo(T_FMT), nl_langinfo(T_FMT_AMPM));
}

// No multibyte encoding of a POSIX system has "/" as a trailing byte.
LeadByteSet LocaleLeadBytes() { return {}; }

namespace {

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

// Whether a dynamic program was started by its loader by hand (ld.so
// PROGRAM): the kernel then started the loader, so that /proc/self/exe
// names it, and loaded no interpreter for it (AT_BASE 0). The loader
// hands on the program's own path as the one it was started by.
bool StartedByItsLoader() {
  return _DYNAMIC != nullptr && getauxval(AT_BASE) == 0;
}

// How Linux names a program that runs from a memory file (memfd_create):
// "/memfd:NAME (deleted)", a name without "/", in no directory. A real
// directory may start with "/memfd:" too.
bool IsMemoryFile(std::string_view path) {
  constexpr std::string_view kPrefix = "/memfd:";
  constexpr std::string_view kSuffix = " (deleted)";
  return path.starts_with(kPrefix) && path.ends_with(kSuffix) &&
         path.find('/', 1) == std::string_view::npos;
}

// Whether the file at `path` is this program: its ELF header and program
// headers, as loaded at __ehdr_start, are the file's first bytes. A script
// that names this program as its interpreter is not.
bool IsThisProgram(const PathText& path) {
  const auto* header = reinterpret_cast<const ElfW(Ehdr)*>(__ehdr_start);
  const size_t length = header->e_phoff + header->e_phnum * sizeof(ElfW(Phdr));
  char bytes[4096];
  if (length > sizeof bytes) return false;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  const ssize_t count = pread(fd, bytes, length, 0);
  close(fd);
  return count == static_cast<ssize_t>(length) &&
         std::memcmp(bytes, __ehdr_start, length) == 0;
}

// The path the program was started by, which the kernel hands every
// process, /proc or not, resolved as /proc/self/exe is: through symbolic
// links to the file itself. A relative one is relative to the current
// directory at the start, which the run never changes. False where that
// file is not this program.
bool ReadStartedByPath(PathText& path) {
  // NOLINTNEXTLINE(performance-no-int-to-ptr): the kernel's word for it
  const auto* started_by = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
  static_assert(sizeof path.bytes >= PATH_MAX, "room for realpath");
  if (started_by == nullptr || realpath(started_by, path.bytes) == nullptr) {
    ClearPath(path);
    return false;
  }
  path.length = std::strlen(path.bytes);
  return IsThisProgram(path);
}

}  // namespace

bool ReadExecutablePath(PathText& path) {
  if (StartedByItsLoader()) return ReadStartedByPath(path);
  const ssize_t length =
      readlink("/proc/self/exe", path.bytes, sizeof path.bytes - 1);
  if (length >= 0) {
    path.length = static_cast<size_t>(length);
    path.bytes[path.length] = '\0';
    // A result that fills the room may have been cut.
    return path.length < sizeof path.bytes - 1 && !IsMemoryFile(path.view());
  }
  if (errno == ENAMETOOLONG) {
    // The kernel refuses to report a path of PATH_MAX bytes or more: that
    // path exists, it only does not fit.
    ClearPath(path);
    return false;
  }
  // No /proc, or not this process's.
  return ReadStartedByPath(path);
}

void ReadModuleName(PathText& name) {
  PathText path;
  // Where the path is too long to report, or not this program's, the name
  // the program was started by (argv[0]) still ends in its file name.
  if (!ReadExecutablePath(path) && !CopyPath(program_invocation_name, path)) {
    ClearPath(path);
  }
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

// Locks the whole file for this run, or fails with EWOULDBLOCK where
// another run holds it. A file system without flock (ENOLCK, EOPNOTSUPP,
// ENOSYS: some network, FUSE and shared-folder ones) often has POSIX
// record locks; where it has neither, the stamp is written unlocked.
int LockWhole(int fd) {
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
  if (errno == EWOULDBLOCK) return EWOULDBLOCK;
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;  // from the start, to the end and beyond
  if (fcntl(fd, F_SETLK, &whole) == 0) return 0;
  return errno == EACCES || errno == EAGAIN ? EWOULDBLOCK : 0;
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
  // run.
  const int failure = IsRegularFile(fd) ? LockWhole(fd) : EINVAL;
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
  // A pipe whose reader has gone must fail the write, not end the run
  // with SIGPIPE instead of its status.
  signal(SIGPIPE, SIG_IGN);
  WriteAll(STDERR_FILENO, text.data(), text.size());
}

uintptr_t ModuleOffset(uintptr_t address) {
  const auto base = reinterpret_cast<uintptr_t>(__ehdr_start);
  return address >= base ? address - base : address;
}

}  // namespace platform
