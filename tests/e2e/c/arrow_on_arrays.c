/* -> applies to an array of records after the array decays to a pointer to
   its first element (C11 6.3.2.1): b->len is b[0].len, (b + 1)->len is
   b[1].len; the idiom of a one-element array used as a handle. */
#include <stdio.h>

struct pb {
  int len;
  char *text;
};

struct holder {
  struct pb items[2];
  int count;
};

static struct pb globals[2];

static int total(struct holder *h) { return h->items->len + (h->items + 1)->len + h->count; }

int main(void) {
  struct pb b[1];
  struct holder h;
  b->len = 40;
  b->text = "handle";
  globals->len = 7;
  (globals + 1)->len = 9;
  h.items->len = 100;
  h.items[1].len = 20;
  h.count = 3;
  printf("b->len=%d b[0].len=%d\n", b->len, b[0].len);
  printf("b->text=%s\n", b->text);
  printf("globals->len=%d globals[1].len=%d\n", globals->len, globals[1].len);
  printf("total(&h)=%d\n", total(&h));
  b->len += 2;
  printf("b->len after +=2: %d\n", b->len);
  return 0;
}
