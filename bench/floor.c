/* The floor: the job's own calls and nothing else, linked statically as
 * zundate is. It finds its directory, loads the locale's time format (a
 * static C library that is never asked for it loads no locale at all) and
 * the zone, reads the clock twice, and writes an 86-byte stamp in place. */
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

static const char stamp[] =
    "{- ZunDate.inc -}\r\nconst\r\n  CompileDate = '12 22 2026';\r\n"
    "  CompileTime = '09:05:03';\r\n";

int main(void) {
  char path[4096];
  if (readlink("/proc/self/exe", path, sizeof path) < 0) return 0;
  setlocale(LC_TIME, "");
  if (nl_langinfo(T_FMT)[0] == '\0') return 0;
  tzset();
  struct timespec now;
  struct tm local;
  for (int reading = 0; reading < 2; ++reading) {
    clock_gettime(CLOCK_REALTIME, &now);
    localtime_r(&now.tv_sec, &local);
  }
  int fd = open("ZunDate.inc", O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return 0;
  struct stat file;
  if (fstat(fd, &file) == 0 && S_ISREG(file.st_mode) &&
      flock(fd, LOCK_EX | LOCK_NB) == 0 &&
      write(fd, stamp, sizeof stamp - 1) == sizeof stamp - 1)
    ftruncate(fd, sizeof stamp - 1);
  close(fd);
  return 0;
}
