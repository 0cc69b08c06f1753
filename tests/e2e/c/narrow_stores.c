/* Stores through a pointer cast to a narrower type change only the bytes
   they write: into every scalar width and into doubles, into struct
   members, in loops, and with the object live across calls. Each line
   prints the whole object after the narrow writes. */
#include <stdio.h>
#include <string.h>

static unsigned long long bits_of(double d) {
  unsigned long long u;
  memcpy(&u, &d, sizeof u);
  return u;
}

static int calls;
static int touch(int v) { calls++; return v + 1; }
static void put_byte(char *p, int v) { *p = (char)v; }

struct two { int a; int b; };
struct mixed { short s; char c; long long w; };

int main(void) {
  /* Straight-line writes of one narrow piece. */
  int i = 512; *(char *)&i = 1;
  short s = 0x1234; *(char *)&s = 0;
  long long ll = 0x100000000LL; *(int *)&ll = 5;
  long long l2 = -1; *(short *)&l2 = 0;
  long long l3 = 0x1122334455667788LL; *(char *)&l3 = 0x7f;
  unsigned u = 0xffffffffu; *(unsigned char *)&u = 0;
  unsigned short us = 0xabcd; *((unsigned char *)&us + 1) = 0x12;
  int hi = 0x01020304; *((char *)&hi + 3) = 0x40; *((short *)&hi) = 0x0506;
  printf("int=%d short=%d ll=%lld l2=%lld l3=%llx u=%u us=%x hi=%x\n", i, s, ll, l2, l3, u, us, hi);

  /* Doubles and floats written a piece at a time. */
  double d = 1.0; *(float *)&d = 2.0f;
  double d2 = -3.5; *(int *)&d2 = 7;
  double d3 = 0.25; *((char *)&d3 + 7) = 0x40;
  float f = 1.5f; *(char *)&f = 1;
  float f2 = -2.0f; *((short *)&f2 + 1) = 0x3f80;
  unsigned fb;
  memcpy(&fb, &f, sizeof fb);
  unsigned fb2;
  memcpy(&fb2, &f2, sizeof fb2);
  printf("d=%llx d2=%llx d3=%llx f=%x f2=%x\n", bits_of(d), bits_of(d2), bits_of(d3), fb, fb2);

  /* Narrow reads of a whole store, next to narrow writes. */
  long long w = 0x0102030405060708LL;
  int low = *(int *)&w;
  short mid = *((short *)&w + 1);
  char top = *((char *)&w + 7);
  *((char *)&w + 7) = 0x11;
  printf("low=%x mid=%x top=%d w=%llx\n", low, mid, top, w);

  /* Members of a struct that the optimizer may split. */
  struct two t = {0x10000, 0x20000};
  *(char *)&t.b = 3;
  *((short *)&t.a + 1) = 9;
  struct mixed m = {-1, 2, -1};
  *(char *)&m.s = 0;
  *(int *)&m.w = 0;
  printf("t.a=%x t.b=%x m.s=%d m.c=%d m.w=%lld\n", t.a, t.b, m.s, m.c, m.w);

  /* In a loop: every byte of an int written in turn, a double built from
     its four shorts, and a running total kept in the same object. */
  int acc = 0;
  for (int k = 0; k < 4; k++) *((unsigned char *)&acc + k) = (unsigned char)(0x11 * (k + 1));
  double built = 0;
  static const unsigned short parts[4] = {0, 0, 0, 0x4024};
  for (int k = 0; k < 4; k++) *((unsigned short *)&built + k) = parts[k];
  int total = 1000;
  for (int k = 0; k < 5; k++) {
    total += k;
    *(char *)&total = (char)k;
  }
  printf("acc=%x built=%d total=%d\n", acc, (int)built, total);

  /* Live across calls: the narrow write falls between two calls, and a
     callee writes a byte through the pointer it is given. */
  int across = 0x7000;
  int r1 = touch(across);
  *(char *)&across = 0x22;
  int r2 = touch(across);
  long long far = 0x123456789LL;
  put_byte((char *)&far + 1, 0x55);
  int r3 = touch((int)far);
  printf("across=%x r1=%x r2=%x far=%llx r3=%x calls=%d\n", across, r1, r2, far, r3, calls);
  return 0;
}
