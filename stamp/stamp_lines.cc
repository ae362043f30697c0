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
  WriteText(channel, "  ");
  WriteText(channel, name);
  WriteText(channel, " = ");
  WritePascalString(channel, value);
  WriteText(channel, ";");
  WriteLineEnd(channel);
}

}  // namespace

void WriteHeaderLines(OutputChannel& channel) {
  WriteText(channel, "{- ZunDate.inc -}");
  WriteLineEnd(channel);
  WriteText(channel, "const");
  WriteLineEnd(channel);
}

void WriteDateLine(OutputChannel& channel, std::string_view date_text) {
  WriteConstant(channel, "CompileDate", date_text);
}

void WriteTimeLine(OutputChannel& channel, std::string_view time_text) {
  WriteConstant(channel, "CompileTime", time_text);
}

void WritePascalString(OutputChannel& channel, std::string_view text) {
  bool quoted = true;
  WriteText(channel, "'");
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 32) {
      if (quoted) WriteText(channel, "'");
      quoted = false;
      WriteControlString(channel, byte);
      continue;
    }
    if (!quoted) WriteText(channel, "'");
    quoted = true;
    WriteText(channel, text.substr(i, 1));
    if (byte == '\'') WriteText(channel, "'");
  }
  if (quoted) WriteText(channel, "'");
}
