/* The text builtins of BASIC at run time: the same rules as the compiler's
 * folds (text_rules.h), on NUL-terminated heap strings. Every routine reads
 * a null string as the empty one and returns a new heap string the caller
 * owns, unless it says otherwise. */
#include "rt_common.h"
#include "text_rules.h"

#define RT_BYTES(text) ((const u8*)(text))

/* A new heap string of `length` bytes of `text` from `offset`. */
static char* rt_text_piece(const char* text, u64 offset, u64 length) {
  return bestof__rt_new_string(text ? text + offset : (const char*)RT_NULL, length);
}

/* A new text of `length` bytes for a rule to write into; null, with error
 * 7 raised, when memory runs out. */
static char* rt_text_block(u64 length) { return bestof__rt_text_alloc(length); }

/* ---- trimming, case and order ---- */

static char* rt_trim(const char* text, int left, int right) {
  u64 offset = 0;
  u64 n = text_rule_trim(RT_BYTES(text), bestof__rt_len(text), left, right, &offset);
  return rt_text_piece(text, offset, n);
}

char* bestof_str_trim(const char* text) { return rt_trim(text, 1, 1); }
char* bestof_str_ltrim(const char* text) { return rt_trim(text, 1, 0); }
char* bestof_str_rtrim(const char* text) { return rt_trim(text, 0, 1); }

char* bestof_str_reverse(const char* text) {
  u64 n = bestof__rt_len(text);
  char* out = rt_text_block(n);
  if (out) text_rule_reverse(RT_BYTES(text), n, (u8*)out);
  return bestof__rt_text_seal(out, n);
}

char* bestof_str_mcase(const char* text, i64 mode) {
  char* out = bestof__rt_dup(text);
  if (out) text_rule_mcase((u8*)out, bestof__rt_len(out), mode);
  return out;
}

/* ---- searching ---- */

/* The length of a text, as strlen: BINARY forms of PARSE$ and PARSECOUNT
 * pass it. */
i64 bestof_str_len(const char* text) { return (i64)bestof__rt_len(text); }

/* INSTR(start, haystack, needle). */
i64 bestof_instr(i64 start, const char* haystack, const char* needle) {
  return text_rule_instr(RT_BYTES(haystack), bestof__rt_len(haystack), RT_BYTES(needle), bestof__rt_len(needle),
                         start);
}

i64 bestof_tally(const char* text, const char* pattern) {
  return text_rule_tally(RT_BYTES(text), bestof__rt_len(text), RT_BYTES(pattern), bestof__rt_len(pattern));
}

i64 bestof_verify(const char* text, const char* set) {
  return text_rule_verify(RT_BYTES(text), bestof__rt_len(text), RT_BYTES(set), bestof__rt_len(set));
}

/* SCAN$: a one-byte string holding the position of the first byte of the
 * text found in the set, or the empty string when none is. */
char* bestof_scan(const char* text, const char* set) {
  i64 position = text_rule_scan(RT_BYTES(text), bestof__rt_len(text), RT_BYTES(set), bestof__rt_len(set));
  char byte = (char)(position & 0xFF);
  return bestof__rt_new_string(&byte, position > 0 ? 1 : 0);
}

/* ---- editing ---- */

char* bestof_strdelete(const char* text, i64 start, i64 count) {
  u64 length = bestof__rt_len(text), n = text_rule_strdelete(RT_BYTES(text), length, start, count, (u8*)RT_NULL);
  char* out = rt_text_block(n);
  if (out) text_rule_strdelete(RT_BYTES(text), length, start, count, (u8*)out);
  return bestof__rt_text_seal(out, n);
}

char* bestof_strinsert(const char* text, i64 position, const char* insert) {
  u64 length = bestof__rt_len(text), insert_length = bestof__rt_len(insert);
  char* out = rt_text_block(length + insert_length);
  if (out) text_rule_strinsert(RT_BYTES(text), length, position, RT_BYTES(insert), insert_length, (u8*)out);
  return bestof__rt_text_seal(out, length + insert_length);
}

/* REPEAT$(count, text) of a count held in a variable. */
char* bestof_str_repeat_text(i64 count, const char* text) {
  u64 length = bestof__rt_len(text), n = text_rule_repeat(RT_BYTES(text), length, count, (u8*)RT_NULL);
  char* out = rt_text_block(n);
  if (out) text_rule_repeat(RT_BYTES(text), length, count, (u8*)out);
  return bestof__rt_text_seal(out, n);
}

