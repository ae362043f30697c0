#include "stamp/output_channel.h"

#include <algorithm>
#include <cstring>

namespace {

// Recorded for an operation on a channel that is not open.
constexpr int kChannelNotOpen = -1;

void Record(OutputChannel& channel, int failure) {
  if (failure != 0) channel.failure = failure;
}

void Flush(OutputChannel& channel) {
  if (channel.count == 0) return;
  const int failure =
      platform::WriteToFile(channel.file, channel.buffer, channel.count);
  Record(channel, failure);
  if (failure == 0) channel.written += channel.count;
  channel.count = 0;  // dropped when the write failed
}

// Whether every write since the open wrote all it was given: the channel
// is assigned and opened at once, so that its record holds no failure of
// before the open.
bool Whole(const OutputChannel& channel) { return channel.failure == 0; }

// Makes the file end after its first `length` bytes and closes it. Where
// the open emptied the file and every write wrote all it was given, the
// file ends after the bytes written already.
void EndAndClose(OutputChannel& channel, size_t length) {
  const bool ends_there = platform::kOpenForOutputEmpties && Whole(channel) &&
                          channel.written == length;
  if (!ends_there) {
    Record(channel, platform::SetFileLength(channel.file, length));
  }
  Record(channel, platform::CloseFile(channel.file));
  channel.open = false;
}

}  // namespace

void AssignChannel(OutputChannel& channel, const platform::PathText* name) {
  channel.name = name;
  channel.open = false;
  channel.count = 0;
  channel.failure = 0;
}

void OpenForOutput(OutputChannel& channel) {
  if (channel.name == nullptr ||
      platform::FileNameLength(*channel.name) > platform::kMaxFileNameLength) {
    Record(channel, platform::kNameTooLongError);
    return;
  }
  const int failure = platform::CreateForOutput(*channel.name, channel.file);
  Record(channel, failure);
  channel.open = failure == 0;
  channel.count = 0;
  channel.written = 0;
}

void WriteText(OutputChannel& channel, std::string_view text) {
  if (!channel.open) {
    Record(channel, kChannelNotOpen);
    return;
  }
  while (!text.empty()) {
    const size_t part =
        std::min(kChannelBufferSize - channel.count, text.size());
    std::memcpy(channel.buffer + channel.count, text.data(), part);
    channel.count += part;
    text.remove_prefix(part);
    if (channel.count == kChannelBufferSize) Flush(channel);
  }
}

void WriteLineEnd(OutputChannel& channel) { WriteText(channel, kLineEnd); }

void CloseChannel(OutputChannel& channel) {
  if (!channel.open) {
    Record(channel, kChannelNotOpen);
    return;
  }
  Flush(channel);
  // The file may still hold an earlier text past the new one, or, after a
  // failed write, a mix of the two.
  EndAndClose(channel, Whole(channel) ? channel.written : 0);
}

void DiscardChannel(OutputChannel& channel) {
  if (!channel.open) return;
  channel.count = 0;
  EndAndClose(channel, 0);
}
