/* PRINT USING and USING$ of integers, floating values and CUR amounts, and
 * FORMAT$ with a mask, by the rules of text_rules.h; a mask of either that
 * asks for a part the layout does not build raises error 5. */
#include "number_rules.h"
#include "rt_common.h"
#include "text_rules.h"


#define RT_ILLEGAL_FUNCTION_CALL 5

/* The mask of PRINT USING or USING$ read once (text_rules.h): one that asks
 * for what the layout does not build (a "*" fill, a "+" sign, a "^"
 * exponent, a second field) raises error 5 and gives 0. */
static int rt_using_mask(const char* mask, u64* length, text_rule_using_mask* read) {
  *length = bestof__rt_len(mask);
  *read = text_rule_using_read_mask((const u8*)mask, *length);
  if (read->fault == TEXT_RULE_MASK_FITS) return 1;
  bestof__rt_raise(RT_ILLEGAL_FUNCTION_CALL);
  return 0;
}

/* The laid-out number among the mask's text, as a new heap string. */
static char* rt_using_result(const char* mask, u64 length, text_rule_using_mask read, const u8* number,
                             u64 number_length) {
  char* out = bestof__rt_text_alloc(text_rule_using_in_mask((const u8*)mask, length, read, number, number_length, 0));
  if (!out) return out;
  return bestof__rt_text_seal(
      out, text_rule_using_in_mask((const u8*)mask, length, read, number, number_length, (u8*)out));
}

/* A new heap string with the value formatted by the mask (a null mask, as
 * every null string here, reads as the empty one: the plain digits). */
char* bestof_format_using(const char* mask, i64 value) {
  u64 length;
  text_rule_using_mask read;
  u8 formatted[TEXT_RULE_USING_LIMIT];
  if (!rt_using_mask(mask, &length, &read)) return bestof__rt_empty();
  return rt_using_result(mask, length, read, formatted,
                         text_rule_using((const u8*)mask + read.start, read.end - read.start, value, formatted));
}

/* PRINT USING and USING$ of a floating value: rounded half away from zero
 * to the mask's fraction digits from its exact value. An infinity, a NaN
 * and a value whose integer part is too wide for the mask's text are
 * written as PRINT writes them, in the field's place. */
char* bestof_format_using_f64(const char* mask, double value) {
  u64 mask_length;
  text_rule_using_mask read;
  u8 formatted[TEXT_RULE_USING_LIMIT];
  char digits[800];
  int exponent = 0, count, negative;
  u64 length = TEXT_RULE_USING_TOO_WIDE;
  char *plain, *result;
  bestof__rt_text out;
  if (!rt_using_mask(mask, &mask_length, &read)) return bestof__rt_empty();
  value = number_rule_written(value);
  negative = (number_rule_bits_of(value) & NUMBER_RULE_SIGN_BIT) != 0;
  if (number_rule_exponent_field(value) != 0x7FF) {
    count = bestof__rt_decimal_digits(value, digits, &exponent);
    length = text_rule_using_digits((const u8*)mask + read.start, read.end - read.start, negative, (const u8*)digits,
                                    (u64)count, (i64)exponent + 1, formatted);
  }
  if (length != TEXT_RULE_USING_TOO_WIDE) return rt_using_result(mask, mask_length, read, formatted, length);
  bestof__rt_text_init(&out);
  bestof__rt_number_text(&out, value, 15);
  plain = bestof__rt_text_finish(&out);
  if (!plain) return plain;
  result = rt_using_result(mask, mask_length, read, (const u8*)plain, bestof__rt_len(plain));
  bestof__rt_free(plain);
  return result;
}

/* PRINT USING and USING$ of a CUR amount, from its scaled form: exact. */
char* bestof_format_using_cur(const char* mask, i64 scaled) {
  u64 length;
  text_rule_using_mask read;
  u8 formatted[TEXT_RULE_USING_LIMIT];
  if (!rt_using_mask(mask, &length, &read)) return bestof__rt_empty();
  return rt_using_result(mask, length, read, formatted,
                         text_rule_using_scaled((const u8*)mask + read.start, read.end - read.start, scaled,
                                                NUMBER_RULE_CURRENCY_PLACES, formatted));
}

