/* Preloaded into zundate by the end-to-end tests to stop or slow it at
   one file call, as ZUNDATE_HOOK says:
     slow-trim     each ftruncate waits a moment first, so that runs
                   started together all write before any of them trims
     kill-at-write the process is killed as it is about to write
     kill-at-trim  the process is killed as it is about to trim */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

/* Whether the hook is NAME and FD is the stamp: libfaketime, preloaded
   alongside, makes file calls of its own. */
static int hook_is(const char* name, int fd) {
  const char* hook = getenv("ZUNDATE_HOOK");
  if (hook == NULL || strcmp(hook, name) != 0) return 0;
  char link[64], path[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t length = readlink(link, path, sizeof path - 1);
  if (length < 0) return 0;
  path[length] = '\0';
  const char* base = strrchr(path, '/');
  return base != NULL && strcmp(base, "/ZunDate.inc") == 0;
}

ssize_t write(int fd, const void* bytes, size_t count) {
  static ssize_t (*real_write)(int, const void*, size_t);
  if (!real_write) {
    real_write =
        (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
  }
  if (hook_is("kill-at-write", fd)) kill(getpid(), SIGKILL);
  return real_write(fd, bytes, count);
}

int ftruncate(int fd, off_t length) {
  static int (*real_ftruncate)(int, off_t);
  if (!real_ftruncate) {
    real_ftruncate = (int (*)(int, off_t))dlsym(RTLD_NEXT, "ftruncate");
  }
  if (hook_is("kill-at-trim", fd)) kill(getpid(), SIGKILL);
  if (hook_is("slow-trim", fd)) {
    const struct timespec moment = {0, 50 * 1000 * 1000};
    nanosleep(&moment, NULL);
  }
  return real_ftruncate(fd, length);
}
