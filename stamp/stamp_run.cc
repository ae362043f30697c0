#include "stamp/stamp_run.h"

#include "datetext/date_text.h"
#include "stamp/output_channel.h"
#include "stamp/stamp_lines.h"
#include "stamp/stamp_path.h"

namespace {

// A path the system reported only in part would put the stamp in some
// other directory: such a run has no stamp path at all.
bool FindStampPath(const platform::LeadByteSet& lead_bytes,
                   platform::PathText& stamp_path) {
  platform::PathText executable_path;
  return platform::ReadExecutablePath(executable_path) &&
         MakeStampPath(executable_path.view(), platform::kPathDelimiters,
                       lead_bytes, stamp_path);
}

// The run ends with `failure`, and the stamp is left empty rather than
// half made or made of the wrong moment.
std::optional<Failure> EndWithoutStamp(OutputChannel& channel,
                                       const Failure& failure) {
  DiscardChannel(channel);
  return failure;
}

}  // namespace

StartupSnapshot TakeStartupSnapshot() {
  const bool fit = platform::LoadTimeSettings();
  return {TimeSeparatorFromSetting(platform::LocaleTimeSeparator()),
          platform::LocaleLeadBytes(), fit};
}

std::optional<Failure> RunStamp(const StartupSnapshot& snapshot) {
  platform::PathText stamp_path;
  const bool found = FindStampPath(snapshot.lead_bytes, stamp_path);
  OutputChannel channel{};
  AssignChannel(channel, found ? &stamp_path : nullptr);
  OpenForOutput(channel);
  // Without its zone or locale the C library would go on in UTC and the
  // C locale: a stamp of the wrong moment.
  if (!snapshot.time_settings_fit) {
    return EndWithoutStamp(channel,
                           RaiseFailure("EOutOfMemory", "Out of memory"));
  }
  WriteHeaderLines(channel);
  // The date is rendered and written before the clock is read for the
  // time, so a run across midnight shows the earlier day.
  const std::optional<DateValue> date = ReadDate();
  if (!date) {
    return EndWithoutStamp(channel, RaiseFailure("EConvertError",
                                                 "Invalid argument to date "
                                                 "encode"));
  }
  WriteDateLine(channel, RenderDate(*date).view());
  WriteTimeLine(channel,
                RenderTime(ReadTime(), snapshot.time_separator).view());
  CloseChannel(channel);
  return std::nullopt;
}
