/* The string routines compiled code calls for every BASIC text: length,
 * copy, join, compare, CHR$, release and console output (LEFT$, RIGHT$,
 * MID$, case, STRING$ and ASC are with the other text builtins, in
 * rt_text_routines.h). They work on the length a text carries
 * (rt_common.h), so a text keeps every byte it holds, zero bytes included;
 * the generated routines of the same names stop at the first zero byte and
 * are replaced by these where this object is linked. */
#include "rt_common.h"

i64 bestof_console_write(const char* text, i64 length);

i64 bestof_strlen(const char* text) { return (i64)bestof__rt_len(text); }

void bestof_str_free(char* text) { bestof__rt_free(text); }

/* The first n bytes of the text (n clamped to its length; a negative n
 * takes none). */
char* bestof_str_copy_n(const char* text, i64 n) {
  u64 length = bestof__rt_len(text);
  return bestof__rt_new_string(text, n <= 0 ? 0 : (u64)n < length ? (u64)n : length);
}

char* bestof_strdup(const char* text) { return bestof__rt_dup(text); }

/* What a STRING * n place (`wide` 0) or a WSTRING * n place (`wide` 1: n
 * UTF-16 units of its UTF-8 text, cut between whole characters) holds for
 * `text`: its first `keep` bytes, then U+FFFD where a cut surrogate pair
 * leaves one unit (`half`), then `padding` blanks; `bytes` in all. */
typedef struct rt_fixed_layout {
  u64 keep, half, padding, bytes;
} rt_fixed_layout;

static rt_fixed_layout rt_fixed_layout_of(const char* text, u64 width, i64 wide) {
  rt_fixed_layout l;
  u64 length = bestof__rt_len(text), units;
  if (wide) {
    l.keep = bestof__rt_utf16_prefix(text, length, width, &units);
    /* A text left over with a unit to fill: its next character is a pair,
     * of which the place keeps the half that fits. */
    l.half = l.keep < length && units < width ? 3 : 0;
    if (l.half) units++;
  } else {
    l.keep = length < width ? length : width;
    l.half = 0;
    units = l.keep;
  }
  l.padding = width - units;
  l.bytes = l.keep + l.half + l.padding;
  return l;
}

/* Writes the layout of `text` at `out` (which may hold `text` itself: the
 * kept bytes stay where they are or move down) and seals it. */
static char* rt_fixed_write(char* out, const char* text, rt_fixed_layout l) {
  bestof__rt_copy(out, text, l.keep);
  if (l.half) {
    out[l.keep] = (char)0xEF;
    out[l.keep + 1] = (char)0xBF;
    out[l.keep + 2] = (char)0xBD;
  }
  bestof__rt_fill(out + l.keep + l.half, ' ', l.padding);
  return bestof__rt_text_seal(out, l.bytes);
}

/* The bytes a place of n characters is given, so that whatever is stored
 * later fits: n, or for a WSTRING * n 3n (a UTF-16 unit takes at most 3
 * UTF-8 bytes: a character of 4 takes two units). */
static u64 rt_fixed_room(u64 width, i64 wide) { return wide ? width * 3 : width; }

/* The text a STRING * n or WSTRING * n place holds for `text`, which it
 * takes over: exactly n characters, the text cut or padded with blanks; a
 * null text (a fresh place) gives n blanks. A heap text that fits already
 * is given back as it is. When memory runs out, error 7 is raised and
 * `text` is given back. */
char* bestof_str_fixed(char* text, i64 n, i64 wide) {
  u64 width = n > 0 ? (u64)n : 0;
  rt_fixed_layout l = rt_fixed_layout_of(text, width, wide);
  char* fitted;
  if (text && l.keep == bestof__rt_len(text) && l.half == 0 && l.padding == 0 && bestof__rt_is_heap_text(text) &&
      bestof__rt_capacity(text) >= rt_fixed_room(width, wide))
    return text;
  fitted = bestof__rt_text_alloc(rt_fixed_room(width, wide));
  if (!fitted) return text;
  rt_fixed_write(fitted, text, l);
  bestof__rt_free(text);
  return fitted;
}

