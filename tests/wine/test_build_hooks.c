/* Linked into the test build of zundate.exe, and only there: the same
   object files as the shipped program, with the module path and file
   calls redirected here at link time (-Wl,--wrap=_imp__NAME@BYTES, the
   import table's pointer of a stdcall function). This is how the
   end-to-end tests make those calls fail under wine, or see them. Each
   hook is off unless set:

     ZUNDATE_HOOK=module-path-a   GetModuleFileNameA fails (returns 0)
     ZUNDATE_HOOK=module-path-w   GetModuleFileNameW fails (returns 0)
     ZUNDATE_CALLS=PATH           the file calls made on the stamp's
                                  handle are written to PATH, one name a
                                  line, as the program ends */
#include <stdlib.h>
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

typedef HANDLE(WINAPI* CreateFileCall)(LPCSTR, DWORD, DWORD,
                                       LPSECURITY_ATTRIBUTES, DWORD, DWORD,
                                       HANDLE);
typedef BOOL(WINAPI* WriteFileCall)(HANDLE, LPCVOID, DWORD, LPDWORD,
                                    LPOVERLAPPED);
typedef DWORD(WINAPI* SetFilePointerCall)(HANDLE, LONG, PLONG, DWORD);
typedef BOOL(WINAPI* HandleCall)(HANDLE);

extern CreateFileCall real_create_file __asm__("___real__imp__CreateFileA@28");
extern WriteFileCall real_write_file __asm__("___real__imp__WriteFile@20");
extern SetFilePointerCall real_set_file_pointer __asm__(
    "___real__imp__SetFilePointer@16");
extern HandleCall real_set_end_of_file __asm__("___real__imp__SetEndOfFile@4");
extern HandleCall real_close_handle __asm__("___real__imp__CloseHandle@4");

/* The stamp's handle, and the names of the calls made on it. */
static HANDLE stamp = INVALID_HANDLE_VALUE;
static char calls[512];

static void Note(HANDLE handle, const char* name) {
  if (handle == INVALID_HANDLE_VALUE || handle != stamp) return;
  if (strlen(calls) + strlen(name) + 2 < sizeof calls) {
    strcat(calls, name);
    strcat(calls, "\n");
  }
}

/* Writes the calls noted to ZUNDATE_CALLS, with the system's own calls. */
static void WriteCalls(void) {
  char path[MAX_PATH];
  const DWORD length =
      GetEnvironmentVariableA("ZUNDATE_CALLS", path, sizeof path);
  if (length == 0 || length >= sizeof path) return;
  const HANDLE file = real_create_file(
      path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  real_write_file(file, calls, (DWORD)strlen(calls), &written, NULL);
  real_close_handle(file);
}

static HANDLE WINAPI HookedCreateFile(LPCSTR name, DWORD access, DWORD share,
                                      LPSECURITY_ATTRIBUTES security,
                                      DWORD disposition, DWORD flags,
                                      HANDLE model) {
  const HANDLE handle = real_create_file(name, access, share, security,
                                         disposition, flags, model);
  const size_t length = strlen(name);
  if (length >= 11 && strcmp(name + length - 11, "ZunDate.inc") == 0) {
    if (stamp == INVALID_HANDLE_VALUE) atexit(WriteCalls);
    stamp = handle;
    Note(handle, "CreateFileA");
  }
  return handle;
}

static BOOL WINAPI HookedWriteFile(HANDLE file, LPCVOID bytes, DWORD count,
                                   LPDWORD written, LPOVERLAPPED overlapped) {
  Note(file, "WriteFile");
  return real_write_file(file, bytes, count, written, overlapped);
}

static DWORD WINAPI HookedSetFilePointer(HANDLE file, LONG distance, PLONG high,
                                         DWORD method) {
  Note(file, "SetFilePointer");
  return real_set_file_pointer(file, distance, high, method);
}

static BOOL WINAPI HookedSetEndOfFile(HANDLE file) {
  Note(file, "SetEndOfFile");
  return real_set_end_of_file(file);
}

static BOOL WINAPI HookedCloseHandle(HANDLE file) {
  Note(file, "CloseHandle");
  return real_close_handle(file);
}

CreateFileCall wrap_create_file __asm__("___wrap__imp__CreateFileA@28") =
    HookedCreateFile;
WriteFileCall wrap_write_file __asm__("___wrap__imp__WriteFile@20") =
    HookedWriteFile;
SetFilePointerCall wrap_set_file_pointer __asm__(
    "___wrap__imp__SetFilePointer@16") = HookedSetFilePointer;
HandleCall wrap_set_end_of_file __asm__("___wrap__imp__SetEndOfFile@4") =
    HookedSetEndOfFile;
HandleCall wrap_close_handle __asm__("___wrap__imp__CloseHandle@4") =
    HookedCloseHandle;
WidePathCall wrap_wide_path __asm__("___wrap__imp__GetModuleFileNameW@12") =
    WidePath;
