/* Preloaded into wine's i386 processes by windows_test.sh: the real-time
   clock reads FIXED_SECONDS since the epoch (UTC), given when this is
   built; every other clock is the system's. No C library is linked (a
   64-bit machine may have no 32-bit one to link against): the call goes
   to the kernel itself. */
struct timespec64 {
  long long tv_sec;
  long long tv_nsec;
};

enum { kRealTimeClock = 0, kClockGetTime64 = 403 /* i386 system call */ };

int __clock_gettime64(int clock, struct timespec64* now) {
  int result;
  __asm__ volatile("int $0x80"
                   : "=a"(result)
                   : "a"(kClockGetTime64), "b"(clock), "c"(now)
                   : "memory");
  if (result != 0) return -1;
  if (clock == kRealTimeClock) {
    now->tv_sec = FIXED_SECONDS;
    now->tv_nsec = 0;
  }
  return 0;
}
