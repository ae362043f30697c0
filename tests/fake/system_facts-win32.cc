/*
 * Gives the fake's error codes their Win32 values, a held file being reported as a sharing
 * violation.
 */
#include <windows.h>

#include "tests/fake/system_facts.h"

namespace system_facts {

extern const int kAccessDeniedError = ERROR_ACCESS_DENIED;
extern const int kNotFoundError = ERROR_PATH_NOT_FOUND;
extern const int kDiskFullError = ERROR_DISK_FULL;
extern const int kHeldElsewhereError = ERROR_SHARING_VIOLATION;

}  // namespace system_facts
