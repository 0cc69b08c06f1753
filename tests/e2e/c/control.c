/* switch, goto, break/continue, conditional and logical operators. */
#include <stdio.h>
/* Runs small branches, loops and short-circuit expressions whose printed results show which paths
   were taken; touch counts its calls so that skipped operands are visible. */
enum color { RED, GREEN = 5, BLUE };

const char *name_of(int c) {
  switch (c) {
    case RED: return "red";
    case GREEN: return "green";
    case BLUE: return "blue";
    default: return "other";
  }
}

int classify(int n) {
  int r = 0;
  switch (n) {
    case 1:
    case 2:
      r = 10;
      break;
    case 3:
      /* Without a break, 3 runs on into the next case and gives 30 + 4 = 34, while 4 alone gives
         4. */
      r = 30;
    case 4:
      r += 4;
      break;
    default:
      r = -1;
  }
  return r;
}

int calls;
int touch(int v) { calls++; return v; }

int main(void) {
  printf("%s %s %s %s\n", name_of(RED), name_of(GREEN), name_of(6), name_of(9));
  printf("%d %d %d %d %d\n", classify(1), classify(2), classify(3), classify(4), classify(7));
  int total = 0;
  for (int i = 0; i < 10; i++) {
    if (i % 2) continue;
    /* Reached with i = 8, after 0 + 2 + 4 + 6 = 12 has been added. */
    if (i > 6) break;
    total += i;
  }
  printf("total=%d\n", total);
  int k = 0;
again:
  k++;
  if (k < 5) goto again;
  printf("k=%d\n", k);
  int z = 0;
  int r1 = z && touch(1);
  int r2 = 1 || touch(2);
  /* Only this line calls touch, twice, so calls ends at 2. */
  int r3 = touch(3) && touch(4);
  printf("r=%d %d %d calls=%d\n", r1, r2, r3, calls);
  int m = k > 3 ? 100 : 200;
  long long big = k < 3 ? 1 : 5000000000LL;
  printf("m=%d big/1000=%d\n", m, (int)(big / 1000));
  int nested = 0;
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) {
      switch (j) {
        /* continue belongs to the inner for loop, while break leaves just the switch. So j = 1 is
           never added, and the sum is 2 + 22 + 42 = 66. */
        case 1: continue;
        default: break;
      }
      nested += 10 * i + j;
    }
  printf("nested=%d\n", nested);
  unsigned u = 3000000000u;
  int neg = -1;
  printf("cmp=%d shift=%d\n", neg < 0, (int)(u >> 30));
  return 7;
}
