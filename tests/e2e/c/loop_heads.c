/* Loop and switch heads with awkward contents: literals holding ';', ')'
   and '}' characters, several declarations in one for clause, calls and
   conditionals in every clause, nested loops and switches in each other. */
#include <stdio.h>
#include <string.h>

static int calls;
static int step(int v) { calls++; return v + 1; }

int main(void) {
  const char *text = "ab;cd)ef}gh";
  int n = 0;
  for (int i = 0; text[i] != ';'; i++) n++;
  int m = 0;
  for (const char *p = "x;y)z"; *p != ')'; p++) m++;
  int k = 0;
  for (int i = 0; text[i] != '}' && text[i] != 0; i = step(i)) k++;
  printf("1: %d %d %d %d\n", n, m, k, calls);
  int sum = 0;
  for (int i = 0, j = 10; i < j; i++, j--) sum += j - i;
  printf("2: %d\n", sum);
  int count = 0;
  for (int i = 0, *p = &count; i < 5; i++) *p += i > 2 ? 10 : 1;
  printf("3: %d\n", count);
  /* A switch whose case bodies contain loops with literal ';' and '}'. */
  int total = 0;
  for (int round = 0; round < 3; round++) {
    switch (round) {
      case 0:
        for (const char *p = "};{"; *p; p++) total += *p == ';' ? 100 : 1;
        break;
      case 1: {
        int inner = 0;
        while (inner < 3) {
          switch (inner) {
            case 0: total += 1000; break;
            default: total += 10000;
          }
          inner++;
        }
        break;
      }
      default:
        do { total += 5; } while (total % 2);
    }
  }
  printf("4: %d\n", total);
  /* Empty clauses and a comma expression as the condition. */
  int a = 0, b = 0;
  for (;;) { if (++a > 4) break; }
  for (b = 0; b++, b < 7;) ;
  printf("5: %d %d\n", a, b);
  /* A string with a ')' in the controlling expression of a switch. */
  switch (strlen("a)b")) {
    case 3: printf("6: three\n"); break;
    default: printf("6: other\n");
  }
  /* A for whose body is a switch and whose step calls a function. */
  calls = 0;
  int hits = 0;
  for (int i = 0; i < 10; i = step(i))
    switch (i % 3) {
      case 0: hits += 1; break;
      case 1: continue;
      case 2: hits += 100;
    }
  printf("7: %d %d\n", hits, calls);
  return 0;
}
