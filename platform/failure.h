// A failure that ends the run: rare, unexpected and never recovered from.
// It is carried to the top-level handler in main, which reports it.
#ifndef ZUNDATE_PLATFORM_FAILURE_H_
#define ZUNDATE_PLATFORM_FAILURE_H_

#include <cstdint>

struct Failure {
  const char* class_name;
  const char* message;
  uintptr_t address;  // where it was raised
};

/// Raises a Failure whose address is the caller's.
[[noreturn]] void RaiseFailure(const char* class_name, const char* message);

#endif  // ZUNDATE_PLATFORM_FAILURE_H_
