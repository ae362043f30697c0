#include "stamp/stamp_lines.h"

namespace {

void WriteControlString(OutputChannel& channel, unsigned char byte) {
  char text[3] = {'#'};
  size_t length = 1;
  if (byte >= 10) text[length++] = char('0' + byte / 10);
  text[length++] = char('0' + byte % 10);
  WriteText(channel, {text, length});
}

void WriteConstant(OutputChannel& channel, std::string_view name,
                   std::string_view value) {
  WriteText(channel, kIndent);
  WriteText(channel, name);
  WriteText(channel, kEquals);
  WritePascalString(channel, value);
  WriteText(channel, kEnd);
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
  WriteConstant(channel, kDateName, date_text);
}

void WriteTimeLine(OutputChannel& channel, std::string_view time_text) {
  WriteConstant(channel, kTimeName, time_text);
}

void WritePascalString(OutputChannel& channel, std::string_view text) {
  bool quoted = true;
  WriteText(channel, "'");
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32) {
      if (quoted) WriteText(channel, "'");
      quoted = false;
      WriteControlString(channel, byte);
      continue;
    }
    if (!quoted) WriteText(channel, "'");
    quoted = true;
    WriteText(channel, {&c, 1});
    if (c == '\'') WriteText(channel, "'");  // doubled
  }
  if (quoted) WriteText(channel, "'");
}
