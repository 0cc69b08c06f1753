/* READ: the DATA items of a routine, taken one by one from the table the
 * compiler wrote for it.
 *
 * The table is a run of items, each a kind byte, an 8-byte little-endian
 * payload and a NUL-terminated text, closed by a kind byte 0:
 *   1  an integer: the payload is the i64, the text the item as written
 *   2  a number with a fraction: the payload is the double's bits
 *   3  a text: the payload is 0, the text the item's characters
 * The routine's read position is the byte offset of its next item; RESTORE
 * sets it to 0. */
#include "rt_common.h"

#define RT_DATA_END 0
#define RT_DATA_INTEGER 1
#define RT_DATA_FLOAT 2
#define RT_DATA_TEXT 3
#define RT_DATA_PAYLOAD 8
#define RT_ERR_OUT_OF_DATA 62 /* "Input past end of file": READ after the last item */
#define RT_ERR_TYPE_MISMATCH 13 /* "Type mismatch": a text item READ into a number */

static u64 rt_data_payload(const u8* item) {
  u64 value = 0;
  int i;
  for (i = RT_DATA_PAYLOAD; i >= 1; i--) value = value << 8 | item[i];
  return value;
}

static const char* rt_data_text(const u8* item) { return (const char*)item + 1 + RT_DATA_PAYLOAD; }

static double rt_data_double(const u8* item) {
  union {
    u64 bits;
    double value;
  } number;
  number.bits = rt_data_payload(item);
  return number.value;
}

/* The next item, moving the position past it; null, with error 62 raised,
 * after the last one. */
const u8* bestof_data_next(const u8* table, i64* position) {
  const u8* item;
  if (!table || !position || *position < 0) {
    bestof__rt_raise(RT_ERR_OUT_OF_DATA);
    return (const u8*)RT_NULL;
  }
  item = table + *position;
  if (*item == RT_DATA_END) {
    bestof__rt_raise(RT_ERR_OUT_OF_DATA);
    return (const u8*)RT_NULL;
  }
  *position += (i64)(1 + RT_DATA_PAYLOAD + bestof__rt_len(rt_data_text(item)) + 1);
  return item;
}

/* The next item for a number: as bestof_data_next, but a text item raises
 * error 13 and gives no item (the position moves past it), so the number
 * keeps its value. */
const u8* bestof_data_next_number(const u8* table, i64* position) {
  const u8* item = bestof_data_next(table, position);
  if (item && item[0] == RT_DATA_TEXT) {
    bestof__rt_raise(RT_ERR_TYPE_MISMATCH);
    return (const u8*)RT_NULL;
  }
  return item;
}

/* The item as an integer, as the store of its number into an integer
 * place takes it: a fraction is cut toward zero, and a number past the
 * 64-bit integers raises error 6 and gives 0; a text is read as VALI reads
 * it. */
i64 bestof_data_i64(const u8* item) {
  switch (item[0]) {
    case RT_DATA_INTEGER: return (i64)rt_data_payload(item);
    case RT_DATA_FLOAT: return rt_f64_to_i64(rt_data_double(item));
    default: return bestof_val(rt_data_text(item));
  }
}

/* The item as a double: a text gives the number at its start (0 when it
 * has none), as INPUT # reads one. */
double bestof_data_f64(const u8* item) {
  double d = 0.0;
  const char* text;
  switch (item[0]) {
    case RT_DATA_INTEGER: return (double)(i64)rt_data_payload(item);
    case RT_DATA_FLOAT: return rt_data_double(item);
    default:
      text = rt_data_text(item);
      bestof__rt_parse_double(text, bestof__rt_len(text), &d);
      return d;
  }
}

/* The item's text as a new string: a number as it was written. */
char* bestof_data_str(const u8* item) { return bestof__rt_dup(rt_data_text(item)); }

/* The item as a new VARIANT of its own kind. */
void* bestof_data_variant(const u8* item) {
  switch (item[0]) {
    case RT_DATA_INTEGER: return bestof_variant_set_i64((bestof_variant*)RT_NULL, (i64)rt_data_payload(item));
    case RT_DATA_FLOAT: return bestof_variant_set_double((bestof_variant*)RT_NULL, rt_data_payload(item));
    default: return bestof_variant_set_string((bestof_variant*)RT_NULL, rt_data_text(item));
  }
}
