// The platform layer over Win32, for the 32-bit Windows console program.
#include "platform/platform-win32.h"

#include <windows.h>

#include <cstring>

#include "platform/platform.h"

// The image header of this module: where it was loaded.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace platform {

namespace win32 {

AnsiConversion AnsiConversionFor(unsigned code_page) {
  if (code_page == CP_UTF8) return {0, false};
  return {WC_NO_BEST_FIT_CHARS, true};
}

}  // namespace win32

namespace {

// The room GetModuleFileNameA is given: a full path of MAX_PATH characters
// and its terminator. A path that fills it has been cut.
constexpr DWORD kModulePathRoom = MAX_PATH + 1;

// The program's own name, for a report where the system names no module.
constexpr std::string_view kProgramFileName = "zundate.exe";

// `wide` in the ANSI code page, with no character replaced by a look-alike
// (a "\\" for a "¥"); the default character stands for any that the code
// page lacks. Returns the length, 0 when it does not fit, and whether a
// character was replaced.
int ToAnsi(const wchar_t* wide, int wide_length, char* ansi, int room,
           BOOL& replaced) {
  const UINT code_page = GetACP();
  const win32::AnsiConversion conversion = win32::AnsiConversionFor(code_page);
  replaced = FALSE;
  return WideCharToMultiByte(code_page, conversion.flags, wide, wide_length,
                             ansi, room, nullptr,
                             conversion.reports_default ? &replaced : nullptr);
}

// Whether `path`, as GetModuleFileNameA gave it, is the module's real path:
// the wide path, put in the ANSI code page. The A function stops short of
// a double-byte character that does not fit, and gives "\\" for a "¥" or
// "＼": either way the bytes differ.
bool IsRealModulePath(const PathText& path) {
  wchar_t wide[kModulePathRoom];
  const DWORD wide_length = GetModuleFileNameW(nullptr, wide, kModulePathRoom);
  if (wide_length == 0 || wide_length >= kModulePathRoom) return false;
  char ansi[kModulePathRoom];
  BOOL replaced = FALSE;
  const int length =
      ToAnsi(wide, static_cast<int>(wide_length), ansi, sizeof ansi, replaced);
  return length > 0 && !replaced &&
         path.view() == std::string_view(ansi, static_cast<size_t>(length));
}

}  // namespace

// GetLocalTime and GetLocaleInfoA need nothing loaded beforehand.
bool LoadTimeSettings() { return true; }

std::optional<std::string_view> LocaleTimeSeparator() {
  // Room for one byte and its terminator: a longer setting fails to fit.
  static char setting[2];
  const int length =
      GetLocaleInfoA(GetThreadLocale(), LOCALE_STIME, setting, sizeof setting);
  if (length <= 0) return std::nullopt;
  return std::string_view(setting, static_cast<size_t>(length - 1));
}

// The lead bytes of the ANSI code page, the one GetModuleFileNameA gives
// its path in, whatever the user's locale.
LeadByteSet LocaleLeadBytes() {
  const UINT code_page = GetACP();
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

// Only the module's real path is taken: a failed call (0) is no path at
// all, not one without a directory, and a path that filled the room was
// cut; neither is the wide path's.
bool ReadExecutablePath(PathText& path) {
  const DWORD length = GetModuleFileNameA(nullptr, path.bytes, kModulePathRoom);
  path.length = length < kModulePathRoom ? length : kModulePathRoom - 1;
  path.bytes[path.length] = '\0';
  return IsRealModulePath(path);
}

// The last part of the wide path: the module's own name, also where the
// ANSI path was refused or cut.
void ReadModuleName(PathText& name) {
  static wchar_t wide[kPathRoom];
  const DWORD length = GetModuleFileNameW(nullptr, wide, kPathRoom);
  const DWORD end = length < kPathRoom ? length : 0;
  DWORD start = end;
  while (start > 0 && wide[start - 1] != L'\\') --start;
  const std::wstring_view file(wide + start, end - start);
  BOOL replaced = FALSE;
  const int ansi_length =
      file.empty() ? 0
                   : ToAnsi(file.data(), static_cast<int>(file.size()),
                            name.bytes, sizeof name.bytes - 1, replaced);
  if (ansi_length > 0) {
    name.length = static_cast<size_t>(ansi_length);
  } else {
    name.length = kProgramFileName.size();
    std::memcpy(name.bytes, kProgramFileName.data(), name.length);
  }
  name.bytes[name.length] = '\0';
}

// The system counts a name in characters: a double-byte character is one.
size_t FileNameLength(const PathText& name) {
  if (name.length == 0) return 0;
  const int characters = MultiByteToWideChar(
      CP_ACP, 0, name.bytes, static_cast<int>(name.length), nullptr, 0);
  return characters > 0 ? static_cast<size_t>(characters) : name.length;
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
  std::memcpy(oem, text.data(), length);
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
