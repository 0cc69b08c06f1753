/* The C side of c_boundary_clang.b64, built by clang: a _Bool argument
   made by setcc into the low byte of a register (or stored as one byte into
   its stack slot) over other bits, and structs of 8, 16 and 24 bytes as
   parameters and results, both ways. */
typedef struct { long long x; } A;
typedef struct { long long x, y; } B;
typedef struct { long long x, y, z; } C;

/* Defined in B64. */
long long b64_flags(long long a, _Bool b, long long c, _Bool d, long long e, _Bool f, _Bool g);
long long b64_structs(A a, B b, C c, A d, B e, C f, long long k);
C b64_make_c(long long k, B b, C c, A a, B e);
B b64_make_b(A a);
A b64_make_a(B b, C c);

/* Each comparison's register holds the other operand's bits above the
   byte setcc writes. */
long long c_flags(long long x, long long y) {
  return b64_flags(x * 0x10001, x > y, y * 0x10001, x < y, x, x == y, x != y);
}

long long c_structs(long long base) {
  A a = {base};
  B b = {base + 1, base + 2};
  C c = {base + 3, base + 4, base + 5};
  A d = {base + 6};
  B e = {base + 7, base + 8};
  C f = {base + 9, base + 10, base + 11};
  return b64_structs(a, b, c, d, e, f, 1000000);
}

long long c_results(long long base) {
  A a = {base};
  B b = {base + 1, base + 2};
  C c = {base + 3, base + 4, base + 5};
  C r = b64_make_c(100, b, c, a, b);
  B q = b64_make_b(a);
  A t = b64_make_a(b, c);
  return r.x + r.y * 1000 + r.z * 1000000 + q.y * 1000000000 + t.x * 100000000000LL;
}

/* Called from B64. */
long long c_takes(A a, B b, C c, A d, B e, C f, long long k) {
  a.x += 1000;
  c.z += 1000;
  return a.x + b.x * 2 + b.y * 3 + c.x * 4 + c.y * 5 + c.z * 6 + d.x * 7 + e.x * 8 + e.y * 9 + f.x * 10 + f.y * 11 +
         f.z * 12 + k;
}

C c_make_c(long long k, B b, A a) {
  C r = {k + b.x, k + b.y, k + a.x};
  return r;
}

B c_make_b(C c) {
  B r = {c.z, c.x};
  return r;
}

_Bool c_is_big(long long x) { return x > 100; }