/* A FORMAT$ mask that asks for what the layout does not build (";"
 * sections, an exponent, a second digit field) raises error 5: false. */
static int rt_format_mask_fits(const char* mask) {
  if (text_rule_format_read_mask((const u8*)mask, bestof__rt_len(mask)).fault == TEXT_RULE_FORMAT_FITS) return 1;
  bestof__rt_raise(RT_ILLEGAL_FUNCTION_CALL);
  return 0;
}

/* The value's text (its fixed notation) laid out by a FORMAT$ mask, as a
 * new heap string. */
static char* rt_format_by_mask(const char* number, u64 number_length, const char* mask) {
  u64 mask_length = bestof__rt_len(mask);
  char* out = bestof__rt_text_alloc(text_rule_format_number_bound(number_length, mask_length));
  if (!out) return out;
  return bestof__rt_text_seal(
      out, text_rule_format_number((const u8*)number, number_length, (const u8*)mask, mask_length, (u8*)out));
}

/* FORMAT$(value, mask) of an integer: digits, point, groups and text as the
 * mask lays them out (text_rules.h), as the compiler folds it. */
char* bestof_format_mask(i64 value, const char* mask) {
  char digits[24];
  u64 magnitude = value < 0 ? 0 - (u64)value : (u64)value, n = 0, i;
  char number[24];
  if (!rt_format_mask_fits(mask)) return bestof__rt_empty();
  do {
    digits[n++] = (char)('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) digits[n++] = '-';
  for (i = 0; i < n; i++) number[i] = digits[n - 1 - i];
  return rt_format_by_mask(number, n, mask);
}

/* FORMAT$(value, mask) of a CUR amount, from its scaled form (the amount
 * times 10000): exact over the whole range, rounded half away from zero to
 * the mask's fraction places. An empty mask is FORMAT$ without one: the
 * amount as STR$ writes it. */
char* bestof_format_mask_cur(i64 scaled, const char* mask) {
  u64 mask_length = bestof__rt_len(mask);
  u64 places = text_rule_mask_places((const u8*)mask, mask_length), n;
  char *number, *result;
  if (mask_length == 0) return bestof_currency_text(scaled);
  if (!rt_format_mask_fits(mask)) return bestof__rt_empty();
  number = (char*)bestof__rt_alloc(NUMBER_RULE_CURRENCY_TEXT_BOUND(places));
  if (!number) return number;
  n = number_rule_currency_text(scaled, places, number);
  result = rt_format_by_mask(number, n, mask);
  bestof__rt_free(number);
  return result;
}

/* FORMAT$(value, mask) of a double: the value rounded to the mask's
 * fraction places half away from zero on its exact value (as USING$ and
 * CUR round), then laid out by the mask. An empty mask is FORMAT$ without
 * one, and an infinity or a NaN is written, as STR$ writes the value, in
 * `significant` digits (7 for a SINGLE, else 15). */
char* bestof_format_mask_f64(double value, const char* mask, i64 significant) {
  u64 mask_length = bestof__rt_len(mask);
  u64 places = text_rule_mask_places((const u8*)mask, mask_length), n;
  char digits[800];
  int exponent = 0, count, negative;
  char *number, *result;
  if (mask_length == 0) return bestof_float_text(value, significant);
  if (!rt_format_mask_fits(mask)) return bestof__rt_empty();
  if (number_rule_exponent_field(value) == 0x7FF) return bestof_float_text(value, significant);
  if (places > 4096) places = 4096;
  value = number_rule_written(value);
  negative = (number_rule_bits_of(value) & NUMBER_RULE_SIGN_BIT) != 0;
  count = bestof__rt_decimal_digits(value, digits, &exponent);
  n = text_rule_fixed_half_away((const u8*)digits, (u64)count, (i64)exponent + 1, negative, places, (u8*)RT_NULL);
  number = (char*)bestof__rt_alloc(n + 1);
  if (!number) {
    bestof__rt_raise(7); /* Out of memory */
    return bestof__rt_empty();
  }
  text_rule_fixed_half_away((const u8*)digits, (u64)count, (i64)exponent + 1, negative, places, (u8*)number);
  result = rt_format_by_mask(number, n, mask);
  bestof__rt_free(number);
  return result;
}
