/* Loops whose test sits above the body are laid out with the test after
   the body (the latch falls through to it and it branches back to the
   body's top). Every shape must keep its meaning: tests too long to be
   copied, a word counter, continue, break, several latches, nested loops,
   do-while, a switch inside a loop, loops entered by goto into the body,
   a loop whose body is only its test, and loops run zero times. */
int printf(const char *format, ...);

static char text[256];

/* A test of many instructions: it is not copied to the latch, so only the
   layout puts it at the bottom. */
static long long long_test(const long long *a, long long n, long long k) {
  long long s = 0, i = 0;
  while (a[i] * 3 + (a[i + 1] ^ k) != n) {
    s += a[i];
    i++;
  }
  return s * 100 + i;
}

/* The word counter's shape: a test of the loaded character, ifs in the body. */
static int is_space(int ch) { return ch == ' ' || ch == '\n' || ch == '\t'; }

static long long word_count(const char *p) {
  long long lines = 0, words = 0, letters = 0;
  int in_word = 0;
  for (; *p; p++) {
    char ch = *p;
    if (ch == '\n') lines++;
    if (is_space(ch)) {
      in_word = 0;
    } else {
      letters++;
      if (!in_word) words++;
      in_word = 1;
    }
  }
  return lines * 10000 + words * 100 + letters;
}

/* continue jumps to the test from inside the body, a second latch. */
static long long with_continue(const int *v, int n) {
  long long s = 0;
  int i = 0;
  while (i * 7 % 5 + v[i % 8] * 2 != n * 3) {
    i++;
    if (i > 40) break;
    if (v[i % 8] % 3 == 0) continue;
    s += v[i % 8] * i;
  }
  return s * 1000 + i;
}

/* break leaves from the middle; the test is never false here. */
static int with_break(const int *v) {
  int i = 0;
  while (v[i & 7] * v[(i + 3) & 7] + i < 1000000) {
    if (v[i & 7] == 13 && i > 20) break;
    i++;
  }
  return i;
}

/* Nested loops whose tests both sit above their bodies. */
static long long nested(int rows, int cols) {
  long long s = 0;
  int r = 0;
  while (r * r + rows * 2 - 7 < rows * rows + 3 * rows) {
    int c = 0;
    while (c * 3 + (r ^ 5) < cols * 3 + 1) {
      s += (long long)r * c + (c ^ r);
      c++;
    }
    r++;
  }
  return s;
}

/* A do-while tests at its bottom already. */
static long long do_while(long long n) {
  long long s = 0;
  do {
    s += n % 10;
    n /= 10;
  } while (n * 3 + (n ^ 1) > 2);
  return s;
}

/* A switch inside the loop, its cases reaching the latch or the test. */
static long long with_switch(const int *v, int n) {
  long long s = 0;
  int i = 0;
  while (i * 2 + (v[i % 8] & 1) < n * 2) {
    switch (v[i % 8] % 5) {
      case 0: s += 1; break;
      case 1: s += i; i++; continue;
      case 2: s *= 3; break;
      case 3: s -= 7; break;
      default: s ^= 0x55; break;
    }
    i++;
  }
  return s;
}

/* goto into the body: the loop is entered other than through its test. */
static long long goto_into(int start) {
  long long s = 0;
  int i = start;
  if (start > 5) goto inside;
  while (i * 3 + (i ^ 2) < 90) {
    s += i;
  inside:
    s += 2 * i + 1;
    i++;
  }
  return s * 100 + i;
}

/* A loop written with gotos whose test is at its top. */
static long long goto_loop(int n) {
  long long s = 0;
  int i = 0;
top:
  if (i * i + (i ^ 3) >= n) goto done;
  s += i * 3;
  i++;
  goto top;
done:
  return s;
}

/* The body is only the test: the loop is its test block alone. */
static int only_test(const char *p) {
  int i = 0;
  while (p[i] != 0 && p[i] != 'x' && p[i] != 'q') i++;
  return i;
}

int main(void) {
  long long a[16];
  for (int i = 0; i < 16; i++) a[i] = i * 5 - 3;
  printf("long_test(7)=%lld\n", long_test(a, a[7] * 3 + (a[8] ^ 9), 9));
  printf("long_test(first)=%lld\n", long_test(a, a[0] * 3 + (a[1] ^ 4), 4));
  const char *phrase = "the quick brown fox  jumps over\tthe lazy dog\n";
  int length = 0;
  for (int r = 0; r < 5; r++)
    for (const char *p = phrase; *p; p++) text[length++] = *p;
  text[length] = 0;
  printf("word_count=%lld\n", word_count(text));
  printf("word_count(empty)=%lld\n", word_count(""));
  printf("word_count(spaces)=%lld\n", word_count("  \n \t"));
  int v[8] = {4, 9, 13, 6, 21, 2, 15, 8};
  printf("with_continue(11)=%lld\n", with_continue(v, 11));
  printf("with_continue(3)=%lld\n", with_continue(v, 3));
  printf("with_break=%d\n", with_break(v));
  printf("nested(6,5)=%lld\n", nested(6, 5));
  printf("nested(0,5)=%lld\n", nested(0, 5));
  printf("do_while(98765)=%lld\n", do_while(98765));
  printf("do_while(0)=%lld\n", do_while(0));
  printf("with_switch(20)=%lld\n", with_switch(v, 20));
  printf("with_switch(0)=%lld\n", with_switch(v, 0));
  printf("goto_into(0)=%lld\n", goto_into(0));
  printf("goto_into(9)=%lld\n", goto_into(9));
  printf("goto_into(40)=%lld\n", goto_into(40));
  printf("goto_loop(200)=%lld\n", goto_loop(200));
  printf("goto_loop(0)=%lld\n", goto_loop(0));
  printf("only_test(abcxdef)=%d\n", only_test("abcxdef"));
  printf("only_test(abcdef)=%d\n", only_test("abcdef"));
  return 0;
}
