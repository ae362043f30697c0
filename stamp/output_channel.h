// The buffered text channel that writes the stamp file. Its failures are
// recorded, never raised: a stamp that cannot be written must not stop a
// build.
#ifndef ZUNDATE_STAMP_OUTPUT_CHANNEL_H_
#define ZUNDATE_STAMP_OUTPUT_CHANNEL_H_

#include <cstddef>
#include <string_view>

#include "platform/platform.h"

/// Holds the longest stamp whole (see kLongestStamp in stamp_lines.h).
constexpr size_t kChannelBufferSize = 128;
/// CR LF on every platform, so that a stamp is the same bytes wherever it
/// was made.
constexpr std::string_view kLineEnd = "\r\n";

struct OutputChannel {
  const platform::PathText* name;  // owned by the caller; null: no path
  bool open;
  platform::FileHandle file;
  unsigned char buffer[kChannelBufferSize];
  size_t count;
  size_t written;  // bytes that reached the file since the open
  // The most recent failure's code, or 0: never raised, and read only by
  // the close, to which a failed write means a file missing part of its
  // text.
  int failure;
};

/// Names the file, or no file at all when `name` is null; the channel is
/// closed, its record clear, and nothing touches the disk.
void AssignChannel(OutputChannel& channel, const platform::PathText* name);

/// Opens the named file for output. A missing name, or one the platform
/// cannot take, fails here: a name is never shortened.
void OpenForOutput(OutputChannel& channel);

/// Buffers `text` on an open channel, writing every full buffer to the
/// file at once.
void WriteText(OutputChannel& channel, std::string_view text);

void WriteLineEnd(OutputChannel& channel);

/// Writes what the buffer holds in one write, makes the file end after
/// the text written, and closes it. A file that missed part of its text
/// is left empty instead.
void CloseChannel(OutputChannel& channel);

/// Drops what the buffer holds, empties the file and closes it: for a run
/// that ends without its stamp.
void DiscardChannel(OutputChannel& channel);

#endif  // ZUNDATE_STAMP_OUTPUT_CHANNEL_H_
