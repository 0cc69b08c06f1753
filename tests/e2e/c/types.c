/* Unions, enums, bit-fields, static locals, function pointers, compound
   literals, typedefs and sizeof. */
#include <stdio.h>
/* Exercises small language features one after another in main and prints what each yields. The
   helpers give main something to call directly, through a pointer, through the ops table and
   through apply. Several printed values depend on the platform's type sizes, byte order and
   bit-field layout. The exit status is f.hi, so it is 200 and not zero. */
typedef struct { unsigned lo : 3; int mid : 5; unsigned hi : 8; } flags_t;
typedef union { int i; unsigned char bytes[4]; } word_t;
typedef int (*binop)(int, int);

int add(int a, int b) { return a + b; }
int mul(int a, int b) { return a * b; }

int apply(binop f, int a, int b) { return f(a, b); }

/* The static id outlives the call, and the old value is returned: the first three calls give 100,
   101 and 102. */
int next_id(void) {
  static int id = 100;
  return id++;
}

struct node { int value; struct node *next; };

int list_sum(struct node *n) {
  int s = 0;
  for (; n; n = n->next) s += n->value;
  return s;
}

binop ops[2] = {add, mul};

int main(void) {
  flags_t f = {0};
  /* Three unsigned bits keep 13 modulo 8, which is 5. */
  f.lo = 13;
  f.mid = -3;
  f.hi = 200;
  printf("bits=%d %d %d\n", f.lo, f.mid, f.hi);
  /* -3 + 20 is 17, past the 5-bit signed maximum of 15; with two's complement wrapping it reads
     back as -15. */
  f.mid += 20;
  printf("mid=%d size=%d\n", f.mid, (int)sizeof(flags_t));
  word_t w;
  w.i = 0x01020304;
  /* On a little-endian machine bytes[0] is the low byte, 4, and bytes[3] is 1. */
  printf("bytes=%d %d size=%d\n", w.bytes[0], w.bytes[3], (int)sizeof w);
  binop op = mul;
  printf("apply=%d %d %d %d\n", apply(add, 3, 4), apply(op, 3, 4), op(5, 6), ops[0](1, 2));
  int (*fp)(int, int) = add;
  printf("fp=%d\n", fp(10, 20));
  int id1 = next_id(), id2 = next_id(), id3 = next_id();
  printf("ids=%d %d %d\n", id1, id2, id3);
  struct node c = {3, 0}, b = {2, &c}, a = {1, &b};
  printf("list=%d\n", list_sum(&a));
  /* The unnamed array lives until main's block ends, so arr stays valid. */
  int *arr = (int[]){7, 8, 9};
  struct node lit = (struct node){.value = 42};
  printf("lit=%d %d %d\n", arr[2], lit.value, lit.next == 0);
  enum { A, B = 10, C } e = C;
  printf("enum=%d sizes=%d %d %d %d %d\n", e, (int)sizeof(char), (int)sizeof(short), (int)sizeof(long),
         (int)sizeof(long long), (int)sizeof(double));
  char s[] = "hello";
  printf("sizeof s=%d elems=%d\n", (int)sizeof s, (int)(sizeof(s) / sizeof(s[0])));
  double d = 2.5;
  float g = 1.5f;
  d = d * 4 + g;
  int di = (int)d;
  printf("double=%d cast=%d\n", di, (int)(d / 2));
  _Bool flag = 5;
  /* 300 is reduced modulo 256 to 44, while _Bool above turns any nonzero value into 1. */
  unsigned char uc = 300;
  signed char sc = -2;
  printf("flag=%d uc=%d sc=%d\n", flag, uc, sc);
  printf("deref=%d %d\n", (*fp)(1, 2), (*op)(3, 3));
  return f.hi;
}
