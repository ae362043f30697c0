// The one message the program can write: the report of a failure that
// ended the run.
#ifndef ZUNDATE_STAMP_FAILURE_REPORT_H_
#define ZUNDATE_STAMP_FAILURE_REPORT_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/platform.h"
#include "stamp/failure.h"

/// Room for a report: two lines around a module name and a message.
struct ReportText {
  char bytes[platform::kPathRoom + 256];
  size_t length;
  std::string_view view() const { return {bytes, length}; }
};

/// "Exception <class> in module <module> at <offset>." CR LF, the message
/// ending in a period, CR LF, and CR LF once more.
ReportText FormatFailureReport(std::string_view class_name,
                               std::string_view module_name, uintptr_t offset,
                               std::string_view message);

/// Writes the report of `failure` to standard error, the module named as
/// the system names this program's file.
void ReportFailure(const Failure& failure);

#endif  // ZUNDATE_STAMP_FAILURE_REPORT_H_
