/* The floor of a dynamic build: the cheapest dynamically linked process that
 * honours the locale, as zundate must: it only loads the locale's time
 * category and ends. */
#include <locale.h>

int main(void) {
  setlocale(LC_TIME, "");
  return 0;
}
