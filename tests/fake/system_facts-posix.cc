/*
 * Gives the fake's four error codes their POSIX errno values for the tests.
 */
#include <cerrno>

#include "tests/fake/system_facts.h"

namespace system_facts {

extern const int kAccessDeniedError = EACCES;
extern const int kNotFoundError = ENOENT;
extern const int kDiskFullError = ENOSPC;
extern const int kHeldElsewhereError = EWOULDBLOCK;

}  // namespace system_facts