/* REPLACE$ and the REPLACE statement: every occurrence of pattern replaced. */
char* bestof_str_replace(const char* text, const char* pattern, const char* replacement) {
  u64 length = bestof__rt_len(text), pattern_length = bestof__rt_len(pattern);
  u64 replacement_length = bestof__rt_len(replacement);
  u64 n = text_rule_replace(RT_BYTES(text), length, RT_BYTES(pattern), pattern_length, RT_BYTES(replacement),
                            replacement_length, (u8*)RT_NULL);
  char* out = rt_text_block(n);
  if (out)
    text_rule_replace(RT_BYTES(text), length, RT_BYTES(pattern), pattern_length, RT_BYTES(replacement),
                      replacement_length, (u8*)out);
  return bestof__rt_text_seal(out, n);
}

/* The MID$ statement, MID$(s, start, count) = value: a copy of `current`
 * whose bytes from start are replaced by those of value, at most count of
 * them (a negative count takes all of value) and never past the end, so the
 * length stays. A start below 1 or past the end changes nothing. */
char* bestof_str_mid_assign(const char* current, i64 start, i64 count, const char* value) {
  char* out = bestof__rt_dup(current);
  u64 length = bestof__rt_len(current), value_length = bestof__rt_len(value), offset, n;
  if (!out || start < 1 || (u64)start > length) return out;
  offset = (u64)start - 1;
  n = value_length;
  if (count >= 0 && (u64)count < n) n = (u64)count;
  if (n > length - offset) n = length - offset;
  bestof__rt_copy(out + offset, value, n);
  return bestof__rt_text_seal(out, length);
}

/* ---- fields and ranges ---- */

static char* rt_parse_field(const char* text, u64 length, const char* delimiter, i64 field) {
  u64 offset = 0;
  u64 n = text_rule_parse_field(RT_BYTES(text), length, RT_BYTES(delimiter), bestof__rt_len(delimiter), field,
                                &offset);
  return rt_text_piece(text, offset, n);
}

char* bestof_parse_field(const char* text, const char* delimiter, i64 field) {
  return rt_parse_field(text, bestof__rt_len(text), delimiter, field);
}

/* The BINARY form: the text's length is given (at most its own). */
char* bestof_parse_binary(const char* text, const char* delimiter, i64 field, i64 length) {
  u64 own = bestof__rt_len(text);
  return rt_parse_field(text, length >= 0 && (u64)length < own ? (u64)length : own, delimiter, field);
}

i64 bestof_parsecount(const char* text, const char* delimiter) {
  return text_rule_parse_count(RT_BYTES(text), bestof__rt_len(text), RT_BYTES(delimiter), bestof__rt_len(delimiter));
}

i64 bestof_parsecount_binary(const char* text, const char* delimiter, i64 length) {
  u64 own = bestof__rt_len(text);
  u64 n = length >= 0 && (u64)length < own ? (u64)length : own;
  return text_rule_parse_count(RT_BYTES(text), n, RT_BYTES(delimiter), bestof__rt_len(delimiter));
}

char* bestof_extract(const char* text, i64 start, i64 count) {
  u64 offset = 0;
  u64 n = text_rule_extract(bestof__rt_len(text), start, count, &offset);
  return rt_text_piece(text, offset, n);
}

/* REMAIN$ with a 0-based offset. */
char* bestof_str_remain_from(const char* text, i64 offset) {
  u64 from = 0;
  u64 n = text_rule_remain(bestof__rt_len(text), offset, &from);
  return rt_text_piece(text, from, n);
}

/* REMOVE$ with a 0-based offset. */
char* bestof_str_remove_range(const char* text, i64 offset, i64 count) {
  u64 length = bestof__rt_len(text), n = text_rule_remove(RT_BYTES(text), length, offset, count, (u8*)RT_NULL);
  char* out = rt_text_block(n);
  if (out) text_rule_remove(RT_BYTES(text), length, offset, count, (u8*)out);
  return bestof__rt_text_seal(out, n);
}

char* bestof_retain(const char* text, const char* pattern) {
  u64 length = bestof__rt_len(text), pattern_length = bestof__rt_len(pattern);
  u64 n = text_rule_retain(RT_BYTES(text), length, RT_BYTES(pattern), pattern_length, (u8*)RT_NULL);
  char* out = rt_text_block(n);
  if (out) text_rule_retain(RT_BYTES(text), length, RT_BYTES(pattern), pattern_length, (u8*)out);
  return bestof__rt_text_seal(out, n);
}

/* SPLIT(text, n, delimiter) as a function: the number of fields the text
 * splits into at the delimiter (the second argument is not read). */
i64 bestof_split(const char* text, i64 unused, const char* delimiter) {
  (void)unused;
  return bestof_parsecount(text, delimiter);
}

/* Frees the first `count` texts of an array of texts and the array. */
static void rt_free_texts(char** array, u64 count) {
  u64 i;
  for (i = 0; i < count; i++) bestof__rt_free(array[i]);
  bestof__rt_free(array);
}

