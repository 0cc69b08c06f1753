/* VARIANT values of compiled BASIC programs: 16-byte tagged blocks on the
 * process heap holding nothing, a double, a currency amount, a string, a
 * boolean or a 64-bit integer; conversions, comparisons, arithmetic in
 * double precision, concatenation and VARIANT arrays.
 *
 * A null handle is an empty VARIANT everywhere. A currency VARIANT holds the
 * amount times 10000 (as BASIC keeps CUR values): it converts to an integer
 * unchanged and to a double as the amount. A string VARIANT converts to an
 * integer as VAL reads its text, to a double as VALD does. A number taken
 * as text reads as STR$ writes it: an integer or a boolean in decimal, a
 * double in 15 significant digits, a currency amount exactly.
 *
 * The block is the 16 bytes of tag and value that every VARIANT routine
 * shares, followed by the text of a number once it has been asked for: the
 * block owns that text as it owns a string, so a reader borrows it until the
 * VARIANT changes. */
#include "rt_common.h"

typedef struct {
  u16 vt;
  u8 reserved[6];
  u64 value;
  char* number_text; /* null until a non-string value is read as text */
} bestof_variant;

#define RT_VT_EMPTY 0
#define RT_VT_DOUBLE 5
#define RT_VT_CURRENCY 6
#define RT_VT_STRING 8
#define RT_VT_BOOL 11
#define RT_VT_I64 20

#define RT_CURRENCY_SCALE 10000

static const char rt_variant_no_text[1] = {0};

static const char* rt_variant_text(const bestof_variant* v) {
  const char* s = (const char*)v->value;
  return s ? s : rt_variant_no_text;
}

static int rt_variant_bool_field(const bestof_variant* v) { return (v->value & 0xFFFFu) != 0; }

static void rt_variant_clear_contents(bestof_variant* v) {
  if (!v) return;
  if (v->vt == RT_VT_STRING && v->value) bestof__rt_free((void*)v->value);
  if (v->number_text) bestof__rt_free(v->number_text);
  v->number_text = (char*)RT_NULL;
}

bestof_variant* bestof_variant_init(void) { return (bestof_variant*)bestof__rt_alloc_zero(sizeof(bestof_variant)); }

/* The block to fill: the one given, or a new one. */
static bestof_variant* rt_variant_target(bestof_variant* v) { return v ? v : bestof_variant_init(); }

void bestof_variant_clear(bestof_variant* v) {
  if (!v) return;
  rt_variant_clear_contents(v);
  bestof__rt_free(v);
}

bestof_variant* bestof_variant_set_empty(bestof_variant* v) {
  v = rt_variant_target(v);
  if (!v) return v;
  rt_variant_clear_contents(v);
  bestof__rt_fill(v, 0, sizeof(bestof_variant));
  return v;
}

static bestof_variant* rt_variant_set(bestof_variant* v, u16 vt, u64 value) {
  v = rt_variant_target(v);
  if (!v) return v;
  rt_variant_clear_contents(v);
  v->vt = vt;
  v->value = value;
  return v;
}

bestof_variant* bestof_variant_set_i64(bestof_variant* v, i64 value) { return rt_variant_set(v, RT_VT_I64, (u64)value); }

bestof_variant* bestof_variant_set_currency(bestof_variant* v, i64 scaled) {
  return rt_variant_set(v, RT_VT_CURRENCY, (u64)scaled);
}

bestof_variant* bestof_variant_set_double(bestof_variant* v, u64 double_bits) {
  return rt_variant_set(v, RT_VT_DOUBLE, double_bits);
}

bestof_variant* bestof_variant_set_bool(bestof_variant* v, i64 flag) {
  return rt_variant_set(v, RT_VT_BOOL, flag ? 0xFFFFu : 0u);
}

bestof_variant* bestof_variant_set_string(bestof_variant* v, const char* text) {
  /* The copy comes first: the text may be the VARIANT's own string. */
  char* copy;
  v = rt_variant_target(v);
  if (!v) return v;
  copy = bestof__rt_dup(text);
  rt_variant_clear_contents(v);
  v->vt = RT_VT_STRING;
  v->value = (u64)copy;
  return v;
}

