// The buffered text channel that writes the stamp file. Its failures are
// recorded, never raised: a stamp that cannot be written must not stop a
// build.
#ifndef ZUNDATE_STAMP_OUTPUT_CHANNEL_H_
#define ZUNDATE_STAMP_OUTPUT_CHANNEL_H_

#include <cstddef>
#include <string_view>

#include "platform/platform.h"

constexpr size_t kChannelBufferSize = 128;
/// Recorded for an operation on a channel that is not open.
constexpr int kChannelNotOpen = -1;

struct OutputChannel {
  const char* name;  // owned by the caller
  bool open;
  platform::FileHandle file;
  unsigned char buffer[kChannelBufferSize];
  size_t count;
  int failure;  // the most recent failure's code, or 0
};

/// Names the file; the channel is closed and nothing touches the disk.
void AssignChannel(OutputChannel& channel, const char* name);

/// Creates or empties the named file. A name the platform cannot take
/// fails here, never shortened.
void OpenForOutput(OutputChannel& channel);

/// Buffers `text`, writing every full buffer to the file at once.
void WriteText(OutputChannel& channel, std::string_view text);

/// Buffers CR LF, the line end on every platform.
void WriteLineEnd(OutputChannel& channel);

/// Writes what the buffer holds in one write and closes the file.
void CloseChannel(OutputChannel& channel);

#endif  // ZUNDATE_STAMP_OUTPUT_CHANNEL_H_
