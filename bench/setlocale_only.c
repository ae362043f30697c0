/* The floor: the cheapest process that honours the locale, as zundate must,
 * and whose clock faketime could set: it only loads the locale's time
 * category and ends. */
#include <locale.h>

int main(void) {
  setlocale(LC_TIME, "");
  return 0;
}
