/* Narrow parameters and call results read in their low bits only, truth
   values of && and || returned, stored and branched on, and branches on a
   flag set earlier in the function. */
int printf(const char *format, ...);

static int table[8] = {3, 1, 4, 1, 5, 9, 2, 6};

int is_space(int ch) { return ch == ' ' || ch == '\n' || ch == '\t'; }
int in_range(int v, int lo, int hi) { return v >= lo && v <= hi; }
int neither(int a, int b) { return !(a || b); }
/* The sum is formed in int and narrowed on return: 100 + 100 = 200 comes back as -56, and -128 - 1
   as 127. */
signed char wrap_add(signed char a, signed char b) { return a + b; }
unsigned char wrap_sub(unsigned char a, unsigned char b) { return a - b; }
/* -32768 negates to 32768 in int, which narrows back to -32768. */
short negate(short v) { return -v; }
unsigned short twice(unsigned short v) { return v * 2; }
/* The mask keeps a negative i inside the table: -1 selects entry 7, giving 6 - 1 = 5, while the
   added i keeps its sign. */
int pick(signed char i) { return table[i & 7] + i; }
long long widen(int v, unsigned u) { return (long long)v * 3 + u; }
/* Both operands are promoted to int with their own signedness, so -1 stays below 255 although
   their low eight bits are equal. */
int compare_chars(signed char a, unsigned char b) { return a < b ? -1 : a > b ? 1 : 0; }
/* Division is done in int, so -32768 / -1 is 32768 without wrapping. */
int divide(short a, signed char b) { return a / b + a % b; }
/* c & 1 is 1 for negative odd values too, so a limit of 0 counts 50. With 127 the loop ends as c
   reaches the limit, before it could wrap. */
int count_below(signed char limit) {
  int n = 0;
  for (signed char c = -100; c < limit; c++) n += c & 1;
  return n;
}
static int calls;
int bump(void) { return ++calls; }
/* bump runs when a is above 2. Over 0 to 4 it runs twice, and the second call alone makes the
   result 1. */
int lazy(int a) { return a > 2 && bump() > 1; }

int main(void) {
  const char *text = "a b\tc\nd  e";
  int spaces = 0;
  for (const char *p = text; *p; p++)
    if (is_space(*p)) spaces++;
  printf("spaces %d\n", spaces);
  printf("range %d %d %d %d\n", in_range(5, 1, 9), in_range(0, 1, 9), in_range(9, 1, 9), in_range(-3, -5, -4));
  printf("neither %d %d %d\n", neither(0, 0), neither(1, 0), neither(0, -7));
  printf("wrap %d %d %d %d\n", wrap_add(100, 100), wrap_add(-128, -1), wrap_sub(3, 5), wrap_sub(250, 10));
  printf("short %d %d %u %u\n", negate(-32768), negate(1234), twice(40000), twice(123));
  printf("pick %d %d %d\n", pick(-1), pick(5), pick(-128));
  printf("widen %lld %lld\n", widen(-5, 4000000000u), widen(2147483647, 1));
  printf("chars %d %d %d %d\n", compare_chars(-1, 255), compare_chars(5, 5), compare_chars(100, 3),
         compare_chars(-128, 0));
  printf("divide %d %d %d\n", divide(-32768, -1), divide(1000, -7), divide(-999, 10));
  printf("below %d %d\n", count_below(0), count_below(127));
  int t = 0;
  for (int i = 0; i < 5; i++) t += lazy(i);
  printf("lazy %d %d\n", t, calls);
  int flags = 0;
  for (int i = -3; i < 4; i++) {
    int positive = i > 0;
    int even = (i & 1) == 0;
    if (positive) flags += 10;
    if (!even) flags += 1;
    /* Compares two stored truth values, true for -3, -1 and 2. With 10 for each positive and 1 for
       each odd value, flags ends at 334. */
    if (positive == even) flags += 100;
  }
  printf("flags %d\n", flags);
  signed char c = (signed char)wrap_add(120, 10);
  unsigned char u = wrap_sub(0, 1);
  /* wrap_sub(1, 2) is 255, so bit 8 reads as zero; it would be set if the int difference -1 were
     used unnarrowed. */
  printf("results %d %d %d %d\n", c < 0, u > 200, wrap_add(1, 2) == 3, (wrap_sub(1, 2) & 0x100) != 0);
  return 0;
}
