/* For information: a static process that does nothing at all. */
int main(void) { return 0; }
