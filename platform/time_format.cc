/*
 * Finds the separator by walking the format from left to right until the conversion that follows
 * the first hour. Walk cuts the format into literals and conversions, and AddLiteral and
 * AddConversion record them in one shared Scan. A composite conversion re-enters Walk with that
 * same Scan, so an hour found inside an expansion still counts after it. The conversion after the
 * hour ends the scan, whatever it is: "%H:%S:%M" stops at %S with no separator.
 */
#include "platform/time_format.h"

namespace {

constexpr std::string_view kTimeExpansion = "%H:%M:%S";     // %T
constexpr std::string_view kHourMinuteExpansion = "%H:%M";  // %R

struct Scan {
  bool after_hour = false;
  bool done = false;
  size_t literal_length = 0;
  std::string_view literal;  // the last literal piece after the hour
  std::optional<std::string_view> separator;
};

bool IsHourConversion(char c) {
  return c == 'H' || c == 'I' || c == 'k' || c == 'l';
}

// Flags, widths and the E and O modifiers that may sit between "%" and
// the conversion character.
bool IsModifier(char c) {
  return c == 'E' || c == 'O' || c == '_' || c == '-' || c == '0' || c == '^' ||
         c == '#' || (c >= '1' && c <= '9');
}

void AddLiteral(Scan& scan, std::string_view piece) {
  if (!scan.after_hour || piece.empty()) return;
  scan.literal_length += piece.size();
  scan.literal = piece;
}

void Walk(std::string_view format, std::string_view ampm_format, int depth,
          Scan& scan);

void AddConversion(Scan& scan, char c, std::string_view ampm_format,
                   int depth) {
  switch (c) {
    case 'T':
      return Walk(kTimeExpansion, ampm_format, depth + 1, scan);
    case 'R':
      return Walk(kHourMinuteExpansion, ampm_format, depth + 1, scan);
    // When the format given for %r is itself "%r", depths 0 and 1 expand it and depth 2 returns
    // with the Scan unchanged.
    case 'r':
      // A locale's %r cannot sensibly name itself; stop any such loop.
      if (depth < 2) Walk(ampm_format, ampm_format, depth + 1, scan);
      return;
    default:
      break;
  }
  if (scan.after_hour) {
    scan.done = true;
    // A total of at most one byte means at most one piece was added, so the last piece is the
    // whole separator. "%H h %M" adds three bytes and leaves it unset.
    if (c == 'M' && scan.literal_length <= 1) {
      scan.separator =
          scan.literal_length == 0 ? std::string_view() : scan.literal;
    }
  } else if (IsHourConversion(c)) {
    scan.after_hour = true;
  }
}

void Walk(std::string_view format, std::string_view ampm_format, int depth,
          Scan& scan) {
  size_t i = 0;
  while (i < format.size() && !scan.done) {
    if (format[i] != '%') {
      const size_t end = format.find('%', i);
      const size_t stop = end == std::string_view::npos ? format.size() : end;
      AddLiteral(scan, format.substr(i, stop - i));
      i = stop;
      continue;
    }
    size_t j = i + 1;
    while (j < format.size() && IsModifier(format[j])) ++j;
    if (j >= format.size()) {
      AddLiteral(scan, format.substr(i));  // a lone "%" at the end
      return;
    }
    const char c = format[j];
    if (c == '%') {
      AddLiteral(scan, "%");
    } else if (c == 't') {
      AddLiteral(scan, "\t");
    } else if (c == 'n') {
      AddLiteral(scan, "\n");
    } else {
      AddConversion(scan, c, ampm_format, depth);
    }
    i = j + 1;
  }
}

}  // namespace

// The view points into one of the arguments or into a constant of this file, so the arguments'
// text must outlive the result.
std::optional<std::string_view> HourMinuteSeparator(
    std::string_view time_format, std::string_view ampm_format) {
  Scan scan;
  Walk(time_format, ampm_format, 0, scan);
  return scan.separator;
}
