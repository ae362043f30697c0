/*
 * Throws a Failure stamped with its own return address, so noinline must keep it a real call.
 */
#include "platform/failure.h"

[[noreturn]] __attribute__((noinline)) void RaiseFailure(const char* class_name,
                                                         const char* message) {
  const auto address = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
  throw Failure{class_name, message, address};
}
