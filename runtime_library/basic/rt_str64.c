/* Length-counted strings: pb_str64 holds 8-bit characters, pb_wstr64
 * 16-bit code units; embedded NULs are allowed. Both are the same record
 * (data, length, capacity, flags) and share one implementation that works
 * on elements of either width.
 *
 * Status results: 0 success, -1 a null handle or pointer, -2 a length that
 * overflows 64 bits (or a failed number formatting), -3 a fixed buffer too
 * small, -4 a size that cannot be represented (a wide string of 2^63 units
 * or more), -5 no memory. A failed operation leaves its destination as it
 * was. Buffers come from the process heap. */
#include "rt_common.h"

/* Flag bits of a handle. */
#define RT_S64_OWNED 1u /* the buffer is the handle's own */
#define RT_S64_FIXED 2u /* the caller's buffer: never grown, never freed */
#define RT_S64_TOP_BIT (1ull << 63)

typedef struct pb_str64 {
  u8* data; /* NUL-terminated after `length` whenever there is room */
  u64 length;
  u64 capacity; /* characters the buffer holds, the NUL included */
  u64 flags;
} pb_str64;

typedef struct pb_wstr64 {
  u16* data;
  u64 length;
  u64 capacity;
  u64 flags;
} pb_wstr64;

/* Either handle, seen with its element width (1 or 2 bytes). */
typedef struct rt_s64 {
  void* data;
  u64 length;
  u64 capacity;
  u64 flags;
} rt_s64;

static u32 rt_s64_get(const rt_s64* s, int width, u64 i) {
  return width == 1 ? ((const u8*)s->data)[i] : ((const u16*)s->data)[i];
}

static void rt_s64_put(rt_s64* s, int width, u64 i, u32 c) {
  if (width == 1)
    ((u8*)s->data)[i] = (u8)c;
  else
    ((u16*)s->data)[i] = (u16)c;
}

static void rt_s64_init(rt_s64* s) {
  if (!s) return;
  s->data = RT_NULL;
  s->length = 0;
  s->capacity = 0;
  s->flags = RT_S64_OWNED;
}

static void rt_s64_init_fixed(rt_s64* s, void* buffer, u64 capacity, int width) {
  if (!s) return;
  s->data = buffer;
  s->length = 0;
  s->capacity = capacity;
  s->flags = RT_S64_FIXED;
  if (buffer && capacity) rt_s64_put(s, width, 0, 0);
}

static void rt_s64_free(rt_s64* s) {
  if (!s) return;
  if ((s->flags & RT_S64_OWNED) && !(s->flags & RT_S64_FIXED)) bestof__rt_free(s->data);
  rt_s64_init(s);
}

/* Capacity for at least n characters and the NUL; grows by doubling from
 * 64 and never shrinks. */
static i32 rt_s64_reserve(rt_s64* s, u64 n, int width) {
  u64 need, capacity;
  void* grown;
  if (!s) return -1;
  need = n + 1;
  if (need < n) return -2;
  if (s->capacity >= need) return 0;
  if (s->flags & RT_S64_FIXED) return -3;
  capacity = s->capacity ? s->capacity : 64;
  while (capacity < need) {
    if (capacity & RT_S64_TOP_BIT) {
      capacity = need;
      break;
    }
    capacity *= 2;
  }
  if (width == 2 && (capacity & RT_S64_TOP_BIT)) return -4;
  grown = bestof__rt_realloc(s->data, capacity * (u64)width);
  if (!grown) return -5;
  s->data = grown;
  s->capacity = capacity;
  s->flags |= RT_S64_OWNED;
  return 0;
}

/* The n characters at p (zeros for a null p); they may lie inside s's own
 * buffer, and are then never more than its length, so the buffer stays
 * where it is and the copy is overlap-safe. */
static i32 rt_s64_assign(rt_s64* s, const void* p, u64 n, int width) {
  i32 r;
  if (!s) return -1;
  r = rt_s64_reserve(s, n, width);
  if (r != 0) return r;
  if (n > 0) {
    if (p)
      bestof__rt_copy(s->data, p, n * (u64)width);
    else
      bestof__rt_fill(s->data, 0, n * (u64)width);
  }
  s->length = n;
  if (s->data && n < s->capacity) rt_s64_put(s, width, n, 0);
  return 0;
}

static i32 rt_s64_copy(rt_s64* d, const rt_s64* s, int width) {
  if (!d || !s) return -1;
  return rt_s64_assign(d, s->data, s->length, width);
}

