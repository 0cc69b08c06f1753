/* setjmp as the C run-time DLL has it: msvcrt's _setjmp takes the frame
   that longjmp unwinds to as its second argument, and with 0 longjmp
   restores the registers without unwinding (korvex writes no unwind
   tables). A jump out of nested calls, a second jump to the same buffer,
   and locals kept in volatile objects across the jump. */
#include <stdio.h>

typedef unsigned long long jump_buffer[32];  /* 256 bytes, as msvcrt's jmp_buf */
int _setjmp(jump_buffer env, void *frame);
void longjmp(jump_buffer env, int value);

static jump_buffer env;
static int depth_reached;

static void descend(int depth, int code) {
  depth_reached = depth;
  if (depth == 5) longjmp(env, code);
  descend(depth + 1, code);
}

int main(void) {
  volatile int rounds = 0;
  int code = _setjmp(env, 0);
  printf("code=%d rounds=%d\n", code, rounds);
  rounds = rounds + 1;
  if (code == 0) descend(0, 11);
  if (code == 11) descend(2, 22);
  printf("depth_reached=%d\n", depth_reached);
  printf("rounds=%d\n", rounds);
  return 0;
}
