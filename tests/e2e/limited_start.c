/* Starts PROGRAM with an address space (as) or data (data) limit of KIB
   kibibytes, or none; soft-as sets only the soft address space limit, as
   `ulimit -Sv` does, the hard one staying unlimited. Only PROGRAM runs
   under it, not the shell or tool that starts it. Linked statically, so
   that it also runs in an empty root.
   Usage: limited_start as|soft-as|data|none KIB PROGRAM [ARGUMENT...] */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 4) {
    fprintf(stderr,
            "usage: limited_start as|soft-as|data|none KIB PROGRAM...\n");
    return 2;
  }
  const rlim_t bytes = (rlim_t)strtoull(argv[2], NULL, 10) * 1024;
  struct rlimit limit = {bytes, bytes};
  int resource = -1;
  if (strcmp(argv[1], "as") == 0) resource = RLIMIT_AS;
  if (strcmp(argv[1], "soft-as") == 0) {
    resource = RLIMIT_AS;
    limit.rlim_max = RLIM_INFINITY;
  }
  if (strcmp(argv[1], "data") == 0) resource = RLIMIT_DATA;
  if (resource >= 0 && setrlimit(resource, &limit) != 0) {
    perror("limited_start: setrlimit");
    return 2;
  }
  execv(argv[3], argv + 3);
  perror("limited_start: execv");
  return 2;
}