bestof_variant* bestof_variant_copy(bestof_variant* destination, const bestof_variant* source) {
  if (!source) return bestof_variant_set_empty(destination);
  if (destination == source) return destination; /* a copy onto itself changes nothing */
  if (source->vt == RT_VT_STRING) return bestof_variant_set_string(destination, rt_variant_text(source));
  destination = rt_variant_target(destination);
  if (!destination) return destination;
  rt_variant_clear_contents(destination);
  destination->vt = source->vt;
  destination->value = source->value;
  return destination;
}

i64 bestof_variant_vt(const bestof_variant* v) { return v ? v->vt : RT_VT_EMPTY; }
i64 bestof_variant_is_empty(const bestof_variant* v) { return !v || v->vt == RT_VT_EMPTY; }
i64 bestof_variant_is_null(const bestof_variant* v) { return v == 0; }

double bestof_variant_to_double(const bestof_variant* v) {
  if (!v) return 0.0;
  switch (v->vt) {
    case RT_VT_EMPTY: return 0.0;
    case RT_VT_DOUBLE: return number_rule_double_of(v->value);
    case RT_VT_CURRENCY: return (double)(i64)v->value / RT_CURRENCY_SCALE;
    case RT_VT_I64: return (double)(i64)v->value;
    case RT_VT_BOOL: return rt_variant_bool_field(v) ? 1.0 : 0.0;
    case RT_VT_STRING: return rt_vald(rt_variant_text(v));
    default: return number_rule_double_of(v->value);
  }
}

i64 bestof_variant_to_i64(const bestof_variant* v) {
  if (!v) return 0;
  switch (v->vt) {
    case RT_VT_EMPTY: return 0;
    case RT_VT_DOUBLE: return rt_f64_to_i64(number_rule_double_of(v->value));
    case RT_VT_BOOL: return rt_variant_bool_field(v);
    case RT_VT_STRING: return bestof_val(rt_variant_text(v));
    default: return (i64)v->value; /* integer and currency: the stored integer */
  }
}

/* True when the value is non-zero; a boolean by its flag. */
i64 bestof_variant_to_bool(const bestof_variant* v) {
  if (!v) return 0;
  switch (v->vt) {
    case RT_VT_BOOL: return rt_variant_bool_field(v);
    case RT_VT_CURRENCY:
    case RT_VT_I64: return v->value != 0;
    default: return bestof_variant_to_double(v) != 0.0;
  }
}

/* The text of a number VARIANT's value as STR$ writes it: a whole kind in
 * decimal, a double in 15 significant digits, a currency amount exactly. */
static char* rt_variant_number_text(const bestof_variant* v) {
  char digits[NUMBER_RULE_CURRENCY_TEXT_BOUND(NUMBER_RULE_CURRENCY_PLACES)];
  if (v->vt == RT_VT_CURRENCY) return bestof_currency_text((i64)v->value);
  if (v->vt == RT_VT_I64 || v->vt == RT_VT_BOOL)
    return bestof__rt_new_string(digits, bestof__rt_decimal(bestof_variant_to_i64(v), digits));
  return bestof_float_text(bestof_variant_to_double(v), 15);
}

/* The VARIANT's own text (not a copy; the caller never frees it): a string
 * VARIANT's string, a number's text kept in the block, an empty text for an
 * empty VARIANT. */
const char* bestof_variant_to_string(const bestof_variant* v) {
  bestof_variant* block = (bestof_variant*)v;
  if (!v || v->vt == RT_VT_EMPTY) return rt_variant_no_text;
  if (v->vt == RT_VT_STRING) return rt_variant_text(v);
  if (!block->number_text) block->number_text = rt_variant_number_text(v);
  return block->number_text ? block->number_text : rt_variant_no_text;
}

/* STR$ of a VARIANT, as a new text: a number's text as STR$ writes it; for
 * a string VARIANT the text of the integer VAL reads from it, for an empty
 * one 0. */
char* bestof_variant_str(const bestof_variant* v) {
  char digits[24];
  if (!v || v->vt == RT_VT_STRING || v->vt == RT_VT_EMPTY) return bestof__rt_new_string(digits, bestof__rt_decimal(bestof_variant_to_i64(v), digits));
  return bestof__rt_dup(bestof_variant_to_string(v));
}

static i64 rt_sign_of_doubles(double a, double b) {
  if (b > a) return -1;
  if (a > b) return 1;
  return 0;
}

static i64 rt_sign_of_integers(i64 a, i64 b) { return a < b ? -1 : (a > b ? 1 : 0); }

/* The byte comparison of two texts (bestof__rt_order). */
static i64 rt_text_compare(const char* a, const char* b) { return bestof__rt_order(a, b); }

