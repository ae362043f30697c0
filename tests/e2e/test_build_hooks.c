/* Linked into the test build of zundate, and only there: the same object
   files as the shipped program, with a few of their calls redirected here
   at link time (-Wl,--wrap=NAME). A static program cannot be preloaded,
   so this is how the end-to-end tests set its clock or stop it at a file
   call. Each hook is off unless its variable is set:

     ZUNDATE_CLOCK=SECONDS[,STEP]  the clock reads SECONDS since the epoch,
                                   then STEP more at each later reading
     ZUNDATE_HOOK=kill-at-write    the process is killed as it is about to
                                   write the stamp
     ZUNDATE_HOOK=kill-at-trim     ... as it is about to trim it
     ZUNDATE_HOOK=write-nothing    each write of the stamp writes no byte
     ZUNDATE_HOOK=slow-trim        each trim waits a moment first, so that
                                   runs started together all write first
     ZUNDATE_HOOK=readlink:ERRNO   reading /proc/self/exe fails with ERRNO
     ZUNDATE_HOOK=flock:ERRNO      taking the stamp's lock fails with ERRNO */
#define _GNU_SOURCE
#include <errno.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

int __real_clock_gettime(clockid_t clock, struct timespec* now);
ssize_t __real_write(int fd, const void* bytes, size_t count);
int __real_ftruncate(int fd, off_t length);
int __real_flock(int fd, int operation);
ssize_t __real_readlink(const char* path, char* bytes, size_t room);

static int hook_is(const char* name) {
  const char* hook = getenv("ZUNDATE_HOOK");
  return hook != NULL && strcmp(hook, name) == 0;
}

/* The errno of ZUNDATE_HOOK=NAME:ERRNO, or 0. */
static int hook_errno(const char* name) {
  const char* hook = getenv("ZUNDATE_HOOK");
  const size_t length = strlen(name);
  if (hook == NULL || strncmp(hook, name, length) != 0 || hook[length] != ':')
    return 0;
  return atoi(hook + length + 1);
}

int __wrap_clock_gettime(clockid_t clock, struct timespec* now) {
  static long long readings;
  const char* text = getenv("ZUNDATE_CLOCK");
  if (text == NULL || clock != CLOCK_REALTIME)
    return __real_clock_gettime(clock, now);
  char* rest = NULL;
  const long long seconds = strtoll(text, &rest, 10);
  const long long step = *rest == ',' ? strtoll(rest + 1, NULL, 10) : 0;
  now->tv_sec = (time_t)(seconds + step * readings++);
  now->tv_nsec = 0;
  return 0;
}

/* The standard streams are never the stamp. */
ssize_t __wrap_write(int fd, const void* bytes, size_t count) {
  if (fd > 2 && hook_is("kill-at-write")) kill(getpid(), SIGKILL);
  if (fd > 2 && count > 0 && hook_is("write-nothing")) return 0;
  return __real_write(fd, bytes, count);
}

int __wrap_ftruncate(int fd, off_t length) {
  if (hook_is("kill-at-trim")) kill(getpid(), SIGKILL);
  if (hook_is("slow-trim")) {
    const struct timespec moment = {0, 50 * 1000 * 1000};
    nanosleep(&moment, NULL);
  }
  return __real_ftruncate(fd, length);
}

int __wrap_flock(int fd, int operation) {
  const int failure = hook_errno("flock");
  if (failure != 0) {
    errno = failure;
    return -1;
  }
  return __real_flock(fd, operation);
}

ssize_t __wrap_readlink(const char* path, char* bytes, size_t room) {
  const int failure = hook_errno("readlink");
  if (failure != 0 && strcmp(path, "/proc/self/exe") == 0) {
    errno = failure;
    return -1;
  }
  return __real_readlink(path, bytes, room);
}
