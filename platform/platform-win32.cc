// The platform layer over Win32, for the 32-bit Windows console program.
#include <windows.h>

#include "platform/platform.h"

// The image header of this module: where it was loaded.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace platform {

extern const std::string_view kPathDelimiters = "\\:";
extern const char kModuleNameDelimiter = '\\';
extern const size_t kMaxFileNameLength = MAX_PATH - 1;
extern const int kNameTooLongError = ERROR_FILENAME_EXCED_RANGE;

namespace {

// The room GetModuleFileNameA is given: a full path of MAX_PATH characters
// and its terminator. A path that fills it has been cut.
constexpr DWORD kModulePathRoom = MAX_PATH + 1;

bool ParseCodePage(const char* text, UINT& code_page) {
  if (*text == '\0') return false;
  UINT value = 0;
  for (; *text != '\0'; ++text) {
    if (*text < '0' || *text > '9' || value > 100000) return false;
    value = value * 10 + static_cast<UINT>(*text - '0');
  }
  code_page = value;
  return true;
}

}  // namespace

// The subsystem is set by the linker: a console program from the start.
void StartConsole() {}

// GetLocalTime needs nothing loaded beforehand.
void LoadLocalTime() {}

std::optional<std::string_view> LocaleTimeSeparator() {
  // Room for one byte and its terminator: a longer setting fails to fit.
  static char setting[2];
  const int length =
      GetLocaleInfoA(GetThreadLocale(), LOCALE_STIME, setting, sizeof setting);
  if (length <= 0) return std::nullopt;
  return std::string_view(setting, static_cast<size_t>(length - 1));
}

LeadByteSet LocaleLeadBytes() {
  char text[8];
  UINT code_page = 0;
  if (GetLocaleInfoA(GetThreadLocale(), LOCALE_IDEFAULTANSICODEPAGE, text,
                     sizeof text) <= 0 ||
      !ParseCodePage(text, code_page)) {
    code_page = GetACP();
  }
  LeadByteSet lead_bytes;
  CPINFO info;
  if (!GetCPInfo(code_page, &info)) return lead_bytes;
  for (int i = 0; i + 1 < MAX_LEADBYTES; i += 2) {
    const BYTE first = info.LeadByte[i];
    const BYTE last = info.LeadByte[i + 1];
    if (first == 0 && last == 0) break;
    for (unsigned b = first; b <= last; ++b) lead_bytes[b] = true;
  }
  return lead_bytes;
}

bool ReadExecutablePath(PathText& path) {
  const DWORD length = GetModuleFileNameA(nullptr, path.bytes, kModulePathRoom);
  path.length = length < kModulePathRoom ? length : kModulePathRoom - 1;
  path.bytes[path.length] = '\0';
  return length < kModulePathRoom;
}

ClockReading ReadLocalClock() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return {now.wYear,   now.wMonth,  now.wDay,         now.wHour,
          now.wMinute, now.wSecond, now.wMilliseconds};
}

int CreateForOutput(const PathText& name, FileHandle& file) {
  const HANDLE handle =
      CreateFileA(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
  file.value = reinterpret_cast<intptr_t>(handle);
  return 0;
}

int WriteToFile(FileHandle file, const unsigned char* bytes, size_t count) {
  DWORD written = 0;
  if (!WriteFile(reinterpret_cast<HANDLE>(file.value), bytes,
                 static_cast<DWORD>(count), &written, nullptr)) {
    return static_cast<int>(GetLastError());
  }
  return written == count ? 0 : ERROR_HANDLE_DISK_FULL;
}

int SetFileLength(FileHandle file, size_t length) {
  const auto handle = reinterpret_cast<HANDLE>(file.value);
  if (SetFilePointer(handle, static_cast<LONG>(length), nullptr, FILE_BEGIN) ==
          INVALID_SET_FILE_POINTER ||
      !SetEndOfFile(handle)) {
    return static_cast<int>(GetLastError());
  }
  return 0;
}

int CloseFile(FileHandle file) {
  return CloseHandle(reinterpret_cast<HANDLE>(file.value))
             ? 0
             : static_cast<int>(GetLastError());
}

void WriteStandardError(std::string_view text) {
  static char oem[kPathRoom + 512];
  const size_t length = text.size() < sizeof oem ? text.size() : sizeof oem - 1;
  text.copy(oem, length);
  oem[length] = '\0';
  CharToOemA(oem, oem);  // in place, as the function allows
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), oem, static_cast<DWORD>(length),
            &written, nullptr);
}

uintptr_t ModuleOffset(uintptr_t address) {
  const auto base = reinterpret_cast<uintptr_t>(&__ImageBase);
  return address >= base ? address - base : address;
}

}  // namespace platform
