// zundate: writes ZunDate.inc, the build's date and time as a Pascal
// include, beside its own executable. Silent, and exit status 0, unless
// something truly unexpected fails.
#include <optional>

#include "platform/failure.h"
#include "platform/platform.h"
#include "stamp/failure_report.h"
#include "stamp/stamp_run.h"

int main() {
  platform::StartConsole();
  const StartupSnapshot snapshot = TakeStartupSnapshot();
  const std::optional<Failure> failure = RunStamp(snapshot);
  if (failure) {
    ReportFailure(*failure, snapshot.lead_bytes);
    return 1;
  }
  return 0;
}