/* The SPLIT statement: the fields of the text at the delimiter, each a new
 * heap string, in a new heap array of string pointers whose address goes
 * to *elements; returns the number of fields. One walk over the text cuts
 * every field, the array doubling as it fills. When memory runs out,
 * nothing is kept, *elements is null and error 7 is raised. */
i64 bestof_split_stmt(const char* text, const char* delimiter, char*** elements) {
  u64 length = bestof__rt_len(text), delimiter_length = bestof__rt_len(delimiter);
  u64 start = 0, end, count = 0, room = 0;
  char** array = (char**)RT_NULL;
  char** grown;
  char* field;
  if (elements) *elements = array;
  for (;;) {
    end = text_rule_field_end(RT_BYTES(text), length, RT_BYTES(delimiter), delimiter_length, start);
    if (count == room) {
      room = room ? room * 2 : 16;
      grown = (char**)bestof__rt_realloc(array, room * sizeof(char*));
      if (!grown) break;
      array = grown;
    }
    field = bestof__rt_text_try(end - start);
    if (!field) break;
    bestof__rt_copy(field, text + start, end - start);
    array[count++] = field;
    if (end == length) {
      if (elements) *elements = array;
      else rt_free_texts(array, count);
      return (i64)count;
    }
    start = end + delimiter_length;
  }
  rt_free_texts(array, count);
  bestof__rt_out_of_memory();
  return 0;
}

/* JOIN$: the first count strings of an array of string pointers, with the
 * separator between them. */
char* bestof_str_join(char** data, i64 count, const char* separator) {
  bestof__rt_text t;
  i64 i;
  bestof__rt_text_init(&t);
  for (i = 0; data && i < count; i++) {
    if (i > 0) bestof__rt_text_append_cstr(&t, separator);
    bestof__rt_text_append_cstr(&t, data[i]);
  }
  return bestof__rt_text_finish(&t);
}

/* BUILD$: a copy of its text. */
char* bestof_build(const char* text) { return bestof__rt_dup(text); }

/* ---- reshaping ---- */

char* bestof_str_clip(const char* text) {
  u64 length = bestof__rt_len(text), n = text_rule_clip(RT_BYTES(text), length, (u8*)RT_NULL);
  char* out = rt_text_block(n);
  if (out) text_rule_clip(RT_BYTES(text), length, (u8*)out);
  return bestof__rt_text_seal(out, n);
}

char* bestof_str_shrink(const char* text, i64 width) {
  u64 length = bestof__rt_len(text), n = text_rule_shrink(RT_BYTES(text), length, width, (u8*)RT_NULL);
  char* out = rt_text_block(n);
  if (out) text_rule_shrink(RT_BYTES(text), length, width, (u8*)out);
  return bestof__rt_text_seal(out, n);
}

char* bestof_str_unwrap(const char* text) {
  u64 length = bestof__rt_len(text), n = text_rule_unwrap(RT_BYTES(text), length, (u8*)RT_NULL);
  char* out = rt_text_block(n);
  if (out) text_rule_unwrap(RT_BYTES(text), length, (u8*)out);
  return bestof__rt_text_seal(out, n);
}

char* bestof_str_wrap(const char* text, i64 width) {
  u64 length = bestof__rt_len(text), n = text_rule_wrap(RT_BYTES(text), length, width, (u8*)RT_NULL);
  char* out = rt_text_block(n);
  if (out) text_rule_wrap(RT_BYTES(text), length, width, (u8*)out);
  return bestof__rt_text_seal(out, n);
}

static char* rt_justify(const char* text, i64 width, int where) {
  u64 length = bestof__rt_len(text), n = text_rule_justify(RT_BYTES(text), length, width, where, (u8*)RT_NULL);
  char* out = rt_text_block(n);
  if (out) text_rule_justify(RT_BYTES(text), length, width, where, (u8*)out);
  return bestof__rt_text_seal(out, n);
}

/* LSET and RSET, the builtins and the statements: the text in a field of
 * width bytes. */
char* bestof_lset(const char* text, i64 width) { return rt_justify(text, width, -1); }
char* bestof_rset(const char* text, i64 width) { return rt_justify(text, width, 1); }

/* CSET$(text, field): the text centred in a field as wide as `field`. */
char* bestof_cset_str(const char* text, const char* field) {
  return rt_justify(text, (i64)bestof__rt_len(field), 0);
}

/* CSET(text, field): the number of spaces CSET$ puts before the text. */
i64 bestof_cset(const char* text, const char* field) {
  u64 length = bestof__rt_len(text), width = bestof__rt_len(field);
  return length >= width ? 0 : (i64)((width - length) / 2);
}
