// What loading the time zone and the locale's time category asks of
// memory. The C library says neither whether a setting was missing nor
// whether it did not fit: it goes on in UTC or the C locale. Under an
// address space or data limit the run makes sure, before the locale is
// loaded, that the largest load the C library may ask for would fit; and
// the zone's load tells by its errno.
#ifndef ZUNDATE_PLATFORM_LOAD_MEMORY_POSIX_H_
#define ZUNDATE_PLATFORM_LOAD_MEMORY_POSIX_H_

namespace platform::load_memory {

/// Before setlocale: whether there is room for loading the locale that
/// the settings name. True where the locale is C or POSIX, or none (no
/// call to the system), and where no address space or data limit is set
/// (a getrlimit each).
/// Otherwise, room for the locale archive as the C library maps it
/// (whole on a 64-bit system; on a 32-bit one a window of it, and then
/// the locale's data apart, at most the archive again), unless LOCPATH
/// puts it aside, and beside it kLocaleMargin, for the locale's own
/// files, the alias table and the heap.
bool RoomForLocale();

/// After tzset: whether loading the zone ran out of memory. The C library
/// then leaves ENOMEM, and the clock in UTC.
bool ZoneLoadRanShort(int errno_after_tzset);

}  // namespace platform::load_memory

#endif  // ZUNDATE_PLATFORM_LOAD_MEMORY_POSIX_H_
