/* Runs COMMAND as Windows programs do that start a tool by name alone
   (Lazarus's "Execute before", fpmake's ExecuteProcess): CreateProcess
   with no application name, which adds ".exe" to a name without an
   extension. Exits with COMMAND's status.
   Usage: create_process.exe COMMAND */
#include <stdio.h>
#include <windows.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: create_process.exe COMMAND\n");
    return 2;
  }
  STARTUPINFOA startup = {sizeof startup};
  PROCESS_INFORMATION process;
  if (!CreateProcessA(NULL, argv[1], NULL, NULL, FALSE, 0, NULL, NULL, &startup,
                      &process)) {
    fprintf(stderr, "create_process: error %lu\n", GetLastError());
    return 2;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 2;
  GetExitCodeProcess(process.hProcess, &status);
  return (int)status;
}
