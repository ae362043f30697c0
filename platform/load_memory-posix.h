// What loading the time zone and the locale's time category asks of
// memory. The C library says neither whether a setting was missing nor
// whether it did not fit: it goes on in UTC or the C locale. Under an
// address space limit the run makes sure, before the locale is loaded,
// that the largest load the C library may ask for would fit; under a data
// limit, after a load that failed, that it did not fail for the heap; and
// the zone's load tells by its errno.
#ifndef ZUNDATE_PLATFORM_LOAD_MEMORY_POSIX_H_
#define ZUNDATE_PLATFORM_LOAD_MEMORY_POSIX_H_

namespace platform::load_memory {

/// Before setlocale, under an address space limit: whether there is room
/// for loading the locale the settings name, where they name one other
/// than C or POSIX. That is room for the locale archive as the C library
/// maps it (whole on a 64-bit system; on a 32-bit one a window of it, and
/// then the locale's data apart, at most the archive again), unless
/// LOCPATH puts it aside, and beside it kLocaleMargin, for the locale's
/// own files, the alias table and the heap. True where no such limit is
/// set, at the cost of one getrlimit.
bool RoomForLocale();

/// After a setlocale that loaded nothing: whether a data limit left too
/// little heap for the load, which that limit alone counts. Where there is
/// room, the locale was not there.
bool LocaleLoadRanShort();

/// After tzset: whether loading the zone ran out of memory. The C library
/// then leaves ENOMEM, and the clock in UTC.
bool ZoneLoadRanShort(int errno_after_tzset);

}  // namespace platform::load_memory

#endif  // ZUNDATE_PLATFORM_LOAD_MEMORY_POSIX_H_
