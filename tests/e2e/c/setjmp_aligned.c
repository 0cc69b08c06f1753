/* The setjmp recipe with its buffer aligned: msvcrt's _setjmp saves the XMM
   registers with aligned moves, so the 256-byte buffer must sit on a
   16-byte boundary, also as a member after an 8-byte one (as an
   interpreter keeps it in its state record): declared with
   __attribute__((aligned(16))) it does, whether the record is a global, a
   local of a deep frame, or on the heap. Jumps out of nested calls from
   each. */
#include <stdio.h>
#include <stdlib.h>

typedef unsigned long long jump_buffer[32] __attribute__((aligned(16)));  /* 256 bytes */
int _setjmp(jump_buffer env, void *frame);
void longjmp(jump_buffer env, int value);

struct state {
  void *top;
  jump_buffer env;
  int depth;
};

static struct state global_state;

static void descend(struct state *s, int depth, int code) {
  s->depth = depth;
  if (depth == 4) longjmp(s->env, code);
  descend(s, depth + 1, code);
}

static int run(struct state *s, const char *where, int code) {
  volatile int rounds = 0;
  int got = _setjmp(s->env, 0);
  rounds = rounds + 1;
  if (got == 0) descend(s, 0, code);
  printf("%s: got=%d rounds=%d depth=%d aligned=%d\n", where, got, rounds, s->depth,
         (int)((unsigned long long)s->env % 16 == 0));
  return got;
}

static int nested(int n) {
  struct state local;
  local.top = &local;
  if (n > 0) return nested(n - 1);
  return run(&local, "local", 22);
}

int main(void) {
  printf("offset=%d size=%d\n", (int)((char *)global_state.env - (char *)&global_state), (int)sizeof(struct state));
  int total = run(&global_state, "global", 11);
  total += nested(5);
  struct state *heap = malloc(sizeof *heap);
  total += run(heap, "heap", 33);
  free(heap);
  printf("total=%d\n", total);
  return 0;
}
