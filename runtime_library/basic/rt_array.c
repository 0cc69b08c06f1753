/* The ARRAY statements: SORT, SCAN, INSERT, DELETE, COPY, REVERSE, SHIFT,
 * SWAP and UNIQUE.
 *
 * Every array element is 8 bytes: an integer, a double, a SINGLE's 4-byte
 * float in its first 4 bytes, or a pointer to a string the array owns
 * (null is the empty string). The routines take the
 * data pointer and the element count of a run of the array's elements
 * (all of them, or the run a start subscript and a FOR count give);
 * positions are 0-based (the compiled code takes the run's first subscript
 * off). A position outside the array
 * raises error 9 and changes nothing; an array without elements (ERASEd)
 * has no position inside it. The routines with a _str name free
 * the strings they drop and copy the strings they store; the others move
 * 8-byte words, whatever they hold. */
#include "rt_common.h"

#define RT_SUBSCRIPT_OUT_OF_RANGE 9

typedef int (*rt_compare_fn)(u64 a, u64 b);

static int rt_compare_i64(u64 a, u64 b) {
  i64 x = (i64)a;
  i64 y = (i64)b;
  return x < y ? -1 : x > y ? 1 : 0;
}

static double rt_double_of(u64 bits) { return *(double*)&bits; }

/* A SINGLE element's value: the float in the element's first 4 bytes. */
static double rt_single_of(u64 word) {
  u32 bits = (u32)word;
  return (double)*(float*)&bits;
}

/* NaN sorts after every number. */
static int rt_compare_numbers(double x, double y) {
  if (x < y) return -1;
  if (x > y) return 1;
  if (x == y) return 0;
  return x == x ? -1 : y == y ? 1 : 0;
}

static int rt_compare_f64(u64 a, u64 b) { return rt_compare_numbers(rt_double_of(a), rt_double_of(b)); }
static int rt_compare_f32(u64 a, u64 b) { return rt_compare_numbers(rt_single_of(a), rt_single_of(b)); }

/* Strings compare by their bytes, unsigned; null is the empty string. */
static int rt_compare_str(u64 a, u64 b) {
  i64 order = bestof__rt_order((const char*)a, (const char*)b);
  return order < 0 ? -1 : order > 0 ? 1 : 0;
}

static int rt_in_range(i64 count, i64 position) {
  if (position >= 0 && position < count) return 1;
  bestof__rt_raise(RT_SUBSCRIPT_OUT_OF_RANGE);
  return 0;
}

/* ---- SORT: a stable merge sort, insertion sort when no buffer is left ---- */

/* `sign` is 1 for ascending order, -1 for descending; both keep equal
 * elements in their order. */
static void rt_insertion_sort(u64* data, u64 count, rt_compare_fn compare, int sign) {
  u64 i;
  for (i = 1; i < count; i++) {
    u64 value = data[i];
    u64 j = i;
    while (j > 0 && sign * compare(data[j - 1], value) > 0) {
      data[j] = data[j - 1];
      j--;
    }
    data[j] = value;
  }
}

static void rt_sort(u64* data, i64 count, rt_compare_fn compare, int sign) {
  u64 n = count > 0 ? (u64)count : 0;
  u64* buffer;
  u64* from;
  u64* to;
  u64 width;
  if (!data || n < 2) return;
  buffer = (u64*)bestof__rt_alloc(n * sizeof(u64));
  if (!buffer) {
    rt_insertion_sort(data, n, compare, sign);
    return;
  }
  from = data;
  to = buffer;
  for (width = 1; width < n; width *= 2) {
    u64 left;
    u64* swap;
    for (left = 0; left < n; left += 2 * width) {
      u64 middle = left + width < n ? left + width : n;
      u64 right = left + 2 * width < n ? left + 2 * width : n;
      u64 i = left;
      u64 j = middle;
      u64 k = left;
      while (i < middle && j < right) to[k++] = sign * compare(from[j], from[i]) < 0 ? from[j++] : from[i++];
      while (i < middle) to[k++] = from[i++];
      while (j < right) to[k++] = from[j++];
    }
    swap = from;
    from = to;
    to = swap;
  }
  if (from != data) bestof__rt_copy(data, from, n * sizeof(u64));
  bestof__rt_free(buffer);
}

void bestof_array_sort_i64(u64* data, i64 count) { rt_sort(data, count, rt_compare_i64, 1); }

