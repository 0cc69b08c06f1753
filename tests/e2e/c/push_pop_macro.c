/* #pragma push_macro and pop_macro save a macro's definition and bring it
   back, as gcc does: nested pushes, a name undefined when pushed, a
   function-like macro, a pop with nothing pushed, and #ifdef between. */
#include <stdio.h>

#define X 1
#pragma push_macro("X")
#undef X
#define X 2
static int x_inside(void) { return X; }
#pragma pop_macro("X")
static int x_after(void) { return X; }

#pragma push_macro("X")
#undef X
#define X 3
#pragma push_macro("X")
#undef X
#define X 4
static int nested_inner(void) { return X; }
#pragma pop_macro("X")
static int nested_middle(void) { return X; }
#pragma pop_macro("X")
static int nested_outer(void) { return X; }

/* Undefined when pushed: undefined again after the pop. */
#pragma push_macro("Y")
#define Y 7
static int y_inside(void) { return Y; }
#pragma pop_macro("Y")
#ifdef Y
static int y_defined_after(void) { return 1; }
#else
static int y_defined_after(void) { return 0; }
#endif

/* A function-like macro comes back with its parameters. */
#define TWICE(a) ((a) * 2)
#pragma push_macro("TWICE")
#undef TWICE
#define TWICE(a) ((a) + (a) + 100)
static int twice_inside(void) { return TWICE(5); }
#pragma pop_macro("TWICE")
static int twice_after(void) { return TWICE(5); }

/* An object-like macro replaced by a function-like one of the same name. */
#define Z 11
#pragma push_macro("Z")
#undef Z
#define Z(v) (v - 1)
static int z_inside(void) { return Z(11); }
#pragma pop_macro("Z")
static int z_after(void) { return Z; }

/* A pop with nothing pushed changes nothing. */
#define W 5
#pragma pop_macro("W")
static int w_after(void) { return W; }

/* Spaces inside the parentheses are allowed. */
#pragma push_macro ( "W" )
#undef W
#pragma pop_macro( "W" )
static int w_spaced(void) { return W; }

int main(void) {
  printf("x_inside=%d\n", x_inside());
  printf("x_after=%d\n", x_after());
  printf("nested_inner=%d\n", nested_inner());
  printf("nested_middle=%d\n", nested_middle());
  printf("nested_outer=%d\n", nested_outer());
  printf("y_inside=%d\n", y_inside());
  printf("y_defined_after=%d\n", y_defined_after());
  printf("twice_inside=%d\n", twice_inside());
  printf("twice_after=%d\n", twice_after());
  printf("z_inside=%d\n", z_inside());
  printf("z_after=%d\n", z_after());
  printf("w_after=%d\n", w_after());
  printf("w_spaced=%d\n", w_spaced());
  return 0;
}
