/* For information: the dynamic floor plus the stamp's file work done by
 * emptying the file first: open, lock, empty, write 86 bytes, close. On ext4,
 * emptying a file and writing it again starts its write-back at close. */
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
  if (flock(fd, LOCK_EX | LOCK_NB) == 0 && ftruncate(fd, 0) == 0 &&
      write(fd, stamp, sizeof stamp - 1) < 0)
    return 0;
  close(fd);
  return 0;
}
