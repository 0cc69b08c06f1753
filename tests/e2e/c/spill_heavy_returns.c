/* Large functions that return from inside a loop, with a float, double,
   void, char and long long result: the return block's spill code must find
   its registers whatever the function returns. */
#include <stdio.h>
#define R4(x) x x x x
#define R256(x) R4(R4(R4(R4(x))))
int g[4][4]; int i; int j; int c = 1; int s;
float ff(void) {
  for (i = 0; i < 2; i++) {
    if (c == 1) return g[i][j];
    R256(if (c == 2) s++;)
  }
  return 0;
}
double fd(void) {
  for (i = 0; i < 2; i++) {
    if (c == 1) return g[i][j] * 1.5;
    R256(if (c == 2) s++;)
  }
  return 0;
}
void fv(void) {
  for (i = 0; i < 3; i++) {
    if (c == 1) { g[1][1] = g[0][0] + i; return; }
    R256(if (c == 2) s++;)
  }
}
char fc(void) {
  for (i = 0; i < 2; i++) {
    if (c == 1) return (char)(g[i][j] + 60);
    R256(if (c == 2) s++;)
  }
  return 0;
}
long long fl(void) {
  for (i = 0; i < 2; i++) {
    if (c == 1) return g[i][j] * 10000000000LL;
    R256(if (c == 2) s++;)
  }
  return 0;
}
/* Many values live at once in a float function that returns from a loop. */
double many(int n) {
  double a = 1, b = 2, d = 3, e = 4, f = 5, h = 6, k = 7, l = 8, m = 9, o = 10, p = 11, q = 12, r = 13,
         t = 14, u = 15, v = 16, w = 17, x = 18;
  int ia = 1, ib = 2, ic = 3, id = 4, ie = 5, ig = 6, ih = 7, ii = 8, ij = 9, ik = 10, il = 11, im = 12;
  for (int z = 0; z < n; z++) {
    a += b; b += d; d += e; e += f; f += h; h += k; k += l; l += m; m += o; o += p; p += q; q += r;
    r += t; t += u; u += v; v += w; w += x; x += a;
    ia += ib; ib ^= ic; ic += id; id -= ie; ie += ig; ig ^= ih; ih += ii; ii += ij; ij -= ik; ik += il;
    il ^= im; im += ia;
    if (z == 5) return a + b + d + e + f + h + k + l + m + o + p + q + r + t + u + v + w + x +
                       (ia + ib + ic + id + ie + ig + ih + ii + ij + ik + il + im);
  }
  return a - x + ia;
}
int main(void) {
  g[0][0] = 7;
  fv();
  printf("ff=%d fd*2=%d g11=%d fc=%d fl=%lld s=%d\n", (int)ff(), (int)(fd() * 2), g[1][1], fc(), fl(), s);
  printf("many(10)=%lld many(3)=%lld\n", (long long)many(10), (long long)many(3));
  return (int)ff();
}
