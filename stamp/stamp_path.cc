#include "stamp/stamp_path.h"

#include <algorithm>
#include <cstring>

namespace {

bool IsLeadByte(const platform::LeadByteSet& lead_bytes, char c) {
  return lead_bytes[static_cast<unsigned char>(c)];
}

// A byte is the second byte of a double-byte character when an odd number
// of lead bytes stands directly before it.
bool IsSecondByte(std::string_view path, size_t pos,
                  const platform::LeadByteSet& lead_bytes) {
  size_t leads = 0;
  while (leads < pos && IsLeadByte(lead_bytes, path[pos - 1 - leads])) {
    ++leads;
  }
  return leads % 2 == 1;
}

// A loop over the one or two delimiters, where find() would call memchr
// for each byte of the path.
bool IsDelimiter(std::string_view delimiters, char c) {
  return std::ranges::any_of(delimiters,
                             [c](char delimiter) { return c == delimiter; });
}

}  // namespace

size_t DirectoryLength(std::string_view path, std::string_view delimiters,
                       const platform::LeadByteSet& lead_bytes) {
  size_t end = path.size();
  while (end > 0) {
    const size_t pos = end - 1;
    if (!IsDelimiter(delimiters, path[pos])) {
      end = pos;
    } else if (IsSecondByte(path, pos, lead_bytes)) {
      end = pos - 1;  // passed over together with its lead byte
    } else {
      return pos + 1;
    }
  }
  return 0;
}

bool MakeStampPath(std::string_view executable_path,
                   std::string_view delimiters,
                   const platform::LeadByteSet& lead_bytes,
                   platform::PathText& path) {
  const std::string_view directory = executable_path.substr(
      0, DirectoryLength(executable_path, delimiters, lead_bytes));
  path.length = directory.size() + kStampFileName.size();
  if (path.length >= sizeof path.bytes) return false;
  std::memcpy(path.bytes, directory.data(), directory.size());
  std::memcpy(path.bytes + directory.size(), kStampFileName.data(),
              kStampFileName.size());
  path.bytes[path.length] = '\0';
  return true;
}
