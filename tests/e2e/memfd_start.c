/* Starts PROGRAM from a copy of it in memory, as some launchers and
   sandboxes do: the process then has no file, and no directory, of its
   own.  Usage: memfd_start PROGRAM [ARGUMENT...] */
#include <fcntl.h>
#include <stdio.h>
#include <sys/mman.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: memfd_start PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  const int program = open(argv[1], O_RDONLY);
  const int copy = memfd_create("zundate", 0);
  if (program < 0 || copy < 0) {
    perror("memfd_start");
    return 2;
  }
  char bytes[65536];
  ssize_t count;
  while ((count = read(program, bytes, sizeof bytes)) > 0)
    if (write(copy, bytes, (size_t)count) != count) {
      perror("memfd_start: write");
      return 2;
    }
  close(program);
  fexecve(copy, argv + 1, environ);
  perror("memfd_start: fexecve");
  return 2;
}
