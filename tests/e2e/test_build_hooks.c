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
     ZUNDATE_HOOK=flock:ERRNO      taking the stamp's lock fails with ERRNO
     ZUNDATE_HOOK=fcntl-lock:ERRNO ... and so does a POSIX record lock
   ZUNDATE_HOOK may name several, separated by commas. */
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

/* The symbols the hooks take the place of are named by the build
   (HOOKED_CLOCK_GETTIME=__clock_gettime64 for a 32-bit program with a
   64-bit time): __wrap_SYMBOL is called instead, __real_SYMBOL is the
   C library's. */
#define WRAP(symbol) WRAP_(symbol)
#define WRAP_(symbol) __wrap_##symbol
#define REAL(symbol) REAL_(symbol)
#define REAL_(symbol) __real_##symbol

int REAL(HOOKED_CLOCK_GETTIME)(clockid_t clock, struct timespec* now);
ssize_t REAL(HOOKED_WRITE)(int fd, const void* bytes, size_t count);
int REAL(HOOKED_FTRUNCATE)(int fd, off_t length);
int REAL(HOOKED_FLOCK)(int fd, int operation);
int REAL(HOOKED_FCNTL)(int fd, int command, ...);
ssize_t REAL(HOOKED_READLINK)(const char* path, char* bytes, size_t room);

/* The hook NAME of ZUNDATE_HOOK, followed by what ends it: "" for a hook
   that is set, ":ERRNO" for one with an errno; NULL if it is not set. */
static const char* hook(const char* name) {
  const size_t length = strlen(name);
  for (const char* at = getenv("ZUNDATE_HOOK"); at != NULL && *at != '\0';) {
    if (strncmp(at, name, length) == 0 &&
        (at[length] == '\0' || at[length] == ',' || at[length] == ':'))
      return at + length;
    at = strchr(at, ',');
    if (at != NULL) ++at;
  }
  return NULL;
}

static int hook_is(const char* name) {
  const char* rest = hook(name);
  return rest != NULL && (*rest == '\0' || *rest == ',');
}

/* The errno of the hook NAME:ERRNO, or 0. */
static int hook_errno(const char* name) {
  const char* rest = hook(name);
  return rest != NULL && *rest == ':' ? atoi(rest + 1) : 0;
}

int WRAP(HOOKED_CLOCK_GETTIME)(clockid_t clock, struct timespec* now) {
  static long long readings;
  const char* text = getenv("ZUNDATE_CLOCK");
  if (text == NULL || clock != CLOCK_REALTIME)
    return REAL(HOOKED_CLOCK_GETTIME)(clock, now);
  char* rest = NULL;
  const long long seconds = strtoll(text, &rest, 10);
  const long long step = *rest == ',' ? strtoll(rest + 1, NULL, 10) : 0;
  now->tv_sec = (time_t)(seconds + step * readings++);
  now->tv_nsec = 0;
  return 0;
}

/* The standard streams are never the stamp. */
ssize_t WRAP(HOOKED_WRITE)(int fd, const void* bytes, size_t count) {
  if (fd > 2 && hook_is("kill-at-write")) kill(getpid(), SIGKILL);
  if (fd > 2 && count > 0 && hook_is("write-nothing")) return 0;
  return REAL(HOOKED_WRITE)(fd, bytes, count);
}

int WRAP(HOOKED_FTRUNCATE)(int fd, off_t length) {
  if (hook_is("kill-at-trim")) kill(getpid(), SIGKILL);
  if (hook_is("slow-trim")) {
    const struct timespec moment = {0, 50L * 1000 * 1000};
    nanosleep(&moment, NULL);
  }
  return REAL(HOOKED_FTRUNCATE)(fd, length);
}

int WRAP(HOOKED_FLOCK)(int fd, int operation) {
  const int failure = hook_errno("flock");
  if (failure != 0) {
    errno = failure;
    return -1;
  }
  return REAL(HOOKED_FLOCK)(fd, operation);
}

int WRAP(HOOKED_FCNTL)(int fd, int command, ...) {
  va_list arguments;
  va_start(arguments, command);
  void* argument = va_arg(arguments, void*);
  va_end(arguments);
  const int failure = hook_errno("fcntl-lock");
  if (failure != 0 && (command == F_SETLK || command == F_SETLKW)) {
    errno = failure;
    return -1;
  }
  return REAL(HOOKED_FCNTL)(fd, command, argument);
}

ssize_t WRAP(HOOKED_READLINK)(const char* path, char* bytes, size_t room) {
  const int failure = hook_errno("readlink");
  if (failure != 0 && strcmp(path, "/proc/self/exe") == 0) {
    errno = failure;
    return -1;
  }
  return REAL(HOOKED_READLINK)(path, bytes, room);
}
