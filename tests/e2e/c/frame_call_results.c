/* Struct results that come back through a slot the caller gives (larger
   than 8 bytes) live to the end of the statement that made the call, and
   the copies of arguments passed by value to the call's return: objects
   initialised from results, results read in conditions, passed on as
   arguments, chosen by ?:, joined by the comma operator, stored through
   pointers and returned, with calls of other shapes between them, each
   keep their values while later calls reuse the space. */
#include <stdio.h>
#include <string.h>

typedef struct { long long a, b, c; } big;
typedef struct { char s[20]; } text;

static int calls;

static big make(long long k) {
  big r = {k, k * 2, k * 3};
  calls++;
  return r;
}

static big add(big x, big y) {
  big r = {x.a + y.a, x.b + y.b, x.c + y.c};
  x.a = y.a = -1;  /* the callee's copies only */
  return r;
}

static char *digits(char *at, int n) {
  char tmp[12];
  int len = 0;
  do tmp[len++] = (char)('0' + n % 10); while ((n /= 10) > 0);
  while (len > 0) *at++ = tmp[--len];
  return at;
}

static text name(int k) {
  text t;
  memset(&t, 0, sizeof t);
  char *at = t.s;
  *at++ = 'n';
  at = digits(at, k);
  *at++ = '-';
  digits(at, calls);
  return t;
}

static long long sum(big x) { return x.a + x.b + x.c; }

static big pick(int k) { return k & 1 ? make(k) : add(make(k), make(1)); }

int main(void) {
  big s = make(1);
  big t = make(2);
  big u = add(s, t);
  printf("%lld %lld %lld | %lld %lld\n", u.a, u.b, u.c, s.a, t.c);
  long long total = 0;
  int turns = 0;
  while (make(turns).a < 5 && sum(make(turns)) >= 0) {
    total += sum(add(make(turns), make(turns + 1))) + make(7).b;
    turns++;
  }
  printf("loop: %d %lld\n", turns, total);
  big *p = &s;
  *p = add(make(10), u);
  big v = turns > 2 ? make(20) : add(make(30), make(31));
  big w = (make(40), make(41));
  printf("%lld %lld %lld %lld\n", s.a, v.c, w.b, sum(pick(3)) + sum(pick(4)));
  text a = name(1), b = name(2);
  printf("%s %s %s %zu\n", a.s, b.s, name(3).s, strlen(name(44).s));
  for (int i = 0; i < 4; i++) {
    switch (i) {
    case 0: total += make(i).a; break;
    case 1: { big k = add(make(i), make(i)); total += k.c; break; }
    case 2: if (sum(make(i)) > 3) total += sum(add(s, make(i))); break;
    default: total -= add(add(make(i), make(1)), add(make(2), make(3))).a; break;
    }
  }
  printf("%lld %d %lld %lld\n", total, calls, s.b, u.a);
  return 0;
}