/* A currency amount (scaled by 10000) against a whole number. */
static i64 rt_compare_currency(i64 scaled, i64 whole) {
  i64 units = scaled / RT_CURRENCY_SCALE;
  i64 fraction = scaled % RT_CURRENCY_SCALE;
  if (units != whole) return rt_sign_of_integers(units, whole);
  return rt_sign_of_integers(fraction, 0);
}

i64 bestof_variant_cmp(const bestof_variant* a, const bestof_variant* b) {
  if (!a || !b) return (!a && !b) ? 0 : 1;
  if (a->vt != b->vt) return rt_sign_of_doubles(bestof_variant_to_double(a), bestof_variant_to_double(b));
  switch (a->vt) {
    case RT_VT_EMPTY: return 0;
    case RT_VT_DOUBLE: return rt_sign_of_doubles(number_rule_double_of(a->value), number_rule_double_of(b->value));
    case RT_VT_CURRENCY:
    case RT_VT_I64: return rt_sign_of_integers((i64)a->value, (i64)b->value);
    case RT_VT_STRING: return rt_text_compare(rt_variant_text(a), rt_variant_text(b));
    case RT_VT_BOOL: return (i64)rt_variant_bool_field(a) - (i64)rt_variant_bool_field(b);
    default: return 1;
  }
}

i64 bestof_variant_cmp_i64(const bestof_variant* v, i64 i) {
  char text[24];
  if (!v || v->vt == RT_VT_EMPTY) return -1;
  switch (v->vt) {
    case RT_VT_DOUBLE: return rt_sign_of_doubles(number_rule_double_of(v->value), (double)i);
    case RT_VT_CURRENCY: return rt_compare_currency((i64)v->value, i);
    case RT_VT_I64: return rt_sign_of_integers((i64)v->value, i);
    case RT_VT_STRING:
      text[bestof__rt_decimal(i, text)] = 0;
      return rt_text_compare(rt_variant_text(v), text);
    case RT_VT_BOOL: return (i64)rt_variant_bool_field(v) - (i64)(i != 0);
    default: return rt_sign_of_doubles(bestof_variant_to_double(v), (double)i);
  }
}

/* The text a double is compared as: the integer text when it is a whole
 * number that fits an i64, else the integer part and exactly 12 fraction
 * digits, each the next digit of the fraction cut off (2.5 gives
 * 2.500000000000); a new heap text. */
static char* rt_variant_double_text(double d) {
  bestof__rt_text out;
  double magnitude, whole, fraction;
  char digits[24];
  int i;
  bestof__rt_text_init(&out);
  if (d >= -9223372036854775808.0 && d < 9223372036854775808.0 && (double)(i64)d == d) {
    bestof__rt_text_append(&out, digits, bestof__rt_decimal((i64)d, digits));
    return bestof__rt_text_finish(&out);
  }
  magnitude = d < 0 ? -d : d;
  if (d < 0) bestof__rt_text_append_byte(&out, '-');
  if (number_rule_is_nan(d) || number_rule_exponent_field(d) == 0x7FF) {
    bestof__rt_text_append_cstr(&out, number_rule_is_nan(d) ? "nan" : "inf");
    return bestof__rt_text_finish(&out);
  }
  whole = number_rule_trunc(magnitude);
  bestof__rt_format_double(&out, whole, 'f', 0);
  bestof__rt_text_append_byte(&out, '.');
  fraction = magnitude - whole;
  for (i = 0; i < 12; i++) {
    double digit;
    fraction *= 10;
    digit = number_rule_trunc(fraction);
    bestof__rt_text_append_byte(&out, '0' + (int)digit % 10);
    fraction -= digit;
  }
  return bestof__rt_text_finish(&out);
}

i64 bestof_variant_cmp_double(const bestof_variant* v, u64 double_bits) {
  double d = number_rule_double_of(double_bits);
  if (!v) return -1;
  if (v->vt == RT_VT_STRING) {
    char* text = rt_variant_double_text(d);
    i64 order = rt_text_compare(rt_variant_text(v), text);
    bestof__rt_free(text);
    return order;
  }
  return rt_sign_of_doubles(bestof_variant_to_double(v), d);
}

i64 bestof_variant_cmp_string(const bestof_variant* v, const char* s) {
  return rt_text_compare(bestof_variant_to_string(v), s);
}

