/* Stands in for Windows' certutil under wine, whose own is a stub:
   "certutil -hashfile FILE SHA256" prints what Windows 10 prints, the sum
   taken from the table certutil-sums.txt beside this program (lines
   "SUM NAME", NAME the file's last part, which the test writes from the
   files as they are). Anything else fails as certutil fails. */
#include <stdio.h>
#include <string.h>
#include <windows.h>

int main(int argc, char** argv) {
  if (argc != 4 || strcmp(argv[1], "-hashfile") != 0 ||
      strcmp(argv[3], "SHA256") != 0) {
    printf("CertUtil: Unknown arguments.\r\n");
    return 2;
  }
  const char* name = argv[2];
  for (const char* p = argv[2]; *p != '\0'; ++p) {
    if (*p == '\\' || *p == '/') name = p + 1;
  }
  char table[MAX_PATH + 32];
  DWORD length = GetModuleFileNameA(NULL, table, MAX_PATH);
  while (length > 0 && table[length - 1] != '\\') --length;
  strcpy(table + length, "certutil-sums.txt");
  FILE* sums = fopen(table, "r");
  char sum[65];
  char listed[MAX_PATH];
  while (sums != NULL && fscanf(sums, "%64s %259s", sum, listed) == 2) {
    if (_stricmp(listed, name) == 0) {
      printf(
          "SHA256 hash of %s:\r\n%s\r\nCertUtil: -hashfile command completed "
          "successfully.\r\n",
          argv[2], sum);
      return 0;
    }
  }
  printf(
      "CertUtil: -hashfile command FAILED: 0x80070002 (WIN32: 2 "
      "ERROR_FILE_NOT_FOUND)\r\n");
  return 2;
}
