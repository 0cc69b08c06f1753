/* Large records: copies of several kilobytes by assignment, as arguments
   and as results, arrays of large records and records with large arrays
   nested inside each other. */
#include <stdio.h>
#include <string.h>

struct page { int id; char data[5000]; long long checksum; };
struct book { struct page pages[3]; int count; };

static long long sum_page(struct page p) {
  long long s = p.id;
  for (int i = 0; i < 5000; i++) s += p.data[i];
  p.data[0] = 99;  /* a change of the callee's own copy */
  return s + p.checksum;
}
static struct page make_page(int id) {
  struct page p;
  p.id = id;
  for (int i = 0; i < 5000; i++) p.data[i] = (char)((i * 7 + id) % 100);
  p.checksum = id * 1000ll;
  return p;
}
static struct book bind(struct page a, struct page b, struct page c) {
  struct book bk;
  bk.pages[0] = a;
  bk.pages[1] = b;
  bk.pages[2] = c;
  bk.count = 3;
  return bk;
}

int main(void) {
  struct page p1 = make_page(1);
  struct page p2 = p1;
  p2.id = 2;
  p2.data[4999] = 1;
  printf("1: %lld %lld %d %d\n", sum_page(p1), sum_page(p2), p1.data[0], p2.data[4999]);
  static struct book shelf[2];
  shelf[0] = bind(make_page(3), p1, p2);
  shelf[1] = shelf[0];
  shelf[1].pages[2] = make_page(9);
  long long total = 0;
  for (int b = 0; b < 2; b++)
    for (int i = 0; i < shelf[b].count; i++) total += sum_page(shelf[b].pages[i]);
  printf("2: %lld %d %d\n", total, shelf[0].pages[2].id, shelf[1].pages[2].id);
  struct book copy = shelf[1];
  memset(&shelf[1], 0, sizeof shelf[1]);
  printf("3: %d %d %d %d\n", copy.pages[0].id, copy.pages[1].data[10], shelf[1].count, (int)sizeof(struct book));
  return 0;
}
