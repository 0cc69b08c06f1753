/* Globals of every kind sit on their natural alignment, whatever was placed
   before them: initialised ones in .data, zero ones in .bss, constants in
   .rdata, statics and arrays and structs alike. */

struct pair {
  char tag;
  double value;
};
struct wide {
  long long a;
  long long b;
};

/* One-byte objects sit between the wider ones, so an object placed directly after a char would
   start at an odd address unless padding is added. */
char c1 = 1;
double d1 = 2.0;
char c2 = 3;
long long ll1 = 4;
char c3 = 5;
int i1 = 6;
char c4 = 7;
short s1 = 8;
char c5 = 9;
struct pair p1 = {'p', 1.5};
char c6 = 10;
double arr1[3] = {1.0, 2.0, 3.0};
char c7 = 11;
void* ptr1 = &c1;
char c8 = 12;
struct wide w1 = {1, 2};

/* These have no initializer, so they start at zero; the zp1 and zarr1 neighbours are stored to
   later. */
char zc1;
double zd1;
char zc2;
long long zll1;
char zc3;
int zi1;
char zc4;
short zs1;
char zc5;
struct pair zp1;
char zc6;
int zarr1[5];

static char sc1 = 1;
static double sd1 = 3.5;
static char szc1;
static long long szll1;

const char kc1 = 1;
const double kd1 = 4.5;
const char kc2 = 2;
const int ki1 = 7;

static int misaligned(const void* address, unsigned long long alignment) {
  /* A remainder of 0 means aligned: address 0x1004 gives 0 for alignment 4 but 4 for alignment 8.
     The alignment must not be zero. */
  return (int)((unsigned long long)address % alignment);
}

#define CHECK(name, object, alignment) \
  printf("%s %d\n", name, misaligned(&(object), alignment))
/* Doubles are printed as truncated hundredths, so 1.5 shows as 150. The values used here are exact
   in binary. */
#define CENTS(x) ((int)((x) * 100))

int main(void) {
  CHECK("d1", d1, 8);
  CHECK("ll1", ll1, 8);
  CHECK("i1", i1, 4);
  CHECK("s1", s1, 2);
  CHECK("p1", p1, 8);
  CHECK("arr1", arr1, 8);
  CHECK("ptr1", ptr1, 8);
  CHECK("w1", w1, 8);
  CHECK("zd1", zd1, 8);
  CHECK("zll1", zll1, 8);
  CHECK("zi1", zi1, 4);
  CHECK("zs1", zs1, 2);
  CHECK("zp1", zp1, 8);
  CHECK("zarr1", zarr1, 4);
  CHECK("sd1", sd1, 8);
  CHECK("szll1", szll1, 8);
  CHECK("kd1", kd1, 8);
  CHECK("ki1", ki1, 4);
  /* The values themselves survive the padding. */
  printf("%d %d %d %d %d %d %d %d %d %c %d %d %d %d %d\n", c1, CENTS(d1), c2, (int)ll1, c3, i1, c4, s1, c5,
         p1.tag, CENTS(p1.value), CENTS(arr1[2]), c8, ptr1 == &c1, (int)w1.b);
  printf("%d %d %d %d %d %d %d\n", sc1, CENTS(sd1), szc1, (int)szll1, kc1 + kc2, ki1, CENTS(kd1));
  /* After these stores zc1 and zc6 must still print 0, which shows that no write spilled into
     them. */
  zd1 = 1.25;
  zll1 = 5;
  zp1.value = 2.5;
  zarr1[4] = 9;
  printf("%d %d %d %d %d %d\n", CENTS(zd1), (int)zll1, CENTS(zp1.value), zarr1[4], zc1, zc6);
  return 0;
}
