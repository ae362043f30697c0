#include "stamp/output_channel.h"

#include <cstring>

namespace {

void Record(OutputChannel& channel, int failure) {
  if (failure != 0) channel.failure = failure;
}

void Flush(OutputChannel& channel) {
  if (channel.count == 0) return;
  Record(channel,
         platform::WriteToFile(channel.file, channel.buffer, channel.count));
  channel.count = 0;  // dropped when the write failed
}

}  // namespace

void AssignChannel(OutputChannel& channel, const char* name) {
  channel.name = name;
  channel.open = false;
  channel.count = 0;
  channel.failure = 0;
}

void OpenForOutput(OutputChannel& channel) {
  if (std::strlen(channel.name) > platform::kMaxFileNameLength) {
    Record(channel, platform::kNameTooLongError);
    return;
  }
  const int failure = platform::CreateForOutput(channel.name, channel.file);
  Record(channel, failure);
  channel.open = failure == 0;
  channel.count = 0;
}

void WriteText(OutputChannel& channel, std::string_view text) {
  if (!channel.open) {
    Record(channel, kChannelNotOpen);
    return;
  }
  for (const char c : text) {
    channel.buffer[channel.count++] = static_cast<unsigned char>(c);
    if (channel.count == kChannelBufferSize) Flush(channel);
  }
}

void WriteLineEnd(OutputChannel& channel) { WriteText(channel, "\r\n"); }

void CloseChannel(OutputChannel& channel) {
  if (!channel.open) {
    Record(channel, kChannelNotOpen);
    return;
  }
  Flush(channel);
  Record(channel, platform::CloseFile(channel.file));
  channel.open = false;
}