/* Element orders of bestof_array_sort_typed; the front end passes them. */
#define RT_SORT_FLOAT 1
#define RT_SORT_TEXT 2
#define RT_SORT_SINGLE 3

/* Sorts ascending (descend 0) or descending, each kind by its own order:
 * integers by value, floats (doubles or SINGLEs) by value with NaN last,
 * texts by their bytes. */
void bestof_array_sort_typed(u64* data, i64 count, i64 kind, i64 descend) {
  rt_compare_fn compare = kind == RT_SORT_FLOAT    ? rt_compare_f64
                          : kind == RT_SORT_SINGLE ? rt_compare_f32
                          : kind == RT_SORT_TEXT   ? rt_compare_str
                                                   : rt_compare_i64;
  rt_sort(data, count, compare, descend ? -1 : 1);
}

/* Frees the texts of cells [first, count) of a text array and clears the
 * cells: what ERASE, REDIM and the end of a routine leave of its elements. */
void bestof_str_array_free(u64* data, i64 first, i64 count) {
  i64 i;
  if (!data) return;
  for (i = first < 0 ? 0 : first; i < count; i++) {
    bestof__rt_free((void*)data[i]);
    data[i] = 0;
  }
}

/* ---- SCAN: the position of the first element equal to the value, -1 ---- */

i64 bestof_array_scan_i64(const i64* data, i64 count, i64 value) {
  i64 i;
  for (i = 0; data && i < count; i++)
    if (data[i] == value) return i;
  return -1;
}

i64 bestof_array_scan_f64(const double* data, i64 count, double value) {
  i64 i;
  for (i = 0; data && i < count; i++)
    if (data[i] == value) return i;
  return -1;
}

/* A SINGLE array: each element's value compared with the value as a
 * comparison compares them. */
i64 bestof_array_scan_f32(const u64* data, i64 count, double value) {
  i64 i;
  for (i = 0; data && i < count; i++)
    if (rt_single_of(data[i]) == value) return i;
  return -1;
}

/* A value with a fraction sought among integers: each element compared as
 * a double, as a comparison of the two does (2.5 is not found where 2 is). */
i64 bestof_array_scan_i64_f64(const i64* data, i64 count, double value) {
  i64 i;
  for (i = 0; data && i < count; i++)
    if ((double)data[i] == value) return i;
  return -1;
}

i64 bestof_array_scan_str(const u64* data, i64 count, const char* value) {
  i64 i;
  for (i = 0; data && i < count; i++)
    if (rt_compare_str(data[i], (u64)value) == 0) return i;
  return -1;
}

/* ---- INSERT and DELETE keep the element count ---- */

/* INSERT: the value goes to `position`; the elements from there move up
 * one place and the last one is dropped. Returns the element count. */
i64 bestof_array_insert_i64(u64* data, i64 count, i64 position, u64 value) {
  if (!rt_in_range(count, position) || !data) return count;
  bestof__rt_copy(data + position + 1, data + position, (u64)(count - position - 1) * sizeof(u64));
  data[position] = value;
  return count;
}

i64 bestof_array_insert_str(u64* data, i64 count, i64 position, const char* value) {
  char* copy;
  if (!rt_in_range(count, position) || !data) return count;
  copy = bestof__rt_dup(value);
  bestof__rt_free((void*)data[count - 1]);
  return bestof_array_insert_i64(data, count, position, (u64)copy);
}

/* DELETE: the element at `position` goes; the later ones move down one
 * place and the last becomes 0 (the empty string). */
i64 bestof_array_delete_i64(u64* data, i64 count, i64 position) {
  if (!rt_in_range(count, position) || !data) return count;
  bestof__rt_copy(data + position, data + position + 1, (u64)(count - position - 1) * sizeof(u64));
  data[count - 1] = 0;
  return count;
}

i64 bestof_array_delete_str(u64* data, i64 count, i64 position) {
  if (!rt_in_range(count, position) || !data) return count;
  bestof__rt_free((void*)data[position]);
  data[position] = 0;
  return bestof_array_delete_i64(data, count, position);
}

/* ---- COPY: the first run's elements into the second, as many as both
 * hold; two runs of one array may overlap (bestof__rt_copy moves words as
 * memmove does) ---- */