/* Stores `text` (left as it is) into the STRING * n or WSTRING * n place
 * at `place`: the place keeps its own buffer for its life and the text's
 * characters are copied into it, cut or padded with blanks, so an address
 * VARPTR or STRPTR gave stays the place's. A place without its buffer yet
 * (fresh, or given a text of another size through a BYREF STRING) gets
 * one. When memory runs out, error 7 is raised and the place is kept. */
void bestof_str_fixed_store(char** place, const char* text, i64 n, i64 wide) {
  u64 width = n > 0 ? (u64)n : 0;
  rt_fixed_layout l = rt_fixed_layout_of(text, width, wide);
  char* held;
  char* fitted;
  if (!place) return;
  held = *place;
  if (bestof__rt_is_heap_text(held) && bestof__rt_capacity(held) >= rt_fixed_room(width, wide)) {
    rt_fixed_write(held, text, l);
    return;
  }
  fitted = bestof__rt_text_alloc(rt_fixed_room(width, wide));
  if (!fitted) return;
  rt_fixed_write(fitted, text, l);
  *place = fitted;
  bestof__rt_free(held);
}

/* Every element of a STRING * n (or WSTRING * n) array made to hold its n
 * characters, before a routine that reads them. */
void bestof_str_fixed_all(char** elements, i64 count, i64 n, i64 wide) {
  i64 i;
  for (i = 0; elements && i < count; i++) elements[i] = bestof_str_fixed(elements[i], n, wide);
}

/* ERASE of a STRING * n (or WSTRING * n) array: every element blanked in
 * the buffer it keeps for its life, so an address VARPTR gave reaches the
 * blanks. */
void bestof_str_fixed_blank_all(char** elements, i64 count, i64 n, i64 wide) {
  i64 i;
  for (i = 0; elements && i < count; i++) bestof_str_fixed_store(&elements[i], (const char*)RT_NULL, n, wide);
}

/* A stand-in for a run of STRING * n or WSTRING * n elements, for a
 * statement that moves, drops or adds elements (SORT, INSERT, DELETE,
 * SHIFT, SWAP, REVERSE, UNIQUE): a copy of each element's text, which the
 * statement works on in the elements' stead, so that no element's buffer
 * moves to another position or is freed while an address VARPTR gave may
 * still reach it. bestof_str_fixed_settle copies the result back. Null for
 * no elements, or when memory runs out (error 7; the statement then does
 * nothing). */
u64* bestof_str_fixed_stand_in(char** elements, i64 count) {
  u64* stand_in;
  i64 i;
  if (!elements || count <= 0) return (u64*)RT_NULL;
  stand_in = (u64*)bestof__rt_alloc_zero((u64)count * sizeof(u64));
  if (!stand_in) {
    bestof__rt_out_of_memory();
    return (u64*)RT_NULL;
  }
  for (i = 0; i < count; i++) {
    stand_in[i] = (u64)bestof__rt_dup(elements[i]);
    if (!stand_in[i]) {
      while (i > 0) bestof__rt_free((void*)stand_in[--i]);
      bestof__rt_free(stand_in);
      bestof__rt_out_of_memory();
      return (u64*)RT_NULL;
    }
  }
  return stand_in;
}

/* Copies the text at each position of the stand-in into the element's own
 * buffer there (cut or padded to n characters) and frees the stand-in.
 * The elements from `kept` on leave the array (a dynamic array UNIQUE
 * shortened): their buffers are freed and their places emptied. */
void bestof_str_fixed_settle(char** elements, u64* stand_in, i64 count, i64 kept, i64 n, i64 wide) {
  i64 i;
  if (!stand_in) return;
  for (i = 0; i < count; i++) {
    if (i < kept) {
      bestof_str_fixed_store(&elements[i], (const char*)stand_in[i], n, wide);
    } else {
      bestof__rt_free(elements[i]);
      elements[i] = (char*)RT_NULL;
    }
    bestof__rt_free((void*)stand_in[i]);
  }
  bestof__rt_free(stand_in);
}

/* The address of the n characters the STRING * n (or WSTRING * n, `wide`)
 * place at `place` holds (VARPTR of the place), its text made to hold them
 * first; 0 for no place (an element outside its array). */
char* bestof_str_fixed_at(char** place, i64 n, i64 wide) {
  if (!place) return 0;
  *place = bestof_str_fixed(*place, n, wide);
  return *place;
}