static i32 rt_s64_move(rt_s64* d, rt_s64* s) {
  if (!d || !s) return -1;
  if (d == s) return 0;
  rt_s64_free(d);
  *d = *s;
  rt_s64_init(s);
  return 0;
}

/* A new temporary of room for n characters; 0 or the reserve's status. */
static i32 rt_s64_temporary(rt_s64* t, u64 n, int width) {
  i32 r;
  rt_s64_init(t);
  r = rt_s64_reserve(t, n, width);
  if (r != 0) rt_s64_free(t);
  return r;
}

/* The temporary, n characters long, NUL-terminated and moved into d. */
static i32 rt_s64_finish(rt_s64* d, rt_s64* t, u64 n, int width) {
  rt_s64_put(t, width, n, 0);
  t->length = n;
  return rt_s64_move(d, t);
}

static i32 rt_s64_concat(rt_s64* d, const rt_s64* a, const rt_s64* b, int width) {
  rt_s64 t;
  u64 total;
  i32 r;
  if (!d || !a || !b) return -1;
  total = a->length + b->length;
  if (total < a->length) return -2;
  r = rt_s64_temporary(&t, total, width);
  if (r != 0) return r;
  bestof__rt_copy(t.data, a->data, a->length * (u64)width);
  bestof__rt_copy((u8*)t.data + a->length * (u64)width, b->data, b->length * (u64)width);
  return rt_s64_finish(d, &t, total, width);
}

static int rt_s64_matches_at(const rt_s64* h, u64 at, const rt_s64* n, int width) {
  u64 i;
  for (i = 0; i < n->length; i++)
    if (rt_s64_get(h, width, at + i) != rt_s64_get(n, width, i)) return 0;
  return 1;
}

/* 0 when either is null; at the first differing character, the difference
 * of the two bytes (8-bit) or -1 or 1 (16-bit, unsigned units); else the
 * shorter string is the lesser (-1, 1, 0). */
static i64 rt_s64_compare(const rt_s64* a, const rt_s64* b, int width) {
  u64 common, i;
  if (!a || !b) return 0;
  common = a->length < b->length ? a->length : b->length;
  for (i = 0; i < common; i++) {
    u32 x = rt_s64_get(a, width, i), y = rt_s64_get(b, width, i);
    if (x != y) return width == 1 ? (i64)x - (i64)y : x < y ? -1 : 1;
  }
  if (a->length < b->length) return -1;
  return a->length > b->length ? 1 : 0;
}

/* INSTR: the 1-based position of needle at or after start (0 counts as
 * 1), 0 when none; an empty needle gives the start while it is at most one
 * past the end. */
static i64 rt_s64_instr(const rt_s64* h, const rt_s64* n, i64 start, int width) {
  u64 s, p;
  if (!h || !n) return 0;
  if (start == 0) start = 1;
  s = (u64)start - 1;
  if (n->length == 0) return s <= h->length ? start : 0;
  if (s >= h->length || n->length > h->length - s) return 0;
  for (p = s; n->length <= h->length - p; p++)
    if (rt_s64_matches_at(h, p, n, width)) return (i64)(p + 1);
  return 0;
}

/* LEFT$ and RIGHT$: min(n, length) characters, n compared as unsigned. */
static i32 rt_s64_left(rt_s64* d, const rt_s64* s, i64 n, int width) {
  u64 k;
  if (!d || !s) return -1;
  k = (u64)n < s->length ? (u64)n : s->length;
  return rt_s64_assign(d, s->data, k, width);
}

static i32 rt_s64_right(rt_s64* d, const rt_s64* s, i64 n, int width) {
  u64 k;
  if (!d || !s) return -1;
  k = (u64)n < s->length ? (u64)n : s->length;
  return rt_s64_assign(d, s->data ? (u8*)s->data + (s->length - k) * (u64)width : RT_NULL, k, width);
}

/* MID$: n characters from start (0 counts as 1), cut at the end; nothing
 * from a start past the end. */
static i32 rt_s64_mid(rt_s64* d, const rt_s64* s, i64 start, i64 n, int width) {
  u64 i, rest, k;
  if (!d || !s) return -1;
  if (start == 0) start = 1;
  i = (u64)start - 1;
  if (i >= s->length) return rt_s64_assign(d, RT_NULL, 0, width);
  rest = s->length - i;
  k = (u64)n < rest ? (u64)n : rest;
  return rt_s64_assign(d, (u8*)s->data + i * (u64)width, k, width);
}

