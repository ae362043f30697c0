#include "platform/load_memory-posix.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>

namespace platform::load_memory {

namespace {

// Where glibc keeps its compiled locales, and the alias table it reads for
// a name it does not find.
constexpr const char* kLocaleArchive = "/usr/lib/locale/locale-archive";
constexpr std::string_view kLocaleDirectory = "/usr/lib/locale";
constexpr const char* kLocaleAliases = "/usr/share/locale/locale.alias";
// How much of the archive a 32-bit glibc maps at first.
constexpr size_t kArchiveWindow = sizeof(void*) > 4 ? SIZE_MAX : 2 << 20;
// The locale's data that glibc builds on the heap, for all its categories
// (4 KiB for fi_FI.UTF-8), and the stdio buffer of the alias table, with
// room to spare; the table itself is counted from its file.
constexpr size_t kLocaleHeap = 16 << 10;

off_t FileSize(const char* path) {
  struct stat status {};
  return stat(path, &status) == 0 && S_ISREG(status.st_mode) ? status.st_size
                                                             : 0;
}

// A read-only private mapping, as the C library maps a locale's files:
// counted against RLIMIT_AS, not RLIMIT_DATA.
bool CanMapReadOnly(size_t length) {
  if (length == 0) return true;
  void* const room =
      mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (room == MAP_FAILED) return false;
  munmap(room, length);
  return true;
}

bool CanAllocate(size_t bytes) {
  // NOLINTNEXTLINE(cppcoreguidelines-no-malloc): the C library's own heap
  void* const room = std::malloc(bytes);
  std::free(room);  // NOLINT(cppcoreguidelines-no-malloc)
  return room != nullptr;
}

bool AddressSpaceLimited() {
  rlimit limit{};
  return getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
}

// LOCPATH replaces the archive and the locale directory, as in glibc.
const char* LocalePath() {
  const char* path = std::getenv("LOCPATH");
  return path != nullptr && *path != '\0' ? path : nullptr;
}

// The locale that setlocale(LC_TIME, "") looks for.
std::string_view TimeLocaleName() {
  for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

// The name with its codeset as glibc looks for it too: letters in lower
// case and digits only ("UTF-8" is "utf8"), "iso" before digits alone.
// Empty where the name has no codeset or does not fit.
size_t NormalizedName(std::string_view name, char* out, size_t room) {
  const size_t dot = name.find('.');
  if (dot == std::string_view::npos) return 0;
  const size_t at = std::min(name.find('@', dot), name.size());
  const std::string_view codeset(name.data() + dot + 1, at - dot - 1);
  const std::string_view modifier(name.data() + at, name.size() - at);
  const bool only_digits =
      std::ranges::all_of(codeset, [](char c) { return c >= '0' && c <= '9'; });
  size_t length = 0;
  const auto put = [&](std::string_view text) {
    for (const char c : text) {
      if (length < room) out[length++] = c;
    }
  };
  put({name.data(), dot + 1});
  if (only_digits) put("iso");
  for (const char c : codeset) {
    const char lower =
        c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    if ((lower >= 'a' && lower <= 'z') || (lower >= '0' && lower <= '9')) {
      put({&lower, 1});
    }
  }
  put(modifier);
  return length < room ? length : 0;
}

// The size of DIRECTORY/NAME/LC_TIME, 0 where there is none.
off_t TimeFileSize(std::string_view directory, std::string_view name) {
  char path[PATH_MAX];
  constexpr std::string_view kFile = "/LC_TIME";
  if (directory.size() + 1 + name.size() + kFile.size() >= sizeof path) {
    return 0;
  }
  char* end = path;
  for (const std::string_view part :
       {directory, std::string_view("/"), name, kFile}) {
    std::memcpy(end, part.data(), part.size());
    end += part.size();
  }
  *end = '\0';
  return FileSize(path);
}

// The largest LC_TIME file the C library may have mapped for the locale.
off_t LargestTimeFile(std::string_view name) {
  char normalized[NAME_MAX];
  const std::string_view names[] = {
      name, {normalized, NormalizedName(name, normalized, sizeof normalized)}};
  const char* const locale_path = LocalePath();
  std::string_view directories =
      locale_path != nullptr ? locale_path : kLocaleDirectory;
  off_t largest = 0;
  while (!directories.empty()) {
    const size_t end = std::min(directories.find(':'), directories.size());
    const std::string_view directory(directories.data(), end);
    for (const std::string_view candidate : names) {
      if (candidate.empty() || candidate.find('/') != std::string_view::npos)
        continue;
      largest = std::max(largest, TimeFileSize(directory, candidate));
    }
    directories.remove_prefix(std::min(end + 1, directories.size()));
  }
  return largest;
}

}  // namespace

bool ArchiveFits() {
  if (!AddressSpaceLimited() || LocalePath() != nullptr) return true;
  const int fd = open(kLocaleArchive, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return true;
  struct stat status {};
  bool fits = true;
  if (fstat(fd, &status) == 0 && status.st_size > 0) {
    const size_t length =
        std::min(static_cast<size_t>(status.st_size), kArchiveWindow);
    void* const archive = mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd, 0);
    fits = archive != MAP_FAILED;
    if (fits) munmap(archive, length);
  }
  close(fd);
  return fits;
}

bool LocaleLoadFits() {
  const std::string_view name = TimeLocaleName();
  size_t archive_rest = 0;
  if (kArchiveWindow != SIZE_MAX && LocalePath() == nullptr) {
    const auto archive = static_cast<size_t>(FileSize(kLocaleArchive));
    if (archive > kArchiveWindow) archive_rest = archive - kArchiveWindow;
  }
  return CanAllocate(kLocaleHeap +
                     2 * static_cast<size_t>(FileSize(kLocaleAliases))) &&
         CanMapReadOnly(static_cast<size_t>(LargestTimeFile(name))) &&
         CanMapReadOnly(archive_rest);
}

bool ZoneLoadRanShort(int errno_after_tzset) {
  return errno_after_tzset == ENOMEM && timezone == 0 && daylight == 0;
}

}  // namespace platform::load_memory
