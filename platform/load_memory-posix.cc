#include "platform/load_memory-posix.h"

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>

namespace platform::load_memory {

namespace {

constexpr const char* kLocaleArchive = "/usr/lib/locale/locale-archive";
// How much of the archive a 32-bit C library maps at first.
constexpr size_t kArchiveWindow = 2 << 20;
// Beside the archive: the locale's own LC_TIME file where it comes from
// a directory (one page for fi_FI.UTF-8; tens of KiB for a locale with
// long names), the alias table's buffer and the locale's data on the heap,
// which may have to grow. The memory sweep (e2e memory_limits) checks it
// with an LC_TIME file of 41 KiB.
constexpr size_t kLocaleMargin = 256 << 10;

bool Limited(int resource) {
  rlimit limit{};
  return getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
}

// Whether setlocale(LC_TIME, "") has a locale to load: the first of
// LC_ALL, LC_TIME and LANG that is set, unless it is C or POSIX.
bool LocaleNamed() {
  for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') {
      return std::strcmp(value, "C") != 0 && std::strcmp(value, "POSIX") != 0;
    }
  }
  return false;
}

// The archive's mapping, as large as the C library may make it; none
// where LOCPATH sets the archive aside, or there is none.
size_t ArchiveAsMapped() {
  const char* locale_path = std::getenv("LOCPATH");
  struct stat status {};
  if ((locale_path != nullptr && *locale_path != '\0') ||
      stat(kLocaleArchive, &status) != 0 || !S_ISREG(status.st_mode)) {
    return 0;
  }
  const auto size = static_cast<size_t>(status.st_size);
  if (sizeof(void*) > 4) return size;
  return (size < kArchiveWindow ? size : kArchiveWindow) + size;
}

// Maps LENGTH bytes as PROTECTION, or returns null.
void* Map(size_t length, int protection) {
  void* const room =
      mmap(nullptr, length, protection, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return room != MAP_FAILED ? room : nullptr;
}

// Whether ARCHIVE_BYTES read-only (those of the archive as mapped) and
// kLocaleMargin writable can be mapped at once: the address space limit
// counts both, the data limit only the writable ones.
bool RoomBesideArchive(size_t archive_bytes) {
  void* const archive_room =
      archive_bytes > 0 ? Map(archive_bytes, PROT_READ) : nullptr;
  void* const margin_room = Map(kLocaleMargin, PROT_READ | PROT_WRITE);
  const bool fits =
      (archive_bytes == 0 || archive_room != nullptr) && margin_room != nullptr;
  if (archive_room != nullptr) munmap(archive_room, archive_bytes);
  if (margin_room != nullptr) munmap(margin_room, kLocaleMargin);
  return fits;
}

}  // namespace

bool RoomForLocale() {
  return !Limited(RLIMIT_AS) || !LocaleNamed() ||
         RoomBesideArchive(ArchiveAsMapped());
}

// Only a data limit can leave the heap short here: under an address space
// limit RoomForLocale has just found more room than this.
bool LocaleLoadRanShort() { return !RoomBesideArchive(0); }

bool ZoneLoadRanShort(int errno_after_tzset) {
  return errno_after_tzset == ENOMEM && timezone == 0 && daylight == 0;
}

}  // namespace platform::load_memory
