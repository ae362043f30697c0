#include "stamp/stamp_run.h"

#include "datetext/date_text.h"
#include "stamp/output_channel.h"
#include "stamp/stamp_lines.h"
#include "stamp/stamp_path.h"

namespace {

// A path the system reported only in part would put the stamp in some
// other directory: such a run has no stamp path at all.
std::optional<platform::PathText> FindStampPath(
    const platform::LeadByteSet& lead_bytes) {
  platform::PathText executable_path;
  if (!platform::ReadExecutablePath(executable_path)) return std::nullopt;
  return MakeStampPath(executable_path.view(), platform::kPathDelimiters,
                       lead_bytes);
}

}  // namespace

StartupSnapshot TakeStartupSnapshot() {
  platform::LoadLocalTime();
  return {TimeSeparatorFromSetting(platform::LocaleTimeSeparator()),
          platform::LocaleLeadBytes()};
}

std::optional<Failure> RunStamp(const StartupSnapshot& snapshot) {
  const std::optional<platform::PathText> stamp_path =
      FindStampPath(snapshot.lead_bytes);
  OutputChannel channel{};
  AssignChannel(channel, stamp_path ? &*stamp_path : nullptr);
  OpenForOutput(channel);
  WriteHeaderLines(channel);
  // The date is rendered and written before the clock is read for the
  // time, so a run across midnight shows the earlier day.
  const DateOrFailure date = ReadDate();
  if (date.failure) {
    // The run ends here, and the stamp is left empty rather than half made.
    DiscardChannel(channel);
    return date.failure;
  }
  WriteDateLine(channel, RenderDate(date.date).view());
  WriteTimeLine(channel,
                RenderTime(ReadTime(), snapshot.time_separator).view());
  CloseChannel(channel);
  return std::nullopt;
}
