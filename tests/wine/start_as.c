/* Starts a program as a Windows build tool starts one, waits for it, and
   exits with its status. Usage: start_as.exe HOW COMMAND, HOW being
     command-line     CreateProcess with no application name and COMMAND
                      as the command line, as make runs a rule's command
                      and as a name alone is started
     execute-process  as Free Pascal's ExecuteProcess(COMMAND, '') does,
                      which fpmake calls: COMMAND, a path, in double
                      quotes as the command line
     tprocess         as Free Pascal's TProcess does with COMMAND as its
                      Executable, which Lazarus's "Execute before" uses
                      once it has made the name a whole path: the path,
                      in double quotes where it has a space, as a wide
                      command line
   Where CreateProcess fails, it says so and exits 2. */
#include <stdio.h>
#include <string.h>
#include <windows.h>

static int WaitFor(HANDLE process) {
  WaitForSingleObject(process, INFINITE);
  DWORD status = 2;
  GetExitCodeProcess(process, &status);
  return (int)status;
}

static int Failed(const char* how) {
  fprintf(stderr, "start_as %s: error %lu\n", how, GetLastError());
  return 2;
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: start_as.exe HOW COMMAND\n");
    return 2;
  }
  const char* how = argv[1];
  const char* command = argv[2];
  PROCESS_INFORMATION process;
  if (strcmp(how, "tprocess") == 0) {
    wchar_t line[2048];
    const int quoted = strchr(command, ' ') != NULL;
    int length = 0;
    if (quoted) line[length++] = L'"';
    const int converted =
        MultiByteToWideChar(CP_ACP, 0, command, -1, line + length,
                            (int)(sizeof line / sizeof *line) - 2 - length);
    if (converted == 0) return Failed(how);
    length += converted - 1;
    if (quoted) line[length++] = L'"';
    line[length] = L'\0';
    STARTUPINFOW startup = {sizeof startup};
    if (!CreateProcessW(NULL, line, NULL, NULL, FALSE,
                        CREATE_UNICODE_ENVIRONMENT | NORMAL_PRIORITY_CLASS,
                        NULL, NULL, &startup, &process)) {
      return Failed(how);
    }
    return WaitFor(process.hProcess);
  }
  char line[2048];
  if (strcmp(how, "execute-process") == 0) {
    snprintf(line, sizeof line, "\"%s\"", command);
  } else if (strcmp(how, "command-line") == 0) {
    snprintf(line, sizeof line, "%s", command);
  } else {
    fprintf(stderr, "start_as: no way %s\n", how);
    return 2;
  }
  STARTUPINFOA startup = {sizeof startup};
  startup.wShowWindow = 1;
  if (!CreateProcessA(NULL, line, NULL, NULL, FALSE, NORMAL_PRIORITY_CLASS,
                      NULL, NULL, &startup, &process)) {
    return Failed(how);
  }
  return WaitFor(process.hProcess);
}
