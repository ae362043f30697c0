#include "stamp/stamp_run.h"

#include "datetext/date_text.h"
#include "stamp/output_channel.h"
#include "stamp/stamp_lines.h"
#include "stamp/stamp_path.h"

StartupSnapshot TakeStartupSnapshot() {
  return {TimeSeparatorFromSetting(platform::LocaleTimeSeparator()),
          platform::LocaleLeadBytes()};
}

std::optional<Failure> RunStamp(const StartupSnapshot& snapshot) {
  // A path the system reported only in part would put the stamp in some
  // other directory; an empty stamp path makes the open fail instead.
  platform::PathText executable_path;
  platform::PathText stamp_path;
  const char* name = "";
  if (platform::ReadExecutablePath(executable_path)) {
    name = MakeStampPath(executable_path.view(), platform::kPathDelimiters,
                         snapshot.lead_bytes, stamp_path)
               .data();
  }

  OutputChannel channel{};
  AssignChannel(channel, name);
  OpenForOutput(channel);
  WriteHeaderLines(channel);
  // The date is rendered and written before the clock is read for the
  // time, so a run across midnight shows the earlier day.
  const DateOrFailure date = ReadDate();
  // The run ends where it stands: what the channel still holds is never
  // written, so a stamp already emptied stays empty.
  if (date.failure) return date.failure;
  WriteDateLine(channel, RenderDate(date.date).view());
  WriteTimeLine(channel,
                RenderTime(ReadTime(), snapshot.time_separator).view());
  CloseChannel(channel);
  return std::nullopt;
}
