/* VARIANT values of compiled BASIC programs: 16-byte tagged blocks on the
 * process heap holding nothing, a double, a single, a currency amount, a
 * string, a boolean or a 64-bit integer; conversions, comparisons,
 * arithmetic in double precision, concatenation and VARIANT arrays.
 *
 * A VARIANT is the value it holds: it converts, compares and is true as
 * that value would. A null handle is an empty VARIANT everywhere. A
 * currency VARIANT holds the amount times 10000 (as BASIC keeps CUR
 * values) and converts as a CUR does: to an integer its whole units cut
 * toward zero, to a double the amount. A string VARIANT's number is the
 * one VAL reads from its text. A boolean is the number 1 or 0. A single is
 * kept as the double of its value and written in 7 digits. A number taken
 * as text reads as STR$ writes it: an integer or a boolean in decimal, a
 * double in 15 significant digits, a single in 7, a currency amount
 * exactly.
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
#define RT_VT_SINGLE 4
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

/* A SINGLE's value (already rounded to single precision), as a double's
 * bits: it keeps its kind, so its text has 7 digits. */
bestof_variant* bestof_variant_set_single(bestof_variant* v, u64 double_bits) {
  return rt_variant_set(v, RT_VT_SINGLE, double_bits);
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
    case RT_VT_SINGLE:
    case RT_VT_DOUBLE: return number_rule_double_of(v->value);
    case RT_VT_CURRENCY: return (double)(i64)v->value / RT_CURRENCY_SCALE;
    case RT_VT_I64: return (double)(i64)v->value;
    case RT_VT_BOOL: return rt_variant_bool_field(v) ? 1.0 : 0.0;
    case RT_VT_STRING: return bestof_val_number(rt_variant_text(v));
    default: return number_rule_double_of(v->value);
  }
}

/* As a store into an integer converts the value held: a floating value and
 * a text's number are cut toward zero (error 6 past the 64-bit integers),
 * a currency amount gives its whole units, as a CUR does. */
i64 bestof_variant_to_i64(const bestof_variant* v) {
  if (!v) return 0;
  switch (v->vt) {
    case RT_VT_EMPTY: return 0;
    case RT_VT_SINGLE:
    case RT_VT_DOUBLE: return rt_f64_to_i64(number_rule_double_of(v->value));
    case RT_VT_CURRENCY: return (i64)v->value / RT_CURRENCY_SCALE;
    case RT_VT_BOOL: return rt_variant_bool_field(v);
    case RT_VT_STRING: return bestof_val(rt_variant_text(v));
    default: return (i64)v->value;
  }
}

/* A double as a CUR place stores it: times 10000, rounded half away from
 * zero; error 6 (giving 0) outside the 64-bit range or for a NaN. */
static i64 rt_variant_scaled_of_double(double d) {
  double product = d * RT_CURRENCY_SCALE, cut;
  i64 whole;
  if (!(product >= -9223372036854775808.0 && product < 9223372036854775808.0)) {
    bestof__rt_raise(RT_ERROR_OVERFLOW);
    return 0;
  }
  whole = (i64)product;
  cut = product - (double)whole;
  return whole + (cut >= 0.5) - (cut <= -0.5);
}

/* As a store into a CUR place converts the value held, the amount times
 * 10000: a currency amount exactly, a whole number scaled (error 6, giving
 * 0, past the CUR range), a floating value and a text's number rounded. */
i64 bestof_variant_to_currency(const bestof_variant* v) {
  i64 whole;
  if (!v) return 0;
  switch (v->vt) {
    case RT_VT_EMPTY: return 0;
    case RT_VT_CURRENCY: return (i64)v->value;
    case RT_VT_BOOL:
    case RT_VT_I64:
      whole = v->vt == RT_VT_BOOL ? rt_variant_bool_field(v) : (i64)v->value;
      if (whole > 9223372036854775807LL / RT_CURRENCY_SCALE || whole < -(9223372036854775807LL / RT_CURRENCY_SCALE)) {
        bestof__rt_raise(RT_ERROR_OVERFLOW);
        return 0;
      }
      return whole * RT_CURRENCY_SCALE;
    default: return rt_variant_scaled_of_double(bestof_variant_to_double(v));
  }
}

/* True when the value held is not zero (0.5 too; a NaN is not zero); a
 * text by the number VAL reads from it. */
i64 bestof_variant_to_bool(const bestof_variant* v) {
  if (!v) return 0;
  switch (v->vt) {
    case RT_VT_BOOL: return rt_variant_bool_field(v);
    case RT_VT_CURRENCY:
    case RT_VT_I64: return v->value != 0;
    case RT_VT_EMPTY: return 0;
    default: return bestof_variant_to_double(v) != 0.0;
  }
}

/* The text of a number VARIANT's value as STR$ writes it: a whole kind in
 * decimal, a double in 15 significant digits, a single in 7, a currency
 * amount exactly. */
