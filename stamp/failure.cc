#include "stamp/failure.h"

// Not inlined, so that the return address is the raiser's.
__attribute__((noinline)) Failure RaiseFailure(const char* class_name,
                                               const char* message) {
  const auto address = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
  return {class_name, message, address};
}
