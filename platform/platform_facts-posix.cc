// The facts of POSIX and Linux that the code tells the systems apart by.
#include <cerrno>
#include <climits>

#include "platform/platform.h"

namespace platform {

extern const std::string_view kPathDelimiters = "/";
// PATH_MAX counts the terminating NUL.
extern const size_t kMaxFileNameLength = PATH_MAX - 1;
extern const int kNameTooLongError = ENAMETOOLONG;
extern const bool kOpenForOutputEmpties = false;

}  // namespace platform
