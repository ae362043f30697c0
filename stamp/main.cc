// zundate: writes ZunDate.inc, the build's date and time as a Pascal
// include, beside its own executable. Silent, and exit status 0, unless
// something truly unexpected fails.
#include <new>

#include "platform/failure.h"
#include "platform/platform.h"
#include "stamp/failure_report.h"
#include "stamp/stamp_run.h"

int main() {
  platform::StartConsole();
  const StartupSnapshot snapshot = TakeStartupSnapshot();
  try {
    RunStamp(snapshot);
  } catch (const Failure& failure) {
    ReportFailure(failure, snapshot.lead_bytes);
    return 1;
  } catch (const std::bad_alloc&) {
    ReportFailure({"EOutOfMemory", "Out of memory", 0}, snapshot.lead_bytes);
    return 1;
  }
  return 0;
}
