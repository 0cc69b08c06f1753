/* The text builtins of BASIC at run time: the same rules as the compiler's
 * folds (text_rules.h), on heap texts that carry their length. Every
 * routine reads a null text as the empty one and returns a new heap text
 * the caller owns, unless it says otherwise.
 *
 * The routines are written once (rt_text_routines.h) and made twice: over
 * bytes, the routines of 8-bit texts (bestof_instr, ...), and over UTF-16
 * units, the routines a builtin given a WSTRING calls on the UTF-16 forms of
 * its texts (bestof_utf16_instr, ...), which count positions and lengths
 * as LEN of a WSTRING does. */
#include "rt_common.h"
#include "text_rules.h"

#define RT_UNIT u8
#define RT_RULE(name) text_rule_##name
#define RT_NAME(name) bestof_##name
#define RT_LOCAL(name) rt_text_##name
#include "rt_text_routines.h"
#undef RT_UNIT
#undef RT_RULE
#undef RT_NAME
#undef RT_LOCAL

#define RT_UNIT u16
#define RT_RULE(name) text_rule_utf16_##name
#define RT_NAME(name) bestof_utf16_##name
#define RT_LOCAL(name) rt_utf16_##name
#include "rt_text_routines.h"
#undef RT_UNIT
#undef RT_RULE
#undef RT_NAME
#undef RT_LOCAL

/* ---- arrays of texts ---- */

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
    end = text_rule_field_end((const u8*)text, length, (const u8*)delimiter, delimiter_length, start);
    if (count == room) {
      room = room ? room * 2 : 16;
      /* The array allocator REDIM uses: the cells past the count stay
       * zero (empty texts), so REDIM PRESERVE grows the block as its own. */
      grown = (char**)bestof_reallocate((i64)array, (i64)(room * sizeof(char*)));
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