static int rt_s64_is_space(u32 c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

/* TRIM$: without spaces, tabs, CR and LF at both ends. */
static i32 rt_s64_trim(rt_s64* d, const rt_s64* s, int width) {
  u64 a = 0, b;
  if (!d || !s) return -1;
  b = s->length;
  while (a < b && rt_s64_is_space(rt_s64_get(s, width, a))) a++;
  while (b > a && rt_s64_is_space(rt_s64_get(s, width, b - 1))) b--;
  return rt_s64_assign(d, s->data ? (u8*)s->data + a * (u64)width : RT_NULL, b - a, width);
}

/* UCASE$ and LCASE$: the ASCII letters only. */
static i32 rt_s64_case(rt_s64* d, const rt_s64* s, int upper, int width) {
  u64 i;
  i32 r;
  if (!d || !s) return -1;
  r = rt_s64_copy(d, s, width);
  if (r != 0) return r;
  for (i = 0; i < d->length; i++) {
    u32 c = rt_s64_get(d, width, i);
    if (upper && c >= 'a' && c <= 'z') rt_s64_put(d, width, i, c - 0x20);
    if (!upper && c >= 'A' && c <= 'Z') rt_s64_put(d, width, i, c + 0x20);
  }
  return 0;
}

/* STRING$: n copies of the character (none for n below 1). */
static i32 rt_s64_string(rt_s64* d, i64 n, u32 character, int width) {
  u64 count = n > 0 ? (u64)n : 0, i;
  i32 r;
  if (!d) return -1;
  r = rt_s64_reserve(d, count, width);
  if (r != 0) return r;
  for (i = 0; i < count; i++) rt_s64_put(d, width, i, character);
  d->length = count;
  if (d->data && count < d->capacity) rt_s64_put(d, width, count, 0);
  return 0;
}

/* REMOVE$: every occurrence of the pattern, scanning from the left without
 * overlap, removed; an empty pattern copies the source. */
static i32 rt_s64_remove(rt_s64* d, const rt_s64* s, const rt_s64* p, int width) {
  rt_s64 t;
  u64 i = 0, out = 0;
  i32 r;
  if (!d || !s || !p) return -1;
  if (p->length == 0) return rt_s64_copy(d, s, width);
  r = rt_s64_temporary(&t, s->length, width);
  if (r != 0) return r;
  while (i < s->length) {
    if (p->length <= s->length - i && rt_s64_matches_at(s, i, p, width))
      i += p->length;
    else
      rt_s64_put(&t, width, out++, rt_s64_get(s, width, i++));
  }
  return rt_s64_finish(d, &t, out, width);
}

/* EXTRACT$ (and PARSE$ of wide strings): field number `field` (from 1; 0
 * counts as 1) of the source cut at each occurrence of the delimiter; an
 * empty delimiter makes the source field 1; a field past the last, or a
 * negative number, gives the empty string. */
static i32 rt_s64_extract(rt_s64* d, const rt_s64* s, const rt_s64* delimiter, i64 field, int width) {
  u64 wanted, number = 1, start = 0, pos = 0;
  if (!d || !s || !delimiter) return -1;
  if (field == 0) field = 1;
  if (delimiter->length == 0) return field == 1 ? rt_s64_copy(d, s, width) : rt_s64_assign(d, RT_NULL, 0, width);
  if (field < 0) return rt_s64_assign(d, RT_NULL, 0, width);
  wanted = (u64)field;
  while (pos <= s->length) {
    int at_end = pos == s->length;
    if (at_end || (delimiter->length <= s->length - pos && rt_s64_matches_at(s, pos, delimiter, width))) {
      if (number == wanted)
        return rt_s64_assign(d, s->data ? (u8*)s->data + start * (u64)width : RT_NULL, pos - start, width);
      number++;
      pos += at_end ? 1 : delimiter->length;
      start = pos;
    } else {
      pos++;
    }
  }
  return rt_s64_assign(d, RT_NULL, 0, width);
}

/* ---- pb_str64 ---- */

#define RT_N(s) ((rt_s64*)(s))
#define RT_C(s) ((const rt_s64*)(s))

void pb_str64_init(pb_str64* s) { rt_s64_init(RT_N(s)); }
void pb_str64_init_fixed(pb_str64* s, u8* buffer, u64 capacity) { rt_s64_init_fixed(RT_N(s), buffer, capacity, 1); }
void pb_str64_free(pb_str64* s) { rt_s64_free(RT_N(s)); }
i32 pb_str64_reserve(pb_str64* s, u64 n) { return rt_s64_reserve(RT_N(s), n, 1); }
i32 pb_str64_assign(pb_str64* s, const u8* characters, u64 n) { return rt_s64_assign(RT_N(s), characters, n, 1); }
i32 pb_str64_copy(pb_str64* d, const pb_str64* s) { return rt_s64_copy(RT_N(d), RT_C(s), 1); }
i32 pb_str64_move(pb_str64* d, pb_str64* s) { return rt_s64_move(RT_N(d), RT_N(s)); }
i32 pb_str64_concat(pb_str64* d, const pb_str64* a, const pb_str64* b) {
  return rt_s64_concat(RT_N(d), RT_C(a), RT_C(b), 1);
}

i64 pb_str64_compare(const pb_str64* a, const pb_str64* b) { return rt_s64_compare(RT_C(a), RT_C(b), 1); }

i64 pb_str64_instr(const pb_str64* h, const pb_str64* n, i64 start) { return rt_s64_instr(RT_C(h), RT_C(n), start, 1); }
i32 pb_str64_left(pb_str64* d, const pb_str64* s, i64 n) { return rt_s64_left(RT_N(d), RT_C(s), n, 1); }
i32 pb_str64_right(pb_str64* d, const pb_str64* s, i64 n) { return rt_s64_right(RT_N(d), RT_C(s), n, 1); }
i32 pb_str64_mid(pb_str64* d, const pb_str64* s, i64 start, i64 n) {
  return rt_s64_mid(RT_N(d), RT_C(s), start, n, 1);
}
i32 pb_str64_trim(pb_str64* d, const pb_str64* s) { return rt_s64_trim(RT_N(d), RT_C(s), 1); }
i32 pb_str64_ucase(pb_str64* d, const pb_str64* s) { return rt_s64_case(RT_N(d), RT_C(s), 1, 1); }
i32 pb_str64_lcase(pb_str64* d, const pb_str64* s) { return rt_s64_case(RT_N(d), RT_C(s), 0, 1); }
i32 pb_str64_string(pb_str64* d, i64 n, i64 character) { return rt_s64_string(RT_N(d), n, (u32)(character & 0xFF), 1); }
i32 pb_str64_space(pb_str64* d, i64 n) { return rt_s64_string(RT_N(d), n, ' ', 1); }
i32 pb_str64_remove(pb_str64* d, const pb_str64* s, const pb_str64* p) {
  return rt_s64_remove(RT_N(d), RT_C(s), RT_C(p), 1);
}
i32 pb_str64_extract(pb_str64* d, const pb_str64* s, const pb_str64* delimiter, i64 field) {
  return rt_s64_extract(RT_N(d), RT_C(s), RT_C(delimiter), field, 1);
}
i32 pb_str64_from_utf8(pb_str64* d, const u8* bytes, u64 n) { return rt_s64_assign(RT_N(d), bytes, n, 1); }

/* Each unit above 0x7F becomes "?", the others their low byte; a null unit
 * pointer reads as zeros. */
i32 pb_str64_from_utf16le(pb_str64* d, const u16* units, u64 n) {
  rt_s64 t;
  u64 i;
  i32 r;
  if (!d) return -1;
  r = rt_s64_temporary(&t, n, 1);
  if (r != 0) return r;
  for (i = 0; i < n; i++) {
    u16 unit = units ? units[i] : 0;
    ((u8*)t.data)[i] = (u8)(unit > 0x7F ? '?' : unit);
  }
  return rt_s64_finish(RT_N(d), &t, n, 1);
}

static int rt_s64_is_digit_position(u8 c) { return c == '0' || c == '#'; }

/* A numeric picture: not empty, only "0", "#", ",", ".", "-", "+", space
 * and "$", and at least one digit position. */
static int pb_str64_picture_is_numeric_mask(const pb_str64* mask) {
  u64 i;
  int digit = 0;
  if (!mask || !mask->data || mask->length == 0) return 0;
  for (i = 0; i < mask->length; i++) {
    u8 c = mask->data[i];
    if (rt_s64_is_digit_position(c))
      digit = 1;
    else if (c != ',' && c != '.' && c != '-' && c != '+' && c != ' ' && c != '$')
      return 0;
  }
  return digit;
}

/* FORMAT$ of an integer: the digits fill the mask's digit positions from
 * the right ("0" pads with 0, "#" with a space; the other mask characters
 * stay), with "-" in front of a negative value; a mask that is no numeric
 * picture, or has fewer digit positions than the value has digits, gives
 * the plain decimal text. */
i32 pb_str64_format_i64(pb_str64* d, i64 value, const pb_str64* mask) {
  char plain[21], digits[20];
  u64 plain_length, digit_count, positions = 0, i, next, start;
  u64 magnitude = value < 0 ? 0 - (u64)value : (u64)value;
  rt_s64 t;
  i32 r;
  if (!d) return -1;
  plain_length = bestof__rt_decimal(value, plain);
  if (!pb_str64_picture_is_numeric_mask(mask)) return rt_s64_assign(RT_N(d), plain, plain_length, 1);
  for (i = 0; i < mask->length; i++) positions += (u64)rt_s64_is_digit_position(mask->data[i]);
  digit_count = bestof__rt_decimal_u(magnitude, digits);
  if (positions < digit_count) return rt_s64_assign(RT_N(d), plain, plain_length, 1);
  start = value < 0 ? 1 : 0;
  r = rt_s64_temporary(&t, mask->length + start, 1);
  if (r != 0) return r;
  if (start) ((u8*)t.data)[0] = '-';
  next = digit_count; /* digits still to place, taken from the right */
  for (i = mask->length; i > 0; i--) {
    u8 c = mask->data[i - 1];
    if (rt_s64_is_digit_position(c)) {
      if (next > 0)
        c = (u8)digits[--next];
      else
        c = c == '0' ? '0' : ' ';
    }
    ((u8*)t.data)[start + i - 1] = c;
  }
  return rt_s64_finish(RT_N(d), &t, mask->length + start, 1);
}

/* FORMAT$ of a double: with a mask holding a ".", the number of "0" and
 * "#" after it (at most 15) is the count of fraction digits ("%.*f");
 * without one the text of "%.15g". Nothing else of the mask reaches the
 * result, and the text has whatever length it needs. */
i32 pb_str64_format_d(pb_str64* d, double value, const pb_str64* mask) {
  bestof__rt_text text;
  int fraction = -1;
  u64 i, j;
  i32 r;
  if (!d) return -1;
  if (mask && mask->data && mask->length) {
    for (i = 0; i < mask->length; i++) {
      if (mask->data[i] != '.') continue;
      fraction = 0;
      for (j = i + 1; j < mask->length; j++) fraction += rt_s64_is_digit_position(mask->data[j]);
      if (fraction > 15) fraction = 15;
      break;
    }
  }
  bestof__rt_text_init(&text);
  if (fraction >= 0)
    bestof__rt_format_double(&text, value, 'f', fraction);
  else
    bestof__rt_format_double(&text, value, 'g', 15);
  if (text.failed) {
    bestof__rt_text_dispose(&text);
    return -2;
  }
  r = rt_s64_assign(RT_N(d), text.data, text.length, 1);
  bestof__rt_text_dispose(&text);
  return r;
}

/* ---- pb_wstr64 ---- */

void pb_wstr64_init(pb_wstr64* s) { rt_s64_init(RT_N(s)); }
void pb_wstr64_init_fixed(pb_wstr64* s, u16* buffer, u64 capacity) { rt_s64_init_fixed(RT_N(s), buffer, capacity, 2); }
void pb_wstr64_free(pb_wstr64* s) { rt_s64_free(RT_N(s)); }
i32 pb_wstr64_reserve(pb_wstr64* s, u64 n) { return rt_s64_reserve(RT_N(s), n, 2); }
i32 pb_wstr64_assign(pb_wstr64* s, const u16* units, u64 n) { return rt_s64_assign(RT_N(s), units, n, 2); }
i32 pb_wstr64_copy(pb_wstr64* d, const pb_wstr64* s) { return rt_s64_copy(RT_N(d), RT_C(s), 2); }
i32 pb_wstr64_move(pb_wstr64* d, pb_wstr64* s) { return rt_s64_move(RT_N(d), RT_N(s)); }
i32 pb_wstr64_concat(pb_wstr64* d, const pb_wstr64* a, const pb_wstr64* b) {
  return rt_s64_concat(RT_N(d), RT_C(a), RT_C(b), 2);
}

i64 pb_wstr64_compare(const pb_wstr64* a, const pb_wstr64* b) { return rt_s64_compare(RT_C(a), RT_C(b), 2); }

i64 pb_wstr64_instr(const pb_wstr64* h, const pb_wstr64* n, i64 start) {
  return rt_s64_instr(RT_C(h), RT_C(n), start, 2);
}
i32 pb_wstr64_left(pb_wstr64* d, const pb_wstr64* s, i64 n) { return rt_s64_left(RT_N(d), RT_C(s), n, 2); }
i32 pb_wstr64_right(pb_wstr64* d, const pb_wstr64* s, i64 n) { return rt_s64_right(RT_N(d), RT_C(s), n, 2); }
i32 pb_wstr64_mid(pb_wstr64* d, const pb_wstr64* s, i64 start, i64 n) {
  return rt_s64_mid(RT_N(d), RT_C(s), start, n, 2);
}
i32 pb_wstr64_trim(pb_wstr64* d, const pb_wstr64* s) { return rt_s64_trim(RT_N(d), RT_C(s), 2); }
i32 pb_wstr64_ucase(pb_wstr64* d, const pb_wstr64* s) { return rt_s64_case(RT_N(d), RT_C(s), 1, 2); }
i32 pb_wstr64_lcase(pb_wstr64* d, const pb_wstr64* s) { return rt_s64_case(RT_N(d), RT_C(s), 0, 2); }
i32 pb_wstr64_string(pb_wstr64* d, i64 n, i64 character) {
  return rt_s64_string(RT_N(d), n, (u32)(character & 0xFFFF), 2);
}
i32 pb_wstr64_space(pb_wstr64* d, i64 n) { return rt_s64_string(RT_N(d), n, ' ', 2); }
i32 pb_wstr64_remove(pb_wstr64* d, const pb_wstr64* s, const pb_wstr64* p) {
  return rt_s64_remove(RT_N(d), RT_C(s), RT_C(p), 2);
}
i32 pb_wstr64_extract(pb_wstr64* d, const pb_wstr64* s, const pb_wstr64* delimiter, i64 field) {
  return rt_s64_extract(RT_N(d), RT_C(s), RT_C(delimiter), field, 2);
}
i32 pb_wstr64_parse(pb_wstr64* d, const pb_wstr64* s, const pb_wstr64* delimiter, i64 field) {
  return rt_s64_extract(RT_N(d), RT_C(s), RT_C(delimiter), field, 2);
}

/* Each byte zero-extended to a unit (a null byte pointer reads as zeros);
 * the bytes may be d's own buffer, so they are widened into a temporary. */
i32 pb_wstr64_from_ascii(pb_wstr64* d, const u8* bytes, u64 n) {
  rt_s64 t;
  u64 i;
  i32 r;
  if (!d) return -1;
  r = rt_s64_temporary(&t, n, 2);
  if (r != 0) return r;
  for (i = 0; i < n; i++) ((u16*)t.data)[i] = bytes ? bytes[i] : 0;
  return rt_s64_finish(RT_N(d), &t, n, 2);
}

/* Each byte widened to one unit, as from_ascii: no UTF-8 decoding. */
i32 pb_wstr64_from_utf8(pb_wstr64* d, const u8* bytes, u64 n) { return pb_wstr64_from_ascii(d, bytes, n); }
i32 pb_wstr64_from_utf16le(pb_wstr64* d, const u16* units, u64 n) { return rt_s64_assign(RT_N(d), units, n, 2); }

/* Up to capacity - 1 units as bytes (above 0x7F as "?") and a NUL; the
 * number written, or 0xFFFFFFFF for a null argument or capacity 0. */
u64 pb_wstr64_to_ascii_lossy(u8* buffer, u64 capacity, const pb_wstr64* source) {
  u64 n, i;
  if (!buffer || !source || capacity == 0) return 0xFFFFFFFFu;
  n = source->length < capacity - 1 ? source->length : capacity - 1;
  for (i = 0; i < n; i++) {
    u16 unit = source->data[i];
    buffer[i] = (u8)(unit > 0x7F ? '?' : unit);
  }
  buffer[n] = 0;
  return n;
}

/* WCHR$: the one unit of the code's low 16 bits. */
i32 pb_wstr64_wchr(pb_wstr64* d, i64 code) {
  u16 unit = (u16)(code & 0xFFFF);
  return rt_s64_assign(RT_N(d), &unit, 1, 2);
}

/* ASCW: the unit at the 1-based position (0 counts as 1), 0 past the end or
 * for an empty string. */
u32 pb_wstr64_ascw(const pb_wstr64* source, i64 position) {
  u64 i;
  if (!source || !source->data || source->length == 0) return 0;
  if (position == 0) position = 1;
  i = (u64)position - 1;
  return i < source->length ? source->data[i] : 0;
}
