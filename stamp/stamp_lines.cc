/*
 * Writes the stamp's lines to an open channel, to be called in the order header, date, time. The
 * date and time lines share WriteValueLine, which puts the escaped value between the constant's
 * opening quote and its end.
 */
#include "stamp/stamp_lines.h"

namespace {

// Closes the literal, adds the code and opens it again: byte 9 becomes '#9'. Callers pass bytes
// below 32, so two digits and the five-byte array suffice.
void WriteControlString(OutputChannel& channel, unsigned char byte) {
  char text[5] = {'\'', '#'};
  size_t length = 2;
  if (byte >= 10) text[length++] = char('0' + byte / 10);
  text[length++] = char('0' + byte % 10);
  text[length++] = '\'';
  WriteText(channel, {text, length});
}

void WriteValueLine(OutputChannel& channel, std::string_view start,
                    std::string_view value) {
  WriteText(channel, start);
  WriteQuotedText(channel, value);
  WriteText(channel, kValueEnd);
  WriteLineEnd(channel);
}

}  // namespace

void WriteHeaderLines(OutputChannel& channel) {
  WriteText(channel, kHeaderLine);
  WriteLineEnd(channel);
  WriteText(channel, kConstLine);
  WriteLineEnd(channel);
}

void WriteDateLine(OutputChannel& channel, std::string_view date_text) {
  WriteValueLine(channel, kDateLineStart, date_text);
}

void WriteTimeLine(OutputChannel& channel, std::string_view time_text) {
  WriteValueLine(channel, kTimeLineStart, time_text);
}

void WriteQuotedText(OutputChannel& channel, std::string_view text) {
  // Each run of bytes that stand as they are goes in one write; the byte
  // that ends it follows on its own.
  const char* run = text.data();
  // The loop variable must be a reference, because its address marks where a run ends.
  for (const char& c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Compared as unsigned, so bytes of 128 and above pass unchanged.
    if (byte >= 32 && byte != '\'') continue;
    WriteText(channel, {run, static_cast<size_t>(&c - run)});
    if (byte == '\'') {
      WriteText(channel, "''");
    } else {
      WriteControlString(channel, byte);
    }
    run = &c + 1;
  }
  WriteText(channel,
            {run, static_cast<size_t>(text.data() + text.size() - run)});
}
