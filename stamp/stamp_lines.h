// The four lines of the stamp: a Pascal include that declares the build's
// date and time.
#ifndef ZUNDATE_STAMP_STAMP_LINES_H_
#define ZUNDATE_STAMP_STAMP_LINES_H_

#include <cstddef>
#include <string_view>

#include "datetext/date_text.h"
#include "stamp/output_channel.h"

constexpr std::string_view kHeaderLine = "{- ZunDate.inc -}";
constexpr std::string_view kConstLine = "const";
// Lines 3 and 4: the constant's start, up to its opening quote; its value;
// the closing quote and the semicolon.
constexpr std::string_view kDateLineStart = "  CompileDate = '";
constexpr std::string_view kTimeLineStart = "  CompileTime = '";
constexpr std::string_view kValueEnd = "';";

/// Line 1, the comment naming the file, and line 2, "const".
void WriteHeaderLines(OutputChannel& channel);

/// Line 3, the CompileDate constant.
void WriteDateLine(OutputChannel& channel, std::string_view date_text);

/// Line 4, the CompileTime constant.
void WriteTimeLine(OutputChannel& channel, std::string_view time_text);

/// Writes `text` inside a Pascal string literal's quotes so that the
/// literal's value is exactly `text`: a quote doubled, a byte below 32 as
/// a control string (#NN) between the quoted runs.
void WriteQuotedText(OutputChannel& channel, std::string_view text);

// The longest stamp: each time separator at worst a control string of two
// digits with the quotes around it.
constexpr size_t kLongestSeparatorLiteral = std::string_view("'#31'").size();
constexpr size_t kLongestStamp =
    kHeaderLine.size() + kLineEnd.size() + kConstLine.size() + kLineEnd.size() +
    kDateLineStart.size() + kDateTextLength + kValueEnd.size() +
    kLineEnd.size() + kTimeLineStart.size() + kTimeTextDigits +
    kTimeTextSeparators * kLongestSeparatorLiteral + kValueEnd.size() +
    kLineEnd.size();
// The stamp reaches the file in one write at close, so that a compiler
// reading it meanwhile never finds half of it.
static_assert(kLongestStamp <= kChannelBufferSize,
              "the channel's buffer must hold the longest stamp");

#endif  // ZUNDATE_STAMP_STAMP_LINES_H_
