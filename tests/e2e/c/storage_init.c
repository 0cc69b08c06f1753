/* Storage classes and initializers: static locals that keep their value,
   file-scope statics, extern declarations completed later, tentative
   definitions, designated initializers, globals that point into other
   globals and zero-filled remainders. */
#include <stdio.h>
#include <string.h>

/* The file-scope objects are set up entirely by their initializers, and main prints them in
   numbered groups. Later groups write to table, buffer and later through pointers and a
   block-scope extern, so the earlier prints must come first to show the initial values. */
extern int later;
extern int table[];
int tentative;
/* Repeating a definition without an initializer still yields one object, which starts at 0. */
int tentative;
static int file_static = 3;
static int counter(void) { static int n; return ++n; }
static int counter2(void) { static int n = 100; n += 10; return n; }
/* This n is distinct from the one in shared_name2, so the interleaved state stays apart: 1 2, then
   50 51. */
static int shared_name(void) { static int n = 1; return n++; }
static int shared_name2(void) { static int n = 50; return n++; }

struct point { int x, y; };
struct config { const char *name; int values[4]; struct point origin; char flag; };

/* Members left out become zero: "second" gets values 5 0 0 0 and origin 30 0, while "third" has
   all values zero and origin 0 7. */
static struct config configs[3] = {
  {"first", {1, 2, 3, 4}, {10, 20}, 'a'},
  {"second", {5}, {30}, 'b'},
  {.name = "third", .origin = {.y = 7}, .flag = 'c'},
};
/* An initializer without a designator continues after the previous one, so 11 lands at index 8. */
static int sparse[10] = {[2] = 5, [7] = 9, 11};
static struct point pts[] = {{1, 2}, {3, 4}, {5, 6}};
/* Works while table still has no size, since the address needs only the element type. */
static int *ptr_into_table = &table[2];
static const char *messages[] = {"zero", "one", "two"};
static const char greeting[] = "hi there";
static char buffer[16] = "abc";
static double ratios[3] = {0.5, 1.25, -2.0};
static float fvals[2] = {3.5f, -0.25f};
static long long bigs[2] = {-1, 9000000000ll};
static unsigned char bytes[5] = {255, 128, 0, 1};
static short shorts[3] = {-1, 32767, -32768};
static struct point *first_point = pts;
static const char *name_ptr = greeting;
static int pts_count = sizeof pts / sizeof pts[0];
/* Sized by its three characters with no terminator, so it must not be used as a string. */
static char letters[] = {'x', 'y', 'z'};
int table[5] = {10, 20, 30, 40, 50};
int later = 42;

int main(void) {
  printf("1: %d %d %d\n", later, tentative, file_static);
  counter(); counter();
  int c1 = counter(), c2 = counter2(), c3 = counter2();
  printf("2: %d %d %d\n", c1, c2, c3);
  int s1 = shared_name(), s2 = shared_name(), s3 = shared_name2(), s4 = shared_name2();
  printf("3: %d %d %d %d\n", s1, s2, s3, s4);
  for (int i = 0; i < 3; i++)
    printf("4.%d: %s %d %d %d %d %d %c\n", i, configs[i].name, configs[i].values[0], configs[i].values[3],
           configs[i].origin.x, configs[i].origin.y, configs[i].values[1], configs[i].flag);
  for (int i = 0; i < 10; i++) printf("%d ", sparse[i]);
  printf("\n");
  printf("5: %d %d %d %d\n", pts[1].y, *ptr_into_table, first_point[2].x, pts_count);
  printf("6: %s %s %s %d\n", messages[2], name_ptr, buffer, (int)sizeof buffer);
  printf("7: %d %d %d %d\n", (int)(ratios[1] * 100), (int)(ratios[2] * 10), (int)(fvals[0] * 4), (int)(fvals[1] * 100));
  printf("8: %lld %lld %d %d %d %d\n", bigs[0], bigs[1], bytes[0], bytes[1], bytes[3], bytes[4]);
  printf("9: %d %d %d %d\n", shorts[0], shorts[1], shorts[2], (int)sizeof letters);
  /* Local aggregates with designators, partial initializers and strings. */
  struct config local = {.origin = {1, 2}, .name = "local"};
  /* The 5 follows [4] into index 5, then [1] goes back, giving 1 9 0 0 4 5 0 0. */
  int arr[8] = {1, [4] = 4, 5, [1] = 9};
  char text[10] = "hey";
  /* The array has no room for the terminating null, which C permits; hence the print by single
     characters. */
  char exact[3] = "abc";
  printf("10: %s %d %d %d %d\n", local.name, local.values[2], local.origin.y, local.flag, (int)sizeof local);
  for (int i = 0; i < 8; i++) printf("%d ", arr[i]);
  printf("\n");
  printf("11: %s %d %d %c%c%c\n", text, text[5], text[9], exact[0], exact[1], exact[2]);
  /* Statics keep modifications between calls through pointers. */
  int *tp = table;
  tp[4] += 5;
  /* The pointer refers to table[2], so index 1 changes table[3]. */
  ptr_into_table[1] = -1;
  printf("12: %d %d\n", table[4], table[3]);
  /* Replaces the terminator of "abc"; the zero-filled remainder still ends the string until strcpy
     appends "ef" at index 4. */
  buffer[3] = 'd';
  strcpy(buffer + 4, "ef");
  printf("13: %s\n", buffer);
  /* Block-scope extern refers to the file-scope object. */
  {
    extern int later;
    later++;
  }
  printf("14: %d\n", later);
  /* Compound literals. */
  struct point *cp = &(struct point){8, 9};
  /* Unnamed arrays in a block live until that block ends, so ca stays valid for the print below. */
  int *ca = (int[]){3, 1, 4, 1, 5};
  printf("15: %d %d %d\n", cp->x + cp->y, ca[2], ca[4]);
  return 0;
}
