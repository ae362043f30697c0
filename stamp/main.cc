// zundate: writes ZunDate.inc, the build's date and time as a Pascal
// include, beside its own executable. Silent, and exit status 0, unless
// something truly unexpected fails.
#include <optional>

#include "stamp/failure.h"
#include "stamp/failure_report.h"
#include "stamp/stamp_run.h"

int main() {
  const StartupSnapshot snapshot = TakeStartupSnapshot();
  const std::optional<Failure> failure = RunStamp(snapshot);
  if (failure) {
    ReportFailure(*failure);
    return 1;
  }
  return 0;
}