/* The text of a fixed buffer of `size` bytes (a STRINGZ field): its bytes
 * up to the first zero byte, or all of them when it holds none, so a full
 * buffer is never read past its end. */
char* bestof_strz_n(const char* buffer, i64 size) {
  u64 n = 0, limit = size > 0 ? (u64)size : 0;
  if (buffer)
    while (n < limit && buffer[n]) n++;
  return bestof__rt_new_string(buffer, n);
}

char* bestof_str_concat(const char* a, const char* b) {
  u64 la = bestof__rt_len(a), lb = bestof__rt_len(b);
  char* out = bestof__rt_text_alloc(la + lb < la ? ~0ull : la + lb);
  if (!out) return out;
  bestof__rt_copy(out, a, la);
  bestof__rt_copy(out + la, b, lb);
  return out;
}

/* t = t & tail, for a text variable that is also the left operand: the
 * tail goes into the variable's own text, which grows in place by
 * doubling (the block may move; *slot follows it). A variable holding no
 * heap text of its own gets a new one and its old text is freed. The tail
 * may be the variable's text itself. When memory runs out, error 7 is
 * raised and the variable keeps its text. */
void bestof_str_append(char** slot, const char* tail) {
  char* text;
  char* grown;
  u64 length, tail_length, need;
  int own, tail_inside;
  if (!slot) return;
  text = *slot;
  length = bestof__rt_len(text);
  tail_length = bestof__rt_len(tail);
  if (tail_length == 0) return;
  need = length + tail_length;
  own = bestof__rt_is_heap_text(text);
  if (own && need <= bestof__rt_capacity(text)) {
    bestof__rt_copy(text + length, tail, tail_length);
    bestof__rt_text_seal(text, need);
    return;
  }
  tail_inside = text && tail >= text && tail <= text + length;
  grown = need < length ? (char*)RT_NULL : bestof__rt_text_grow(text, need);
  if (!grown) {
    bestof__rt_out_of_memory();
    return;
  }
  /* A heap text that grew may have moved, its bytes with it; any other
   * text is still where it was. */
  if (tail_inside && own) tail = grown + (tail - text);
  bestof__rt_copy(grown + length, tail, tail_length);
  bestof__rt_text_seal(grown, need);
  *slot = grown;
  if (!own) bestof__rt_free(text);
}

/* Byte order, unsigned: the difference of the first bytes that differ,
 * the end of a text counting as a 0 byte; when the longer text has a zero
 * byte there, -1 for the shorter first and 1 for the longer. A null text
 * is the empty text: a never-assigned STRING equals "". */
i64 bestof_str_cmp(const char* a, const char* b) {
  const u8* x = (const u8*)a;
  const u8* y = (const u8*)b;
  u64 la = bestof__rt_len(a), lb = bestof__rt_len(b), i;
  for (i = 0; i < la && i < lb; i++)
    if (x[i] != y[i]) return (i64)x[i] - (i64)y[i];
  if (la == lb) return 0;
  if (la < lb) return y[la] ? -(i64)y[la] : -1;
  return x[lb] ? (i64)x[lb] : 1;
}

/* CHR$: one byte, the low byte of the code (CHR$(0) too). */
char* bestof_str_chr(i64 code) {
  char byte = (char)(code & 0xFF);
  return bestof__rt_new_string(&byte, 1);
}

/* STRINGZ store: at most capacity - 1 bytes of the source, up to its first
 * zero byte, then a NUL; nothing for a null destination or a capacity
 * below 1. A destination that is a heap text (a STRING's buffer written as
 * a C string) takes the stored length as its own. */
char* bestof_strcpy_n(char* destination, const char* source, i64 capacity) {
  u64 n = 0;
  if (!destination || capacity <= 0) return destination;
  if (source)
    while (n + 1 < (u64)capacity && source[n]) {
      destination[n] = source[n];
      n++;
    }
  destination[n] = 0;
  return bestof__rt_text_seal(destination, n);
}

/* PRINT of a text: all of its bytes. */
void bestof_console_write_cstr(const char* text) {
  if (text) bestof_console_write(text, (i64)bestof__rt_len(text));
}
