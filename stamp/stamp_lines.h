// The four lines of the stamp: a Pascal include that declares the build's
// date and time.
#ifndef ZUNDATE_STAMP_STAMP_LINES_H_
#define ZUNDATE_STAMP_STAMP_LINES_H_

#include <string_view>

#include "stamp/output_channel.h"

/// Line 1, the comment naming the file, and line 2, "const".
void WriteHeaderLines(OutputChannel& channel);

/// Line 3, the CompileDate constant.
void WriteDateLine(OutputChannel& channel, std::string_view date_text);

/// Line 4, the CompileTime constant.
void WriteTimeLine(OutputChannel& channel, std::string_view time_text);

/// Writes `text` as a Pascal string literal whose value is exactly `text`:
/// quoted, a quote doubled, a byte below 32 as a control string (#NN).
void WritePascalString(OutputChannel& channel, std::string_view text);

#endif  // ZUNDATE_STAMP_STAMP_LINES_H_
