/* Bit-fields: signed fields extend their sign, unsigned fields wrap at
   their width, neighbours stay untouched, and compound assignment,
   increments and conditions work on fields. */
#include <stdio.h>
#include <string.h>

/* Bit-field records are written, wrapped, copied and read back, and main prints the values after
   each group of changes. One flags object runs through most of main, so later output depends on
   the order of the earlier assignments. The other records test mixed member types and passing or
   returning packed dates by value. */
struct flags {
  unsigned ready : 1;
  unsigned mode : 3;
  int delta : 5;
  unsigned count : 7;
  unsigned wide : 16;
};
struct mixed {
  char tag;
  int lo : 4;
  int hi : 4;
  unsigned rest : 24;
  long long after;
};
struct packed_date { unsigned day : 5, month : 4, year : 12; };

/* Builds a decimal yyyymmdd number: 2024, 2, 29 gives 20240229. */
static unsigned pack(struct packed_date d) { return d.year * 10000 + d.month * 100 + d.day; }
static struct packed_date make_date(int y, int m, int d) {
  struct packed_date r;
  r.year = y; r.month = m; r.day = d;
  return r;
}

int main(void) {
  struct flags f;
  memset(&f, 0, sizeof f);
  f.ready = 1; f.mode = 5; f.delta = -3; f.count = 100; f.wide = 65535;
  printf("1: %d %d %d %d %d\n", f.ready, f.mode, f.delta, f.count, f.wide);
  f.mode = 9;          /* wraps to 1 */
  f.delta = 15;        /* largest positive */
  /* 100 + 30 is 130, which leaves 2 in seven bits. */
  f.count += 30;       /* wraps at 128 */
  f.wide++;            /* wraps at 65536 */
  printf("2: %d %d %d %d %d\n", f.ready, f.mode, f.delta, f.count, f.wide);
  f.delta += 1;        /* wraps to -16 */
  f.ready = 2;         /* keeps the low bit: 0 */
  printf("3: %d %d %d\n", f.delta, f.ready, f.mode);
  f.delta = -1;
  printf("4: %d %d %d\n", f.delta < 0, f.delta * 3, f.delta >> 1);
  unsigned raw;
  /* The widths add up to 32 bits, so raw takes in the whole record. With fields filled from the
     lowest bit up, mode 1, delta -1 and count 2 give 0x5F2. */
  memcpy(&raw, &f, sizeof raw);
  printf("5: %x %d\n", raw, (int)sizeof f);

  struct mixed m = {'x', -8, 7, 0xABCDEF, 99};
  printf("6: %c %d %d %x %lld\n", m.tag, m.lo, m.hi, m.rest, m.after);
  m.lo = m.hi;
  m.hi = -m.hi;
  /* The top four bits fall out of the 24-bit field: 0xABCDEF becomes 0xBCDEF0. */
  m.rest <<= 4;
  printf("7: %d %d %x %d\n", m.lo, m.hi, m.rest, (int)sizeof m);
  int sum = 0;
  /* The bound must stay below 7, the field's largest value; a test for <= 7 could not fail. The
     sum of -8 to 6 is -15. */
  for (m.lo = -8; m.lo < 7; m.lo++) sum += m.lo;
  printf("8: %d %d\n", sum, m.lo);

  struct packed_date d = make_date(2024, 2, 29);
  printf("9: %u %d\n", pack(d), (int)sizeof d);
  struct packed_date e = d;
  e.day = 31; e.month = 12;
  printf("10: %u %u\n", pack(d), pack(e));
  /* Initialisers follow declaration order, day first, so {1, 2, 3} packs to 30201. */
  struct packed_date list[3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  printf("11: %u %u %u\n", pack(list[0]), pack(list[1]), list[2].year);
  struct flags *p = &f;
  p->mode = 6;
  p->count = p->mode * 20;
  printf("12: %d %d %d\n", p->mode, p->count, p->mode ? 1 : 2);
  unsigned long long big = f.count;
  int as_int = f.mode;
  printf("13: %llu %d %d\n", big, as_int, f.count + f.mode);
  return 0;
}
