// Parts of the Win32 layer that its tests check on their own.
#ifndef ZUNDATE_PLATFORM_PLATFORM_WIN32_H_
#define ZUNDATE_PLATFORM_PLATFORM_WIN32_H_

namespace platform::win32 {

/// How WideCharToMultiByte is asked to put a text in `code_page`: with no
/// character replaced by a look-alike, and telling whether the default
/// character stood in for one. UTF-8 refuses both, and has no look-alikes
/// to refuse.
struct AnsiConversion {
  unsigned long flags;
  bool reports_default;
};
AnsiConversion AnsiConversionFor(unsigned code_page);

}  // namespace platform::win32

#endif  // ZUNDATE_PLATFORM_PLATFORM_WIN32_H_
