/* Bit-fields laid out as mingw gcc lays them out on x86_64-w64-mingw32 (the
   Microsoft layout): a zero-width bit-field right after a bit-field closes
   its unit and aligns what follows to its type; first in a record, after
   an ordinary member, after another zero-width one or in a union it
   changes nothing. A change of the declared type's size starts a new unit;
   a _Bool field stores the truth of the value it is given. Sizes, offsets
   and the bytes a write through a field changes. */
#include <stddef.h>
#include <stdio.h>
#include <string.h>

struct after_member { char c; int : 0; char d; };
struct after_field { char c : 4; int : 0; char d; };
struct first { int : 0; char c; };
struct twice { char a : 3; int : 0; long long : 0; char b; };
struct wider { char a : 4; long long : 0; char b : 4; };
struct same_size { char a : 4; unsigned char : 0; char b : 4; };
struct at_end { char a : 2; int : 0; };
struct sizes { char a : 3; int b : 5; short c : 2; short d : 3; };
struct bools { _Bool flag : 1; char rest : 3; };
union in_union { char a : 3; int : 0; };
struct holder { struct after_member items[3]; };

static void show_bytes(const char *label, const unsigned char *bytes, int n) {
  printf("%s=", label);
  for (int i = 0; i < n; i++) printf("%d%s", bytes[i], i + 1 < n ? "," : "\n");
}

int main(void) {
  printf("after_member size=%d d=%d\n", (int)sizeof(struct after_member), (int)offsetof(struct after_member, d));
  printf("after_field size=%d d=%d\n", (int)sizeof(struct after_field), (int)offsetof(struct after_field, d));
  printf("first size=%d c=%d\n", (int)sizeof(struct first), (int)offsetof(struct first, c));
  printf("twice size=%d b=%d align=%d\n", (int)sizeof(struct twice), (int)offsetof(struct twice, b),
         (int)_Alignof(struct twice));
  printf("wider size=%d align=%d\n", (int)sizeof(struct wider), (int)_Alignof(struct wider));
  printf("same_size size=%d\n", (int)sizeof(struct same_size));
  printf("at_end size=%d align=%d\n", (int)sizeof(struct at_end), (int)_Alignof(struct at_end));
  printf("sizes size=%d\n", (int)sizeof(struct sizes));
  printf("in_union size=%d align=%d\n", (int)sizeof(union in_union), (int)_Alignof(union in_union));
  printf("holder size=%d\n", (int)sizeof(struct holder));

  /* A write through an element's last member stays inside the element. */
  struct holder h;
  memset(&h, 0xAA, sizeof h);
  for (int i = 0; i < 3; i++) h.items[i].d = (char)(i + 1);
  show_bytes("holder", (const unsigned char *)&h, (int)sizeof h);

  struct same_size s;
  memset(&s, 0, sizeof s);
  s.a = -1;
  s.b = 5;
  show_bytes("same_size", (const unsigned char *)&s, (int)sizeof s);

  struct wider w;
  memset(&w, 0, sizeof w);
  w.a = 3;
  w.b = -2;
  show_bytes("wider", (const unsigned char *)&w, (int)sizeof w);

  struct bools b;
  memset(&b, 0, sizeof b);
  int big = 0x100;
  b.flag = big;
  b.rest = 2;
  printf("flag=%d rest=%d\n", b.flag, b.rest);
  b.flag = 0.25;
  printf("flag=%d\n", b.flag);
  static struct bools sb = {256, 1};
  printf("static flag=%d\n", sb.flag);
  return 0;
}
