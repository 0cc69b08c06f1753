/* The return points of GOSUB. Each routine that uses GOSUB keeps a record
 * in its frame: a pointer to the stack of return points, that stack's
 * capacity, and the first cells of the stack itself, which serve until a
 * GOSUB nests deeper. The compiled code pushes and pops in place; this
 * part moves the stack to the heap and grows it, and releases it when the
 * routine leaves. */
#include "rt_common.h"

typedef struct {
  i64* cells;
  i64 capacity;
  i64 inline_cells[1]; /* the record's own cells; the compiled code sizes them */
} rt_gosub_stack;

/* Return points one routine may hold: a GOSUB that never returns raises
 * "Out of stack space" here instead of taking all memory. */
#define RT_GOSUB_MAX_DEPTH ((i64)1 << 20)

/* Makes room for one more return point when the stack is full: 1 when
 * there is room; else error 28 is raised, and without a handler to take it
 * 0 (the GOSUB is not made). */
i64 bestof_gosub_grow(rt_gosub_stack* stack) {
  i64 capacity = stack->capacity * 2;
  i64* grown;
  if (capacity > RT_GOSUB_MAX_DEPTH) {
    bestof__rt_raise(28);
    return 0;
  }
  if (stack->cells == stack->inline_cells) {
    grown = (i64*)bestof__rt_alloc((u64)capacity * sizeof(i64));
    if (grown) bestof__rt_copy(grown, stack->cells, (u64)stack->capacity * sizeof(i64));
  } else {
    grown = (i64*)bestof__rt_realloc(stack->cells, (u64)capacity * sizeof(i64));
  }
  if (!grown) {
    bestof__rt_raise(7);
    return 0;
  }
  stack->cells = grown;
  stack->capacity = capacity;
  return 1;
}

/* At each way out of the routine: frees a stack that moved to the heap. */
void bestof_gosub_release(rt_gosub_stack* stack) {
  if (stack->cells != stack->inline_cells) bestof__rt_free(stack->cells);
}
