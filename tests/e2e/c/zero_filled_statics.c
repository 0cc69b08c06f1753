/* Static objects that are wholly or mostly zeros: large zero-filled
   arrays (tentative definitions, static locals, "= {0}"), a short string in
   a char array, a record with one field set, and partial
   initializers whose unwritten bytes are zeros, also where a later
   designator replaces an element an earlier one wrote. */
int printf(const char *format, ...);

char big[200000000];
static int big_static[30000000];
long long brace_zero[20000000] = {0};
char text[5000] = "hi";
struct rec { int a; short b; char name[6]; long long c; };
struct rec recs[1000] = {{1, 2, "ab", 3}, [2] = {4}, [5] = {.c = 9}};
struct rec replaced[3] = {[0] = {1, 2, "xyzw", 3}, [0] = {7}};
int grid[4][5] = {{1}, [2] = {3, 4}};
union word { long long whole; char bytes[8]; } uw = {.bytes = "ab"};
struct inner { char pad[3]; int v; };
struct outer { struct inner in[4]; int tail; } nested = {{{"a", 1}, [3] = {"b", 2}}, 6};
struct tagged { int first; char rest[10000]; } tagged_one = {5};

/* Sums every step-th byte and the last one: the bytes nobody wrote. */
long long sample(const char *p, long long size, long long step) {
  long long s = 0;
  for (long long i = 0; i < size; i += step) s += p[i];
  return s + p[size - 1];
}

int counter(void) {
  static char scratch[100000000];
  static int calls[1000000] = {0};
  scratch[99999999] += 1;
  calls[999999] += 2;
  return scratch[99999999] * 10 + calls[999999] + (int)sample(scratch, sizeof scratch - 1, 4099);
}

int main(void) {
  printf("zeros: %lld %lld %lld %lld\n", sample(big, sizeof big, 4096),
         sample((const char *)big_static, sizeof big_static, 4093),
         sample((const char *)brace_zero, sizeof brace_zero, 4091), sample(tagged_one.rest, sizeof tagged_one.rest, 487));
  big[0] = 1;
  big[sizeof big - 1] = 2;
  big_static[29999999] = 3;
  brace_zero[19999999] = 4;
  printf("written: %d %d %d %lld %lld\n", big[0], big[sizeof big - 1], big_static[29999999], brace_zero[19999999],
         sample(big, sizeof big, 4096));
  printf("text: %s %d %lld\n", text, text[2], sample(text + 2, sizeof text - 2, 409));
  printf("tagged: %d %d\n", tagged_one.first, tagged_one.rest[9999]);
  for (int i = 0; i < 7; i++)
    printf("rec %d: %d %d '%s' %lld\n", i, recs[i].a, recs[i].b, recs[i].name, recs[i].c);
  printf("last rec: %d %lld\n", recs[999].a, recs[999].c);
  printf("replaced: %d %d '%s' %lld\n", replaced[0].a, replaced[0].b, replaced[0].name, replaced[0].c);
  for (int r = 0; r < 4; r++) printf("grid %d: %d %d %d %d %d\n", r, grid[r][0], grid[r][1], grid[r][2], grid[r][3], grid[r][4]);
  printf("union: %s %d\n", uw.bytes, uw.bytes[7]);
  for (int i = 0; i < 4; i++) printf("nested %d: '%s' %d %d\n", i, nested.in[i].pad, nested.in[i].pad[2], nested.in[i].v);
  printf("tail: %d\n", nested.tail);
  int a = counter();
  int b = counter();
  printf("counter: %d %d\n", a, b);
  return 0;
}