static bestof_variant* rt_variant_new_double(double d) { return bestof_variant_set_double(0, number_rule_bits_of(d)); }

/* Division: a zero divisor raises error 11 and gives 0 rather than an
 * infinity. */
static double rt_variant_quotient(double a, double b) {
  if (b != 0.0) return a / b;
  bestof__rt_raise(RT_ERROR_DIVISION_BY_ZERO);
  return 0.0;
}

/* What a VARIANT holds as `+` and SELECT CASE see it: nothing, a text or a
 * number (a double, a currency amount, a boolean, an integer). */
typedef enum { RT_HELD_NOTHING, RT_HELD_TEXT, RT_HELD_NUMBER } rt_variant_held;

static rt_variant_held rt_variant_holds(const bestof_variant* v) {
  if (!v || v->vt == RT_VT_EMPTY) return RT_HELD_NOTHING;
  return v->vt == RT_VT_STRING ? RT_HELD_TEXT : RT_HELD_NUMBER;
}

/* The two texts joined, in a new string VARIANT; null when memory runs out
 * (error 7 raised). */
static bestof_variant* rt_variant_join(const char* head, const char* tail) {
  u64 head_length = bestof__rt_len(head), tail_length = bestof__rt_len(tail);
  char* joined = bestof__rt_text_alloc(head_length + tail_length);
  bestof_variant* result;
  if (!joined) return (bestof_variant*)RT_NULL;
  bestof__rt_copy(joined, head, head_length);
  bestof__rt_copy(joined + head_length, tail, tail_length);
  result = bestof_variant_init();
  if (!result) {
    bestof__rt_free(joined);
    bestof__rt_out_of_memory();
    return result;
  }
  result->vt = RT_VT_STRING;
  result->value = (u64)joined;
  return result;
}

/* a + b: two texts are joined, two numbers added (as doubles); an empty
 * VARIANT takes the other's part (the empty text, or 0). A text with a
 * number raises error 13 (Type mismatch) and gives an empty VARIANT: `+`
 * joins a text only with a text. */
bestof_variant* bestof_variant_add(const bestof_variant* a, const bestof_variant* b) {
  rt_variant_held ha = rt_variant_holds(a), hb = rt_variant_holds(b);
  if ((ha == RT_HELD_TEXT && hb == RT_HELD_NUMBER) || (ha == RT_HELD_NUMBER && hb == RT_HELD_TEXT)) {
    bestof__rt_raise(RT_ERROR_TYPE_MISMATCH);
    return bestof_variant_init();
  }
  if (ha == RT_HELD_TEXT || hb == RT_HELD_TEXT) return rt_variant_join(bestof_variant_to_string(a), bestof_variant_to_string(b));
  return rt_variant_new_double(bestof_variant_to_double(a) + bestof_variant_to_double(b));
}

/* SELECT CASE on a VARIANT: 1 when the selector stands to the label in one
 * of `relations` (1 below it, 2 equal, 4 above it), else 0. A number is
 * compared with a number, a text with a text (byte order); an empty
 * VARIANT is 0 against a number and the empty text against a text. A text
 * against a number raises error 13 (Type mismatch) and the test fails. */
