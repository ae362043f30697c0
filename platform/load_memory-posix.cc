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

// Heap from the C library's own malloc, which its loading uses.
bool CanAllocate(size_t bytes) {
  void* const room = std::malloc(bytes);
  std::free(room);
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

// glibc's locale archive: a header, then a hash table of names with open
// addressing by glibc's own hash (its locale/locarchive.h and hashval.h).
struct ArchiveHeader {
  uint32_t magic;
  uint32_t serial;
  uint32_t namehash_offset;
  uint32_t namehash_used;
  uint32_t namehash_size;
};
struct ArchiveName {
  uint32_t hash;
  uint32_t name_offset;    // 0: no name here
  uint32_t record_offset;  // 0: a locale since removed
};
constexpr uint32_t kArchiveMagic = 0xde020109;

uint32_t ArchiveHash(std::string_view name) {
  auto hash = static_cast<uint32_t>(name.size());
  for (const char c : name) {
    hash = (hash << 9 | hash >> 23) + static_cast<unsigned char>(c);
  }
  return hash != 0 ? hash : ~uint32_t{0};
}

template <typename T>
bool ReadAt(int fd, uint64_t offset, T& value) {
  return pread(fd, &value, sizeof value, static_cast<off_t>(offset)) ==
         static_cast<ssize_t>(sizeof value);
}

// Whether the archive at FD holds a locale NAME, looked up as glibc does:
// by its normalized name where it has a codeset. An archive that cannot
// be read holds every name.
bool ArchiveHolds(int fd, std::string_view name) {
  char normalized[NAME_MAX];
  const size_t length = NormalizedName(name, normalized, sizeof normalized);
  if (length > 0) name = {normalized, length};
  ArchiveHeader header{};
  if (!ReadAt(fd, 0, header) || header.magic != kArchiveMagic ||
      header.namehash_size <= 2) {
    return true;
  }
  const uint32_t hash = ArchiveHash(name);
  uint32_t index = hash % header.namehash_size;
  const uint32_t step = 1 + hash % (header.namehash_size - 2);
  for (uint32_t tries = 0; tries < header.namehash_size; ++tries) {
    ArchiveName entry{};
    if (!ReadAt(fd, header.namehash_offset + uint64_t{index} * sizeof entry,
                entry)) {
      return true;
    }
    if (entry.name_offset == 0) return false;
    char stored[NAME_MAX + 1];
    if (entry.hash == hash && name.size() < sizeof stored &&
        pread(fd, stored, name.size() + 1, entry.name_offset) ==
            static_cast<ssize_t>(name.size() + 1) &&
        std::memcmp(stored, name.data(), name.size()) == 0 &&
        stored[name.size()] == '\0') {
      return entry.record_offset != 0;
    }
    index += step;
    if (index >= header.namehash_size) index -= header.namehash_size;
  }
  return false;
}

// What the alias table says NAME stands for ("finnish" for
// "fi_FI.ISO-8859-1"), in `value`; empty where it names none or cannot
// be read whole.
std::string_view AliasOf(std::string_view name, char* value, size_t room) {
  char table[16 << 10];
  const int fd = open(kLocaleAliases, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  const ssize_t length = read(fd, table, sizeof table);
  close(fd);
  if (length <= 0 || static_cast<size_t>(length) == sizeof table) return {};
  std::string_view rest(table, static_cast<size_t>(length));
  const auto is_blank = [](char c) { return c == ' ' || c == '\t'; };
  const auto word = [&](std::string_view& line) {
    while (!line.empty() && is_blank(line.front())) line.remove_prefix(1);
    size_t end = 0;
    while (end < line.size() && !is_blank(line[end])) ++end;
    const std::string_view found(line.data(), end);
    line.remove_prefix(end);
    return found;
  };
  while (!rest.empty()) {
    const size_t end = std::min(rest.find('\n'), rest.size());
    std::string_view line(rest.data(), end);
    rest.remove_prefix(std::min(end + 1, rest.size()));
    const std::string_view alias = word(line);
    if (alias.empty() || alias.front() == '#' || alias.size() != name.size() ||
        !std::equal(alias.begin(), alias.end(), name.begin(),
                    [](char a, char b) { return (a | 0x20) == (b | 0x20); })) {
      continue;
    }
    const std::string_view found = word(line);
    if (found.size() >= room) return {};
    std::memcpy(value, found.data(), found.size());
    return {value, found.size()};
  }
  return {};
}

// Whether the archive holds the locale NAME, by that name or its alias.
bool ArchiveHoldsLocale(std::string_view name) {
  const int fd = open(kLocaleArchive, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char alias[NAME_MAX];
  const std::string_view expanded = AliasOf(name, alias, sizeof alias);
  const bool holds = ArchiveHolds(fd, name) ||
                     (!expanded.empty() && ArchiveHolds(fd, expanded));
  close(fd);
  return holds;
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
  // A 32-bit glibc maps a locale's data apart from its first window of
  // the archive, anywhere in the file: at most the archive again.
  size_t archive_pieces = 0;
  if (kArchiveWindow != SIZE_MAX && LocalePath() == nullptr &&
      ArchiveHoldsLocale(name)) {
    archive_pieces = static_cast<size_t>(FileSize(kLocaleArchive));
  }
  return CanAllocate(kLocaleHeap +
                     2 * static_cast<size_t>(FileSize(kLocaleAliases))) &&
         CanMapReadOnly(static_cast<size_t>(LargestTimeFile(name))) &&
         CanMapReadOnly(archive_pieces);
}

bool ZoneLoadRanShort(int errno_after_tzset) {
  return errno_after_tzset == ENOMEM && timezone == 0 && daylight == 0;
}

}  // namespace platform::load_memory
