/* Arrays of every element kind: ARRAY SORT by the elements' own order, and
 * the release of a text array's elements.
 *
 * An array is a block of 8-byte cells: integers (and currency, pointers) as
 * i64, SINGLE, DOUBLE and EXT as doubles, STRING and WSTRING as pointers to
 * heap texts (null reads as the empty text). */
#include "rt_common.h"

/* Element kinds of bestof_array_sort_typed; the front end passes them. */
enum {
  RT_SORT_INTEGER = 0,
  RT_SORT_FLOAT = 1,
  RT_SORT_TEXT = 2
};

static int rt_sort_compare_integer(u64 a, u64 b) {
  i64 x = (i64)a, y = (i64)b;
  return x < y ? -1 : x > y ? 1 : 0;
}

/* Numeric order; a NaN sorts after every number, so the order stays total
 * and the merge never sees an inconsistent answer. */
static int rt_sort_compare_float(u64 a, u64 b) {
  union {
    u64 bits;
    double value;
  } ua, ub;
  double x, y;
  int x_nan, y_nan;
  ua.bits = a;
  ub.bits = b;
  x = ua.value;
  y = ub.value;
  x_nan = x != x;
  y_nan = y != y;
  if (x_nan || y_nan) return x_nan - y_nan;
  return x < y ? -1 : x > y ? 1 : 0;
}

/* Byte order of the texts, unsigned, a shorter text before a longer one
 * that begins with it: "B" < "a" and "ab" < "abc". */
static int rt_sort_compare_text(u64 a, u64 b) {
  const u8* x = (const u8*)a;
  const u8* y = (const u8*)b;
  u64 i = 0;
  if (!x) x = (const u8*)"";
  if (!y) y = (const u8*)"";
  while (x[i] && x[i] == y[i]) i++;
  return x[i] < y[i] ? -1 : x[i] > y[i] ? 1 : 0;
}

static int rt_sort_compare(i64 kind, u64 a, u64 b) {
  if (kind == RT_SORT_FLOAT) return rt_sort_compare_float(a, b);
  if (kind == RT_SORT_TEXT) return rt_sort_compare_text(a, b);
  return rt_sort_compare_integer(a, b);
}

/* True when `b` must come before `a`: stable in both directions, so equal
 * elements keep their order whether sorted ascending or descending. */
static int rt_sort_before(i64 kind, int descend, u64 b, u64 a) {
  int order = rt_sort_compare(kind, b, a);
  return descend ? order > 0 : order < 0;
}

/* Insertion sort of cells [0, count): for short runs, and for any array
 * when no scratch block can be had. */
static void rt_sort_insertion(u64* cells, i64 count, i64 kind, int descend) {
  i64 i, j;
  for (i = 1; i < count; i++) {
    u64 moving = cells[i];
    for (j = i; j > 0 && rt_sort_before(kind, descend, moving, cells[j - 1]); j--) cells[j] = cells[j - 1];
    cells[j] = moving;
  }
}

/* Merges the sorted runs [from, middle) and [middle, to) of `source` into
 * `target`. */
static void rt_sort_merge(const u64* source, u64* target, i64 from, i64 middle, i64 to, i64 kind, int descend) {
  i64 left = from, right = middle, out = from;
  while (left < middle && right < to) {
    if (rt_sort_before(kind, descend, source[right], source[left]))
      target[out++] = source[right++];
    else
      target[out++] = source[left++];
  }
  while (left < middle) target[out++] = source[left++];
  while (right < to) target[out++] = source[right++];
}

#define RT_SORT_RUN 16

/* Sorts `count` cells at `data` ascending (descend 0) or descending, each
 * kind by its own order. Bottom-up merge sort over runs sorted by insertion:
 * n log n comparisons and stable. */
void bestof_array_sort_typed(void* data, i64 count, i64 kind, i64 descend) {
  u64* cells = (u64*)data;
  u64* scratch;
  u64* source;
  u64* target;
  i64 width, from;
  int down = descend != 0;
  if (!cells || count < 2) return;
  scratch = count > RT_SORT_RUN ? (u64*)bestof__rt_alloc((u64)count * 8u) : (u64*)RT_NULL;
  if (!scratch) {
    rt_sort_insertion(cells, count, kind, down);
    return;
  }
  for (from = 0; from < count; from += RT_SORT_RUN)
    rt_sort_insertion(cells + from, count - from < RT_SORT_RUN ? count - from : RT_SORT_RUN, kind, down);
  source = cells;
  target = scratch;
  for (width = RT_SORT_RUN; width < count; width *= 2) {
    u64* swap;
    for (from = 0; from < count; from += 2 * width) {
      i64 middle = from + width < count ? from + width : count;
      i64 to = from + 2 * width < count ? from + 2 * width : count;
      rt_sort_merge(source, target, from, middle, to, kind, down);
    }
    swap = source;
    source = target;
    target = swap;
  }
  if (source != cells) bestof__rt_copy(cells, source, (u64)count * 8u);
  bestof__rt_free(scratch);
}

/* Frees the texts of cells [first, count) of a text array and clears the
 * cells: what ERASE, REDIM and the end of a routine leave of its elements. */
void bestof_str_array_free(void* data, i64 first, i64 count) {
  char** cells = (char**)data;
  i64 i;
  if (!cells) return;
  for (i = first < 0 ? 0 : first; i < count; i++) {
    bestof__rt_free(cells[i]);
    cells[i] = (char*)RT_NULL;
  }
}