void bestof_array_copy(const u64* source, i64 source_count, u64* target, i64 target_count) {
  i64 n = source_count < target_count ? source_count : target_count;
  if (!source || !target || n <= 0) return;
  bestof__rt_copy(target, source, (u64)n * sizeof(u64));
}

/* Element forms of bestof_array_copy_convert; the front end passes them. */
#define RT_COPY_INTEGER 0
#define RT_COPY_DOUBLE 1
#define RT_COPY_SINGLE 2

/* Between arrays of different number kinds each element is converted as an
 * assignment converts it: a float (from DOUBLE or SINGLE elements) becomes
 * an integer cut toward zero, a NaN or one outside the 64-bit range raising
 * error 6 and giving 0; an integer becomes a float for floating elements,
 * and a float the other width of float; an integer target of `bits` 8, 16
 * or 32 (BYTE, WORD, DWORD) keeps the value modulo 2^bits (0: all 64). */
void bestof_array_copy_convert(const u64* source, i64 source_count, u64* target, i64 target_count, i64 from_form,
                               i64 to_form, i64 bits) {
  i64 n = source_count < target_count ? source_count : target_count, i;
  u64 mask = bits > 0 && bits < 64 ? ((u64)1 << bits) - 1 : ~(u64)0;
  if (!source || !target || source == target) return;
  for (i = 0; i < n; i++) {
    u64 word = source[i];
    double d = from_form == RT_COPY_SINGLE   ? rt_single_of(word)
               : from_form == RT_COPY_DOUBLE ? rt_double_of(word)
                                             : (double)(i64)word;
    if (to_form == RT_COPY_DOUBLE) {
      word = *(u64*)&d;
    } else if (to_form == RT_COPY_SINGLE) {
      float f = (float)d;
      word = *(u32*)&f;
    } else if (from_form != RT_COPY_INTEGER) {
      i64 whole = 0;
      if (d >= -9223372036854775808.0 && d < 9223372036854775808.0) whole = (i64)d;
      else bestof__rt_raise(RT_ERROR_OVERFLOW);
      word = (u64)whole & mask;
    } else {
      word &= mask;
    }
    target[i] = word;
  }
}

/* A `width` above 0 is the length n of a STRING * n target (`wide` 0) or
 * WSTRING * n target (1): each text is copied into the element's own
 * buffer of n characters (bestof_str_fixed_store), which stays where an
 * address VARPTR gave reaches it. Two runs of one array may overlap: the
 * elements are copied from the end when the target lies above the source,
 * so each is read before it is replaced. */
void bestof_array_copy_str(const u64* source, i64 source_count, u64* target, i64 target_count, i64 width, i64 wide) {
  i64 n = source_count < target_count ? source_count : target_count;
  i64 k;
  if (!source || !target || source == target) return;
  for (k = 0; k < n; k++) {
    i64 i = target > source ? n - 1 - k : k;
    char* copy;
    if (width > 0) {
      bestof_str_fixed_store((char**)&target[i], (const char*)source[i], width, wide);
      continue;
    }
    copy = bestof__rt_dup((const char*)source[i]);
    bestof__rt_free((void*)target[i]);
    target[i] = (u64)copy;
  }
}

/* ---- REVERSE and SWAP move words of any kind ---- */

void bestof_array_reverse_i64(u64* data, i64 count) {
  i64 i = 0;
  i64 j = count - 1;
  if (!data) return;
  while (i < j) {
    u64 t = data[i];
    data[i++] = data[j];
    data[j--] = t;
  }
}

void bestof_array_swap_i64(u64* data, i64 count, i64 a, i64 b) {
  u64 t;
  if (!rt_in_range(count, a) || !rt_in_range(count, b) || !data) return;
  t = data[a];
  data[a] = data[b];
  data[b] = t;
}

/* ---- SHIFT: every element moves `places` places up (down when
 * negative); elements moved past an end are dropped and the places left
 * empty take `fill` ---- */

static i64 rt_shift_span(i64 count, i64 places) {
  if (places > count) return count;
  if (places < -count) return -count;
  return places;
}

void bestof_array_shift(u64* data, i64 count, i64 places, u64 fill) {
  i64 i;
  if (!data || count <= 0) return;
  places = rt_shift_span(count, places);
  if (places > 0) {
    bestof__rt_copy(data + places, data, (u64)(count - places) * sizeof(u64));
    for (i = 0; i < places; i++) data[i] = fill;
  } else if (places < 0) {
    bestof__rt_copy(data, data - places, (u64)(count + places) * sizeof(u64));
    for (i = count + places; i < count; i++) data[i] = fill;
  }
}

