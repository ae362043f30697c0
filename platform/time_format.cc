/*
 * Finds the text between the first hour conversion of a strftime format and a minute directly
 * after it. ReadFormat cuts a format into literal pieces for AddLiteral and conversions for
 * AddConversion, which calls ReadFormat again for those that stand for a whole format. One
 * SeparatorSearch is shared by all depths, so an hour found inside an expansion still counts when
 * the outer format resumes. The result may view the caller's format, which must then outlive it.
 */
#include "platform/time_format.h"

namespace {

constexpr std::string_view kTimeExpansion = "%H:%M:%S";     // %T
constexpr std::string_view kHourMinuteExpansion = "%H:%M";  // %R

struct SeparatorSearch {
  bool after_hour = false;
  bool done = false;
  // Summed over all pieces since the hour: at most 1 means `literal` is the whole text, while
  // "%H.%%%M" gives 2 and is refused.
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

void AddLiteral(SeparatorSearch& search, std::string_view piece) {
  if (!search.after_hour || piece.empty()) return;
  search.literal_length += piece.size();
  search.literal = piece;
}

void ReadFormat(std::string_view format, std::string_view ampm_format,
                int depth, SeparatorSearch& search);

void AddConversion(SeparatorSearch& search, char c,
                   std::string_view ampm_format, int depth) {
  switch (c) {
    case 'T':
      return ReadFormat(kTimeExpansion, ampm_format, depth + 1, search);
    case 'R':
      return ReadFormat(kHourMinuteExpansion, ampm_format, depth + 1, search);
    // With "%r" for both formats, depths 0 and 1 expand and depth 2 does nothing.
    case 'r':
      // A locale's %r cannot sensibly name itself; stop any such loop.
      if (depth < 2) ReadFormat(ampm_format, ampm_format, depth + 1, search);
      return;
    default:
      break;
  }
  if (search.after_hour) {
    // The first plain conversion after the hour settles the search at every depth, minute or not:
    // "%H:%S:%M" yields nothing, "%H%M" an empty separator.
    search.done = true;
    if (c == 'M' && search.literal_length <= 1) {
      search.separator =
          search.literal_length == 0 ? std::string_view() : search.literal;
    }
  } else if (IsHourConversion(c)) {
    search.after_hour = true;
  }
}

void ReadFormat(std::string_view format, std::string_view ampm_format,
                int depth, SeparatorSearch& search) {
  size_t i = 0;
  while (i < format.size() && !search.done) {
    if (format[i] != '%') {
      const size_t end = format.find('%', i);
      const size_t stop = end == std::string_view::npos ? format.size() : end;
      AddLiteral(search, format.substr(i, stop - i));
      i = stop;
      continue;
    }
    size_t j = i + 1;
    while (j < format.size() && IsModifier(format[j])) ++j;
    if (j >= format.size()) {
      AddLiteral(search, format.substr(i));  // a lone "%" at the end
      return;
    }
    const char c = format[j];
    if (c == '%') {
      AddLiteral(search, "%");
    } else if (c == 't') {
      AddLiteral(search, "\t");
    } else if (c == 'n') {
      AddLiteral(search, "\n");
    } else {
      AddConversion(search, c, ampm_format, depth);
    }
    i = j + 1;
  }
}

}  // namespace

std::optional<std::string_view> HourMinuteSeparator(
    std::string_view time_format, std::string_view ampm_format) {
  SeparatorSearch search;
  ReadFormat(time_format, ampm_format, 0, search);
  return search.separator;
}
