/* Every read and write of a volatile object stays, in order, at every
   optimisation level: volatile locals, record members, array elements,
   floating objects and objects reached through pointers keep the values
   their last stores gave them, where a store with no read before the next
   one could otherwise be dropped. The accesses themselves are checked in
   the -S listing (tests/driver/c_real_code_test.cpp) and by
   volatile_spin_wait.c. */
#include <stdio.h>

struct device {
  volatile unsigned status;
  volatile unsigned char data[4];
};

/* The stores to x follow one another with no read in between. */
static int last_store_wins(void) {
  volatile int x;
  x = 1;
  x = 2;
  x = 3;
  return x;
}

static unsigned poll(struct device *d, int rounds) {
  unsigned seen = 0;
  for (int i = 0; i < rounds; i++) {
    d->status = d->status + 1;
    seen += d->status;
    d->data[i & 3] = (unsigned char)(d->data[i & 3] + i);
  }
  return seen;
}

static int through_pointer(volatile int *p) {
  *p = 5;
  *p += 2;
  (*p)++;
  return *p;
}

int main(void) {
  printf("last_store_wins()=%d\n", last_store_wins());

  struct device d = {0, {0, 0, 0, 0}};
  unsigned seen = poll(&d, 10);
  printf("poll(&d, 10)=%u status=%u data=%d,%d,%d,%d\n", seen, d.status, d.data[0], d.data[1], d.data[2], d.data[3]);

  volatile int local = 0;
  int result = through_pointer(&local);
  printf("through_pointer(&local)=%d local=%d\n", result, local);

  volatile double sum = 0.0;
  for (int i = 1; i <= 4; i++) sum = sum + i * 0.5;
  printf("sum*100=%d\n", (int)(sum * 100));
  return 0;
}
