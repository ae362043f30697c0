/* For information: the dynamic floor plus the stamp's file work done in place,
 * as zundate does it on Linux: open, lock, write 86 bytes over the earlier
 * stamp, trim the file to them, close. */
#include <fcntl.h>
#include <locale.h>
#include <sys/file.h>
#include <unistd.h>

static const char stamp[] =
    "{- ZunDate.inc -}\r\nconst\r\n  CompileDate = '12 22 2026';\r\n"
    "  CompileTime = '09:05:03';\r\n";

int main(void) {
  setlocale(LC_TIME, "");
  int fd = open("ZunDate.inc", O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return 0;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0 &&
      write(fd, stamp, sizeof stamp - 1) == sizeof stamp - 1)
    ftruncate(fd, sizeof stamp - 1);
  close(fd);
  return 0;
}
