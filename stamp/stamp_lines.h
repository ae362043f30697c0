// The four lines of the stamp: a Pascal include that declares the build's
// date and time.
#ifndef ZUNDATE_STAMP_STAMP_LINES_H_
#define ZUNDATE_STAMP_STAMP_LINES_H_

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "datetext/date_text.h"
#include "stamp/output_channel.h"

constexpr std::string_view kHeaderLine = "{- ZunDate.inc -}";
constexpr std::string_view kConstLine = "const";
constexpr std::string_view kDateName = "CompileDate";
constexpr std::string_view kTimeName = "CompileTime";
// A constant's line: indent, name, equals, literal, end, line end.
constexpr std::string_view kIndent = "  ";
constexpr std::string_view kEquals = " = ";
constexpr std::string_view kEnd = ";";

/// Line 1, the comment naming the file, and line 2, "const".
void WriteHeaderLines(OutputChannel& channel);

/// Line 3, the CompileDate constant.
void WriteDateLine(OutputChannel& channel, std::string_view date_text);

/// Line 4, the CompileTime constant.
void WriteTimeLine(OutputChannel& channel, std::string_view time_text);

/// Writes `text` as a Pascal string literal whose value is exactly `text`:
/// quoted, a quote doubled, a byte below 32 as a control string (#NN).
void WritePascalString(OutputChannel& channel, std::string_view text);

// The longest stamp. Its date text is as long as its pattern (a year of
// 1 to 9999 has four digits); each time separator is at worst a control
// string between two quoted runs.
constexpr size_t kLongestSeparatorLiteral = std::string_view("'#31'").size();
constexpr size_t ConstantLineLength(std::string_view name, size_t literal) {
  return kIndent.size() + name.size() + kEquals.size() + literal + kEnd.size() +
         kLineEnd.size();
}
constexpr size_t kLongestStamp =
    kHeaderLine.size() + kLineEnd.size() + kConstLine.size() + kLineEnd.size() +
    ConstantLineLength(kDateName, kDatePattern.text.size() + 2) +
    ConstantLineLength(kTimeName,
                       kTimePattern.text.size() + 2 +
                           std::ranges::count(kTimePattern.text, ':') *
                               (kLongestSeparatorLiteral - 1));
// The stamp reaches the file in one write at close, so that a compiler
// reading it meanwhile never finds half of it.
static_assert(kLongestStamp <= kChannelBufferSize,
              "the channel's buffer must hold the longest stamp");

#endif  // ZUNDATE_STAMP_STAMP_LINES_H_
