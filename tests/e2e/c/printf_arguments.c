/* The printf intrinsic on record members, narrow and negative arguments, empty
   and escaped strings, and puts/putchar between printf calls. */
#include <stdio.h>
#include <string.h>
/* Prints struct members, narrow integers and strings whose promotion or conversion is easy to get
   wrong. main builds one record and a few narrow variables, then sends them through printf, puts
   and putchar in a fixed order, so lost or reordered output would also show. */
struct rec { char tag[6]; short s; unsigned char u; signed char c; };
static const char *names[] = { "a", "", "long name here" };
int main(void) {
  struct rec r = { "tag", -2, 250, -3 };
  char ch = -1; short sh = -1; unsigned short ush = 65535; unsigned char uc = 200;
  long long big = 0x1122334455667788LL;
  int i;
  printf("%s|%d|%u|%d|%x\n", r.tag, r.s, r.u, r.c, r.s);
  printf("%d %u %x %o\n", ch, (unsigned char)ch, sh, ush);
  /* %c keeps the low byte, so 65 + 256, 200 - 135 and 0x141 each print A. */
  printf("%c%c%c\n", 'A' + 256, uc - 135, 0x141);
  printf("%d %u %x\n", uc, uc, uc);
  printf("[%s][%s][%s]\n", names[0], names[1], names[2]);
  printf("%s\n", r.tag + 1);
  printf("%lld %llx %llu\n", big, big, (unsigned long long)big);
  printf("%i %d\n", (int)big, (short)big);
  for (i = 0; i < 3; i++) printf("%d:%s%c", i, names[i], i == 2 ? '\n' : ',');
  printf("%%d %% %s%%\n", "x");
  printf("");
  printf("no newline");
  printf("\n%d%d%d%d%d%d%d%d%d%d\n", 1, 2, 3, 4, 5, 6, 7, 8, 9, 0);
  printf("%zu %zu %zu %zu\n", sizeof r, sizeof r.tag, strlen(r.tag), sizeof(names) / sizeof(names[0]));
  printf("%ld %ld\n", (long)-1, 2147483647L);
  /* The cast applies before the subtraction: 2147483649 - 1 prints 2147483648. */
  printf("%u %u\n", 4294967295u, (unsigned)-2147483647 - 1);
  puts("puts line");
  putchar('p'); putchar('\n');
  printf("tab\there\\ \"q\" \x41\101\n");
  return 0;
}
