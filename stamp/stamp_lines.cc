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
  while (!text.empty()) {
    const auto byte = static_cast<unsigned char>(text.front());
    if (byte < 32) {
      if (quoted) WriteText(channel, "'");
      quoted = false;
      WriteControlString(channel, byte);
      text.remove_prefix(1);
      continue;
    }
    if (!quoted) WriteText(channel, "'");
    quoted = true;
    // The bytes up to the next control byte, or through the next quote,
    // which is doubled, in one piece.
    size_t length = 0;
    while (length < text.size() &&
           static_cast<unsigned char>(text[length]) >= 32 &&
           text[length] != '\'') {
      ++length;
    }
    const bool quote = length < text.size() && text[length] == '\'';
    const size_t piece = quote ? length + 1 : length;
    WriteText(channel, text.substr(0, piece));
    if (quote) WriteText(channel, "'");
    text.remove_prefix(piece);
  }
  if (quoted) WriteText(channel, "'");
}