i64 bestof_variant_case(const bestof_variant* selector, const bestof_variant* label, i64 relations) {
  rt_variant_held hs = rt_variant_holds(selector), hl = rt_variant_holds(label);
  i64 order;
  if ((hs == RT_HELD_TEXT && hl == RT_HELD_NUMBER) || (hs == RT_HELD_NUMBER && hl == RT_HELD_TEXT)) {
    bestof__rt_raise(RT_ERROR_TYPE_MISMATCH);
    return 0;
  }
  if (hs == RT_HELD_TEXT || hl == RT_HELD_TEXT)
    order = rt_text_compare(bestof_variant_to_string(selector), bestof_variant_to_string(label));
  else if (hs == RT_HELD_NUMBER && hl == RT_HELD_NUMBER && selector->vt == label->vt)
    order = bestof_variant_cmp(selector, label);
  else
    order = rt_sign_of_doubles(bestof_variant_to_double(selector), bestof_variant_to_double(label));
  return (relations & (order < 0 ? 1 : order == 0 ? 2 : 4)) != 0;
}
bestof_variant* bestof_variant_sub(const bestof_variant* a, const bestof_variant* b) {
  return rt_variant_new_double(bestof_variant_to_double(a) - bestof_variant_to_double(b));
}
bestof_variant* bestof_variant_mul(const bestof_variant* a, const bestof_variant* b) {
  return rt_variant_new_double(bestof_variant_to_double(a) * bestof_variant_to_double(b));
}
bestof_variant* bestof_variant_div(const bestof_variant* a, const bestof_variant* b) {
  return rt_variant_new_double(rt_variant_quotient(bestof_variant_to_double(a), bestof_variant_to_double(b)));
}
bestof_variant* bestof_variant_add_i64(const bestof_variant* a, i64 i) {
  return rt_variant_new_double(bestof_variant_to_double(a) + (double)i);
}
bestof_variant* bestof_variant_sub_i64(const bestof_variant* a, i64 i) {
  return rt_variant_new_double(bestof_variant_to_double(a) - (double)i);
}
bestof_variant* bestof_variant_mul_i64(const bestof_variant* a, i64 i) {
  return rt_variant_new_double(bestof_variant_to_double(a) * (double)i);
}
bestof_variant* bestof_variant_div_i64(const bestof_variant* a, i64 i) {
  return rt_variant_new_double(rt_variant_quotient(bestof_variant_to_double(a), (double)i));
}
bestof_variant* bestof_variant_add_double(const bestof_variant* a, u64 bits) {
  return rt_variant_new_double(bestof_variant_to_double(a) + number_rule_double_of(bits));
}
bestof_variant* bestof_variant_sub_double(const bestof_variant* a, u64 bits) {
  return rt_variant_new_double(bestof_variant_to_double(a) - number_rule_double_of(bits));
}
bestof_variant* bestof_variant_mul_double(const bestof_variant* a, u64 bits) {
  return rt_variant_new_double(bestof_variant_to_double(a) * number_rule_double_of(bits));
}
bestof_variant* bestof_variant_div_double(const bestof_variant* a, u64 bits) {
  return rt_variant_new_double(rt_variant_quotient(bestof_variant_to_double(a), number_rule_double_of(bits)));
}

/* v & s: a new string VARIANT holding the VARIANT's text (a number's as
 * STR$ writes it) followed by s; when it cannot be made, error 7 is raised
 * and the result is null. */
bestof_variant* bestof_variant_add_string(const bestof_variant* a, const char* s) {
  return rt_variant_join(bestof_variant_to_string(a), s);
}

/* ARRAY SCAN of a VARIANT among integers or doubles: the position of the
 * first element the VARIANT equals as the comparison v = element finds it,
 * -1 when none does. */
i64 bestof_array_scan_variant_i64(const i64* data, i64 count, const bestof_variant* v) {
  i64 i;
  for (i = 0; data && i < count; i++)
    if (bestof_variant_cmp_i64(v, data[i]) == 0) return i;
  return -1;
}

i64 bestof_array_scan_variant_f64(const double* data, i64 count, const bestof_variant* v) {
  i64 i;
  for (i = 0; data && i < count; i++)
    if (bestof_variant_cmp_double(v, number_rule_bits_of(data[i])) == 0) return i;
  return -1;
}

void bestof_variant_array_clear(bestof_variant** array, i64 count) {
  i64 i;
  if (!array || count < 1) return;
  for (i = 0; i < count; i++) {
    if (array[i]) {
      bestof_variant_clear(array[i]);
      array[i] = 0;
    }
  }
}

void bestof_variant_array_free(bestof_variant** array, i64 count) {
  if (!array) return;
  bestof_variant_array_clear(array, count);
  bestof__rt_free(array);
}

bestof_variant** bestof_variant_array_redim_preserve(bestof_variant** old_array, i64 old_count, i64 new_count) {
  bestof_variant** fresh;
  i64 keep, i;
  if (new_count <= 0) {
    bestof_variant_array_free(old_array, old_count);
    return 0;
  }
  if ((u64)new_count > (~0ull >> 4)) return old_array; /* the byte size would overflow */
  fresh = (bestof_variant**)bestof__rt_alloc_zero((u64)new_count * sizeof(bestof_variant*));
  if (!fresh) return old_array;
  keep = old_array ? (old_count < new_count ? old_count : new_count) : 0;
  for (i = 0; i < keep; i++) {
    if (!old_array[i]) continue;
    fresh[i] = bestof_variant_copy(0, old_array[i]);
    if (!fresh[i]) fresh[i] = bestof_variant_set_empty(0);
  }
  if (old_array) bestof_variant_array_free(old_array, old_count);
  return fresh;
}
