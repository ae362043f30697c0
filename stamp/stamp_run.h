// One run: the stamp written beside the executable.
#ifndef ZUNDATE_STAMP_STAMP_RUN_H_
#define ZUNDATE_STAMP_STAMP_RUN_H_

#include <optional>

#include "datetext/time_separator.h"
#include "platform/platform.h"
#include "stamp/failure.h"

/// The locale settings taken once at start-up, read-only afterwards.
struct StartupSnapshot {
  TimeSeparator time_separator;
  platform::LeadByteSet lead_bytes;
  // Whether the zone and the locale's time category fit in memory: true
  // also where a setting was missing, which is the user's own.
  bool time_settings_fit;
};

/// Loads the time zone and the locale's time settings and takes the
/// snapshot, before the run opens any file.
StartupSnapshot TakeStartupSnapshot();

/// Writes the stamp file. Failures to write it are ignored: the result is
/// the failure of anything else, which ends the run.
std::optional<Failure> RunStamp(const StartupSnapshot& snapshot);

#endif  // ZUNDATE_STAMP_STAMP_RUN_H_
