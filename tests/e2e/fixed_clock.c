/* Preloaded into zundate by the end-to-end tests: the clock stands still
   at ZUNDATE_CLOCK seconds since the epoch. Unlike libfaketime it opens
   no file, so the run's own files take the lowest free descriptors, as
   they would without it. */
#define _GNU_SOURCE
#include <stdlib.h>
#include <time.h>

static time_t fixed_seconds(void) {
  const char* text = getenv("ZUNDATE_CLOCK");
  return text != NULL ? (time_t)strtoll(text, NULL, 10) : 0;
}

int clock_gettime(clockid_t clock, struct timespec* now) {
  (void)clock;
  now->tv_sec = fixed_seconds();
  now->tv_nsec = 0;
  return 0;
}

time_t time(time_t* now) {
  const time_t seconds = fixed_seconds();
  if (now != NULL) *now = seconds;
  return seconds;
}
