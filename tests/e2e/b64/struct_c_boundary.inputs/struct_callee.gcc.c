/* The C side of struct_c_boundary.b64, built by mingw gcc: functions that
   take and give structs by value as the Windows x64 convention passes
   them (8 bytes in a register, any other size as the address of a copy
   the caller makes, a result of more than 8 bytes through a hidden
   result address), and functions that call B64 functions that way. */
struct P1 { long long x; };
struct P2 { long long x, y; };
struct P3 { long long a, b, c; };
struct Empty {};

long long c_sum_p2(struct P2 p, long long k) { return p.x * 10 + p.y + k; }

/* The callee owns its copy: changing it leaves the caller's struct. */
long long c_bump_p2(struct P2 p) {
  p.x += 100;
  return p.x;
}

long long c_p1(struct P1 p) { return p.x * 2; }

struct P1 c_make_p1(long long x) {
  struct P1 r = {x};
  return r;
}

struct P2 c_make_p2(long long x, long long y) {
  struct P2 r = {x, y};
  return r;
}

struct P3 c_rotate_p3(struct P3 p, long long k) {
  struct P3 r = {p.b + k, p.c + k, p.a + k};
  return r;
}

/* Five arguments: the struct's address goes on the stack. */
long long c_fifth_p3(long long a, long long b, long long c, long long d, struct P3 p) {
  return a + b + c + d + p.a * 1000 + p.b * 100 + p.c * 10;
}

/* A struct of no bytes (gcc's extension) is passed by address and
   returned in no register. */
long long c_after_empty(struct Empty e, long long k) {
  (void)e;
  return k + 1;
}

/* Functions defined in B64. */
long long b64_sum_p2(struct P2 p, long long k);
struct P3 b64_make_p3(long long a, long long b, long long c);
struct P1 b64_twice_p1(struct P1 p);
long long b64_fifth_p2(long long a, long long b, long long c, long long d, struct P2 p);

long long c_calls_sum(void) {
  struct P2 p = {3, 4};
  return b64_sum_p2(p, 5);
}

long long c_calls_make(void) {
  struct P3 r = b64_make_p3(1, 2, 3);
  return r.a * 100 + r.b * 10 + r.c;
}

long long c_calls_twice(long long x) {
  struct P1 p = {x};
  return b64_twice_p1(p).x;
}

long long c_calls_fifth(void) {
  struct P2 p = {7, 8};
  return b64_fifth_p2(1, 2, 3, 4, p);
}
