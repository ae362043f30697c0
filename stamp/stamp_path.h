// Where the stamp goes: beside the executable.
#ifndef ZUNDATE_STAMP_STAMP_PATH_H_
#define ZUNDATE_STAMP_STAMP_PATH_H_

#include <cstddef>
#include <string_view>

#include "platform/platform.h"

constexpr std::string_view kStampFileName = "ZunDate.inc";

/// Length of the directory part of `path`: up to and including its last
/// delimiter byte that is not the second byte of a double-byte character.
/// 0 when there is no such byte.
size_t DirectoryLength(std::string_view path, std::string_view delimiters,
                       const platform::LeadByteSet& lead_bytes);

/// Makes `path` the directory of `executable_path` followed by
/// kStampFileName. False, and `path` unusable, when that does not fit.
bool MakeStampPath(std::string_view executable_path,
                   std::string_view delimiters,
                   const platform::LeadByteSet& lead_bytes,
                   platform::PathText& path);

#endif  // ZUNDATE_STAMP_STAMP_PATH_H_
