// A failure that ends the run: rare, unexpected and never recovered from.
// The run hands it up to main, which reports it.
#ifndef ZUNDATE_STAMP_FAILURE_H_
#define ZUNDATE_STAMP_FAILURE_H_

#include <cstdint>

struct Failure {
  const char* class_name;
  const char* message;
  uintptr_t address;  // where it was raised
};

/// A Failure raised at the caller: its address is the caller's code.
Failure RaiseFailure(const char* class_name, const char* message);

#endif  // ZUNDATE_STAMP_FAILURE_H_
