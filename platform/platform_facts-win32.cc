// The facts of Win32 that the code tells the systems apart by.
#include <windows.h>

#include "platform/platform.h"

namespace platform {

extern const std::string_view kPathDelimiters = "\\:";
// MAX_PATH counts the terminating NUL; the ANSI file functions take no
// longer name.
extern const size_t kMaxFileNameLength = MAX_PATH - 1;
extern const int kNameTooLongError = ERROR_FILENAME_EXCED_RANGE;
extern const bool kOpenForOutputEmpties = true;

}  // namespace platform