static char* rt_variant_number_text(const bestof_variant* v) {
  char digits[NUMBER_RULE_CURRENCY_TEXT_BOUND(NUMBER_RULE_CURRENCY_PLACES)];
  if (v->vt == RT_VT_CURRENCY) return bestof_currency_text((i64)v->value);
  if (v->vt == RT_VT_I64 || v->vt == RT_VT_BOOL)
    return bestof__rt_new_string(digits, bestof__rt_decimal(bestof_variant_to_i64(v), digits));
  return bestof_float_text(bestof_variant_to_double(v), v->vt == RT_VT_SINGLE ? 7 : 15);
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
 * a string VARIANT the number VAL reads from it, written as STR$ writes a
 * DOUBLE; for an empty one 0. */
char* bestof_variant_str(const bestof_variant* v) {
  if (!v || v->vt == RT_VT_EMPTY) return bestof__rt_dup("0");
  if (v->vt == RT_VT_STRING) return bestof_float_text(bestof_variant_to_double(v), 15);
  return bestof__rt_dup(bestof_variant_to_string(v));
}

/* ---- comparisons ----
 *
 * Every comparison with a VARIANT, whichever side holds it and whatever
 * the other side is, is one relation of two operands: what each holds,
 * seen as a text or a number. Two texts compare by their bytes; a text met
 * by a number stands for the number VAL reads from it; an empty VARIANT is
 * 0 against a number and the empty text against a text. Numbers compare by
 * value: two whole numbers or two currency amounts exactly, a whole number
 * with an amount exactly, anything with a floating value as doubles, where
 * a NaN stands in no order, not even to itself. The relation is a bit: */
#define RT_BELOW 1
#define RT_EQUAL 2
#define RT_ABOVE 4
#define RT_UNORDERED 8

typedef enum { RT_HELD_NOTHING, RT_HELD_TEXT, RT_HELD_NUMBER } rt_variant_held;
typedef enum { RT_FORM_WHOLE, RT_FORM_AMOUNT, RT_FORM_REAL } rt_number_form;

/* One side of a comparison. */
typedef struct {
  rt_variant_held held;
  rt_number_form form;
  i64 whole;  /* RT_FORM_WHOLE: the number; RT_FORM_AMOUNT: the amount times 10000 */
  double real;
  const char* text;
} rt_operand;

static rt_operand rt_operand_whole(i64 whole) {
  rt_operand o;
  o.held = RT_HELD_NUMBER;
  o.form = RT_FORM_WHOLE;
  o.whole = whole;
  o.real = 0.0;
  o.text = rt_variant_no_text;
  return o;
}

static rt_operand rt_operand_real(double real) {
  rt_operand o = rt_operand_whole(0);
  o.form = RT_FORM_REAL;
  o.real = real;
  return o;
}

static rt_operand rt_operand_amount(i64 scaled) {
  rt_operand o = rt_operand_whole(scaled);
  o.form = RT_FORM_AMOUNT;
  return o;
}

static rt_operand rt_operand_text(const char* text) {
  rt_operand o = rt_operand_whole(0);
  o.held = RT_HELD_TEXT;
  o.text = text ? text : rt_variant_no_text;
  return o;
}

static rt_operand rt_operand_of(const bestof_variant* v) {
  rt_operand o;
  if (!v || v->vt == RT_VT_EMPTY) {
    o = rt_operand_whole(0);
    o.held = RT_HELD_NOTHING;
    return o;
  }
  switch (v->vt) {
    case RT_VT_STRING: return rt_operand_text(rt_variant_text(v));
    case RT_VT_CURRENCY: return rt_operand_amount((i64)v->value);
    case RT_VT_I64: return rt_operand_whole((i64)v->value);
    case RT_VT_BOOL: return rt_operand_whole(rt_variant_bool_field(v));
    default: return rt_operand_real(bestof_variant_to_double(v));
  }
}

static double rt_operand_double(const rt_operand* o) {
  if (o->form == RT_FORM_REAL) return o->real;
  if (o->form == RT_FORM_AMOUNT) return (double)o->whole / RT_CURRENCY_SCALE;
  return (double)o->whole;
}

static i64 rt_order_of_integers(i64 a, i64 b) { return a < b ? RT_BELOW : a > b ? RT_ABOVE : RT_EQUAL; }

static i64 rt_order_of_doubles(double a, double b) {
  if (a < b) return RT_BELOW;
  if (a > b) return RT_ABOVE;
  return a == b ? RT_EQUAL : RT_UNORDERED;
}

/* A currency amount (scaled by 10000) against a whole number, exactly. */
static i64 rt_order_of_amount(i64 scaled, i64 whole) {
  i64 units = scaled / RT_CURRENCY_SCALE;
  if (units != whole) return rt_order_of_integers(units, whole);
  return rt_order_of_integers(scaled % RT_CURRENCY_SCALE, 0);
}

static i64 rt_mirrored(i64 order) { return order == RT_BELOW ? RT_ABOVE : order == RT_ABOVE ? RT_BELOW : order; }

static i64 rt_order_of_numbers(const rt_operand* a, const rt_operand* b) {
  if (a->form == RT_FORM_REAL || b->form == RT_FORM_REAL)
    return rt_order_of_doubles(rt_operand_double(a), rt_operand_double(b));
  if (a->form == b->form) return rt_order_of_integers(a->whole, b->whole);
  if (a->form == RT_FORM_AMOUNT) return rt_order_of_amount(a->whole, b->whole);
  return rt_mirrored(rt_order_of_amount(b->whole, a->whole));
}

/* The relation of a to b: one of RT_BELOW, RT_EQUAL, RT_ABOVE,
 * RT_UNORDERED. */
static i64 rt_relation(rt_operand a, rt_operand b) {
  if (a.held == RT_HELD_NOTHING && b.held == RT_HELD_NOTHING) return RT_EQUAL;
  if (a.held == RT_HELD_NOTHING) a = b.held == RT_HELD_TEXT ? rt_operand_text(rt_variant_no_text) : rt_operand_whole(0);
  if (b.held == RT_HELD_NOTHING) b = a.held == RT_HELD_TEXT ? rt_operand_text(rt_variant_no_text) : rt_operand_whole(0);
  if (a.held == RT_HELD_TEXT && b.held == RT_HELD_TEXT) {
    i64 order = bestof__rt_order(a.text, b.text);
    return order < 0 ? RT_BELOW : order > 0 ? RT_ABOVE : RT_EQUAL;
  }
  if (a.held == RT_HELD_TEXT) a = rt_operand_real(bestof_val_number(a.text));
  if (b.held == RT_HELD_TEXT) b = rt_operand_real(bestof_val_number(b.text));
  return rt_order_of_numbers(&a, &b);
}

/* The comparisons the compiled code makes: the VARIANT v against the other
 * operand, as an RT_ relation bit, which the code tests against the bits
 * its operator takes (= takes RT_EQUAL, <> the three others). */
i64 bestof_variant_relation(const bestof_variant* a, const bestof_variant* b) {
  return rt_relation(rt_operand_of(a), rt_operand_of(b));
}

i64 bestof_variant_relation_i64(const bestof_variant* v, i64 whole) {
  return rt_relation(rt_operand_of(v), rt_operand_whole(whole));
}

i64 bestof_variant_relation_double(const bestof_variant* v, u64 double_bits) {
  return rt_relation(rt_operand_of(v), rt_operand_real(number_rule_double_of(double_bits)));
}

i64 bestof_variant_relation_currency(const bestof_variant* v, i64 scaled) {
  return rt_relation(rt_operand_of(v), rt_operand_amount(scaled));
}

i64 bestof_variant_relation_string(const bestof_variant* v, const char* s) {
  return rt_relation(rt_operand_of(v), rt_operand_text(s));
}

static bestof_variant* rt_variant_new_double(double d) { return bestof_variant_set_double(0, number_rule_bits_of(d)); }

/* Division: a zero divisor raises error 11 and gives 0 rather than an
 * infinity. */
static double rt_variant_quotient(double a, double b) {
  if (b != 0.0) return a / b;
  bestof__rt_raise(RT_ERROR_DIVISION_BY_ZERO);
  return 0.0;
}

/* What a VARIANT holds, as `+` and SELECT CASE see it. */
static rt_variant_held rt_variant_holds(const bestof_variant* v) { return rt_operand_of(v).held; }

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
 * of `relations` (RT_BELOW, RT_EQUAL, RT_ABOVE), else 0, by the relation
 * every comparison with a VARIANT makes (a text against a number by the
 * number VAL reads from the text). */
i64 bestof_variant_case(const bestof_variant* selector, const bestof_variant* label, i64 relations) {
  return (relations & bestof_variant_relation(selector, label)) != 0;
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
    if (bestof_variant_relation_i64(v, data[i]) == RT_EQUAL) return i;
  return -1;
}

i64 bestof_array_scan_variant_f64(const double* data, i64 count, const bestof_variant* v) {
  i64 i;
  for (i = 0; data && i < count; i++)
    if (bestof_variant_relation_double(v, number_rule_bits_of(data[i])) == RT_EQUAL) return i;
  return -1;
}

/* A CUR array: each element the amount times 10000. */
i64 bestof_array_scan_variant_cur(const i64* data, i64 count, const bestof_variant* v) {
  i64 i;
  for (i = 0; data && i < count; i++)
    if (bestof_variant_relation_currency(v, data[i]) == RT_EQUAL) return i;
  return -1;
}

/* A SINGLE array: each element's 4-byte float, held in the first 4 bytes
 * of its 8. */
i64 bestof_array_scan_variant_f32(const u64* data, i64 count, const bestof_variant* v) {
  i64 i;
  for (i = 0; data && i < count; i++) {
    u32 bits = (u32)data[i];
    double element = (double)*(const float*)&bits;
    if (bestof_variant_relation_double(v, number_rule_bits_of(element)) == RT_EQUAL) return i;
  }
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
