/* Linked into the test build of zundate.exe, and only there: the same
   object files as the shipped program, with the module path calls
   redirected here at link time (-Wl,--wrap=_imp__NAME@BYTES, the import
   table's pointer of a stdcall function). This is how the end-to-end
   tests make those calls fail under wine. Each hook is off unless set:

     ZUNDATE_HOOK=module-path-a   GetModuleFileNameA fails (returns 0)
     ZUNDATE_HOOK=module-path-w   GetModuleFileNameW fails (returns 0) */
#include <string.h>
#include <windows.h>

typedef DWORD(WINAPI* AnsiPathCall)(HMODULE, LPSTR, DWORD);
typedef DWORD(WINAPI* WidePathCall)(HMODULE, LPWSTR, DWORD);

/* The import table's own pointers, and the ones the program calls
   through instead. The names are the linker's, one underscore before
   the C name as i686 Windows has it. */
extern AnsiPathCall real_ansi_path __asm__(
    "___real__imp__GetModuleFileNameA@12");
extern WidePathCall real_wide_path __asm__(
    "___real__imp__GetModuleFileNameW@12");

static int HookIs(const char* name) {
  char hook[64];
  const DWORD length =
      GetEnvironmentVariableA("ZUNDATE_HOOK", hook, sizeof hook);
  return length > 0 && length < sizeof hook && strcmp(hook, name) == 0;
}

static DWORD WINAPI AnsiPath(HMODULE module, LPSTR path, DWORD room) {
  if (HookIs("module-path-a")) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return real_ansi_path(module, path, room);
}

static DWORD WINAPI WidePath(HMODULE module, LPWSTR path, DWORD room) {
  if (HookIs("module-path-w")) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return real_wide_path(module, path, room);
}

AnsiPathCall wrap_ansi_path __asm__("___wrap__imp__GetModuleFileNameA@12") =
    AnsiPath;
WidePathCall wrap_wide_path __asm__("___wrap__imp__GetModuleFileNameW@12") =
    WidePath;
