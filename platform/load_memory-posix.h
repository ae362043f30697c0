// What loading the time zone and the locale's time category asks of
// memory. The C library says neither whether a setting was missing nor
// whether it did not fit: it goes on in UTC or the C locale, and its errno
// tells only of the last file it looked for. These tell the two apart
// from what the C library maps and allocates for the load.
#ifndef ZUNDATE_PLATFORM_LOAD_MEMORY_POSIX_H_
#define ZUNDATE_PLATFORM_LOAD_MEMORY_POSIX_H_

namespace platform::load_memory {

/// Before the locale is loaded: whether the C library will be able to map
/// its locale archive, which it maps on the first lookup (whole on a
/// 64-bit system, a 2 MiB window of it on a 32-bit one) and keeps for the
/// life of the process. True where no address space limit is set, or no
/// archive is used.
bool ArchiveFits();

/// After a lookup of the locale's time category that failed: whether what
/// the loading would have asked for beside the archive is to be had, the
/// C library having given back what it took: heap for the alias table
/// and the locale's data, a mapping of the locale's own LC_TIME file, and
/// on a 32-bit system the rest of the archive.
bool LocaleLoadFits();

/// After tzset: whether loading the zone ran out of memory. The C library
/// then leaves ENOMEM, and the clock in UTC.
bool ZoneLoadRanShort(int errno_after_tzset);

}  // namespace platform::load_memory

#endif  // ZUNDATE_PLATFORM_LOAD_MEMORY_POSIX_H_