void bestof_array_shift_str(u64* data, i64 count, i64 places, const char* fill) {
  i64 i;
  i64 from;
  i64 to;
  if (!data || count <= 0) return;
  places = rt_shift_span(count, places);
  if (places == 0) return;
  /* The elements that fall off an end are freed, and their places are
   * cleared before the move, so each string has one owner. */
  from = places > 0 ? count - places : 0;
  to = places > 0 ? count : -places;
  for (i = from; i < to; i++) {
    bestof__rt_free((void*)data[i]);
    data[i] = 0;
  }
  bestof_array_shift(data, count, places, 0);
  from = places > 0 ? 0 : count + places;
  to = places > 0 ? places : count;
  for (i = from; i < to; i++) data[i] = (u64)bestof__rt_dup(fill);
}

/* ---- UNIQUE: the first of each equal value stays, in order, at the
 * front; the places left at the end become 0 (the empty string). Returns
 * how many stay. A hash table keeps the work linear. ---- */

typedef u64 (*rt_hash_fn)(u64 value);

static u64 rt_hash_word(u64 value) {
  value ^= value >> 33;
  value *= 0xFF51AFD7ED558CCDull;
  value ^= value >> 33;
  return value;
}

/* Equal doubles hash alike: 0 and -0 share the bits of 0. */
static u64 rt_hash_f64(u64 value) { return rt_hash_word(rt_double_of(value) == 0.0 ? 0 : value); }
/* A SINGLE element hashes by its float's bits alone. */
static u64 rt_hash_f32(u64 value) { return rt_hash_word(rt_single_of(value) == 0.0 ? 0 : (u32)value); }

/* Every byte of the text counts, zero bytes inside included. */
static u64 rt_hash_str(u64 value) {
  const u8* text = (const u8*)value;
  u64 hash = 0xCBF29CE484222325ull, n = bestof__rt_len((const char*)text), i;
  for (i = 0; i < n; i++) {
    hash ^= text[i];
    hash *= 0x100000001B3ull;
  }
  return hash;
}

static i64 rt_unique(u64* data, i64 count, rt_compare_fn compare, rt_hash_fn hash, int owns_strings) {
  u64 slots = 16;
  u64* table;
  i64 kept = 0;
  i64 i;
  if (!data || count <= 0) return count < 0 ? 0 : count;
  while (slots < (u64)count * 2) slots *= 2;
  table = (u64*)bestof__rt_alloc_zero(slots * sizeof(u64));
  if (!table) {
    bestof__rt_raise(7); /* Out of memory */
    return count;
  }
  for (i = 0; i < count; i++) {
    u64 value = data[i];
    u64 at = hash(value) & (slots - 1);
    int seen = 0;
    /* The table holds positions + 1 of the kept elements; 0 is free. */
    while (table[at]) {
      if (compare(data[table[at] - 1], value) == 0) {
        seen = 1;
        break;
      }
      at = (at + 1) & (slots - 1);
    }
    if (seen) {
      if (owns_strings) bestof__rt_free((void*)value);
      continue;
    }
    data[kept] = value;
    table[at] = (u64)kept + 1;
    kept++;
  }
  for (i = kept; i < count; i++) data[i] = 0;
  bestof__rt_free(table);
  return kept;
}

/* NaN equals nothing, so every NaN stays. */
static int rt_equal_f64(u64 a, u64 b) { return rt_double_of(a) == rt_double_of(b) ? 0 : 1; }
static int rt_equal_f32(u64 a, u64 b) { return rt_single_of(a) == rt_single_of(b) ? 0 : 1; }

i64 bestof_array_unique(u64* data, i64 count) { return rt_unique(data, count, rt_compare_i64, rt_hash_word, 0); }
i64 bestof_array_unique_f64(u64* data, i64 count) { return rt_unique(data, count, rt_equal_f64, rt_hash_f64, 0); }
i64 bestof_array_unique_f32(u64* data, i64 count) { return rt_unique(data, count, rt_equal_f32, rt_hash_f32, 0); }
i64 bestof_array_unique_str(u64* data, i64 count) { return rt_unique(data, count, rt_compare_str, rt_hash_str, 1); }
