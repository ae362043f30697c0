/*
 * Builds the failure report in a fixed-size buffer and writes it to standard error in one call.
 * ReportFailure gathers the module name and the offset, and FormatFailureReport joins the pieces
 * through Append.
 */
#include "stamp/failure_report.h"

namespace {

// Text that no longer fits is dropped silently, so a long message loses its end.
void Append(ReportText& text, std::string_view part) {
  for (const char c : part) {
    if (text.length == sizeof text.bytes) return;
    text.bytes[text.length++] = c;
  }
}

// At least eight upper-case hexadecimal digits.
void AppendAddress(ReportText& text, uintptr_t address) {
  char digits[2 * sizeof address];
  size_t count = 0;
  // Digits come out lowest first, and zero still yields one. 0x1A2B gives four, so four zeros go
  // before them: 00001A2B.
  do {
    digits[count++] = "0123456789ABCDEF"[address % 16];
    address /= 16;
  } while (address != 0);
  for (size_t i = count; i < 8; ++i) Append(text, "0");
  while (count > 0) Append(text, {&digits[--count], 1});
}

}  // namespace

ReportText FormatFailureReport(std::string_view class_name,
                               std::string_view module_name, uintptr_t offset,
                               std::string_view message) {
  ReportText text{{}, 0};
  Append(text, "Exception ");
  Append(text, class_name);
  Append(text, " in module ");
  Append(text, module_name);
  Append(text, " at ");
  AppendAddress(text, offset);
  Append(text, ".\r\n");
  Append(text, message);
  if (!message.empty() && message.back() != '.') Append(text, ".");
  Append(text, "\r\n\r\n");
  return text;
}

void ReportFailure(const Failure& failure) {
  platform::PathText module_name;
  platform::ReadModuleName(module_name);
  const ReportText report = FormatFailureReport(
      failure.class_name, module_name.view(),
      platform::ModuleOffset(failure.address), failure.message);
  platform::WriteStandardError(report.view());
}
