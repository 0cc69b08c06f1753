// VARIANT values of compiled BASIC programs: 16-byte tagged blocks on the
// process heap holding nothing, a double, a currency amount, a string, a
// boolean or a 64-bit integer; conversions, comparisons, arithmetic in
// double precision, concatenation and VARIANT arrays.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime_library/c_runtime_user.h"

namespace korvex {

namespace {

// Creates, converts, compares and combines tagged values, where the tag says how the 64-bit value
// field is read and a string value is a heap pointer that the block owns. The setters take an
// existing block, whose old string they release, or null, for which target_block allocates one.
// Arithmetic reads its operands through bestof_variant_to_double and returns a new double block
// that the caller releases with bestof_variant_clear. Arrays are tables of pointers to such
// blocks, null for an unset element, and a resize copies the kept elements, strings included,
// before it frees the old table.
const char kEmpty[] = "";

double bits_to_double(u64 bits) {
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

u64 double_to_bits(double d) {
  u64 bits;
  std::memcpy(&bits, &d, sizeof bits);
  return bits;
}

// Only the low 16 bits carry a boolean; bestof_variant_set_bool leaves the upper 48 as they were,
// so a test of the whole field could read false as true.
u16 bool_field(const bestof_variant* v) { return static_cast<u16>(v->value & 0xFFFF); }

// Truncation toward zero that saturates instead of overflowing; NaN gives 0.
i64 truncate_to_i64(double d) {
  if (std::isnan(d)) return 0;
  // The literal rounds to 2^63, the first double too large for an i64, so the cast below never
  // sees a value whose conversion would be undefined.
  if (d >= 9223372036854775807.0) return INT64_MAX;
  if (d <= -9223372036854775808.0) return INT64_MIN;
  return static_cast<i64>(d);
}

// A string VARIANT reads as a number when its whole text (spaces around
// allowed) is a decimal number such as "12", "-3.5" or "1e3"; any other
// text reads as 0.
double string_number(const char* text) {
  if (!text) return 0.0;
  for (const char* c = text; *c; ++c) {
    // Filters the characters first because strtod alone would also accept "0x10", "inf" and "nan".
    if (!std::strchr("0123456789+-.eE \t", *c)) return 0.0;
  }
  char* end = nullptr;
  double d = std::strtod(text, &end);
  if (end == text) return 0.0;
  while (*end == ' ' || *end == '\t') ++end;
  // Text left over after the number makes the whole string read as 0: in "1 2" strtod stops after
  // the 1, the space is skipped and the 2 remains.
  return *end ? 0.0 : d;
}

// A string block may hold a null pointer, for instance when duplicating its text failed; it reads
// as empty text here, so callers can dereference the result.
const char* held_string(const bestof_variant* v) {
  const char* s = reinterpret_cast<const char*>(static_cast<std::uintptr_t>(v->value));
  return s ? s : kEmpty;
}

// Releases the string but leaves tag and value as they are, so the caller must overwrite both or
// free the block at once; otherwise the block keeps a pointer to freed memory.
void bestof_variant_clear_contents(bestof_variant* v) {
  if (v && v->vt == BESTOF_VT_STRING && v->value) {
    pb_heap_free(reinterpret_cast<void*>(static_cast<std::uintptr_t>(v->value)));
  }
}

// A null result means that the allocation failed, and the setters pass it on.
bestof_variant* target_block(bestof_variant* v) { return v ? v : bestof_variant_init(); }

// A NaN on either side fails both tests and gives 0, the same result as for equal numbers.
i64 sign_of(double a, double b) {
  if (b > a) return -1;
  if (a > b) return 1;
  return 0;
}

// Compares as integers because a conversion to double would merge neighbours above 2^53, and a
// subtraction could overflow.
i64 sign_of_int(i64 a, i64 b) { return a < b ? -1 : (a > b ? 1 : 0); }

// Passes on the strcmp result, so callers may rely on its sign but not on its being exactly -1 or
// 1.
i64 text_compare(const char* a, const char* b) {
  return static_cast<i64>(std::strcmp(a ? a : kEmpty, b ? b : kEmpty));
}

// The text a double is compared as: the integer text when it is a whole
// number that fits an i64, else the integer part and exactly 12 fraction
// digits (2.5 gives 2.500000000000).
std::string double_text(double d) {
  // The range test must come before the casts, since casting an out-of-range double is undefined;
  // NaN fails it too. A whole number beyond the range takes the long form, so 1e19 gets twelve
  // zeros after the point.
  if (d >= -9223372036854775808.0 && d < 9223372036854775808.0 && static_cast<double>(static_cast<i64>(d)) == d) {
    return std::to_string(static_cast<i64>(d));
  }
  // The sign is written separately because the integer part alone would lose it: -0.5 has the
  // whole part 0 and gives -0.500000000000.
  std::string text = d < 0 ? "-" : "";
  double magnitude = std::fabs(d);
  double whole = std::trunc(magnitude);
  // The largest double has 309 integer digits, so the text fits.
  char digits[400];
  std::snprintf(digits, sizeof digits, "%.0f", whole);
  text += digits;
  // Infinity and NaN have no fraction digits to extract, so the text from snprintf stands alone.
  if (!std::isfinite(magnitude)) return text;
  text += '.';
  double fraction = magnitude - whole;
  // Each round moves one decimal digit in front of the point and removes it: 0.25 gives 2, then 5,
  // then zeros. Digits past the twelfth are cut off, not rounded.
  for (int i = 0; i < 12; ++i) {
    fraction *= 10;
    double t = std::trunc(fraction);
    text += static_cast<char>('0' + static_cast<int>(std::fmod(t, 10.0)));
    fraction -= t;
  }
  return text;
}

bestof_variant* new_double(double d) { return bestof_variant_set_double(nullptr, double_to_bits(d)); }

// A zero divisor, negative zero included, gives 0.0 instead of an infinity or NaN.
double safe_div(double a, double b) { return b == 0.0 ? 0.0 : a / b; }

// The caller owns the returned buffer and releases it with pb_heap_free; null means that the
// allocation failed.
char* bestof_variant_concat_strings(const char* a, const char* b) {
  u64 la = pb_str_len(a), lb = pb_str_len(b);
  char* out = static_cast<char*>(pb_heap_alloc(la + lb + 1));
  if (!out) return nullptr;
  if (la) std::memcpy(out, a, la);
  if (lb) std::memcpy(out + la, b, lb);
  out[la + lb] = 0;
  return out;
}

}  // namespace

// The zeroed block is in the same state that bestof_variant_set_empty writes, so a setter finds no
// old string to release in it.
bestof_variant* bestof_variant_init() { return static_cast<bestof_variant*>(pb_heap_alloc_zero(16)); }

// Frees the block as well as its string, so the pointer must not be used afterwards; to keep the
// block, use bestof_variant_set_empty.
void bestof_variant_clear(bestof_variant* v) {
  if (!v) return;
  bestof_variant_clear_contents(v);
  pb_heap_free(v);
}

bestof_variant* bestof_variant_set_empty(bestof_variant* v) {
  v = target_block(v);
  if (!v) return nullptr;
  // Must run before the memset, which would wipe the only pointer to the string.
  bestof_variant_clear_contents(v);
  std::memset(v, 0, sizeof *v);
  return v;
}

bestof_variant* bestof_variant_set_i64(bestof_variant* v, i64 value) {
  v = target_block(v);
  if (!v) return nullptr;
  bestof_variant_clear_contents(v);
  v->vt = BESTOF_VT_I64;
  v->value = static_cast<u64>(value);
  return v;
}

bestof_variant* bestof_variant_set_currency(bestof_variant* v, i64 scaled) {
  v = bestof_variant_set_i64(v, scaled);
  // The tag is changed after the call because bestof_variant_set_i64 writes its own, and releasing
  // the old contents depends on the old tag.
  if (v) v->vt = BESTOF_VT_CURRENCY;
  return v;
}

// The number arrives as its raw 64 bits, not as a double, and is stored without conversion.
bestof_variant* bestof_variant_set_double(bestof_variant* v, u64 double_bits) {
  v = target_block(v);
  if (!v) return nullptr;
  bestof_variant_clear_contents(v);
  v->vt = BESTOF_VT_DOUBLE;
  v->value = double_bits;
  return v;
}

bestof_variant* bestof_variant_set_bool(bestof_variant* v, i64 flag) {
  v = target_block(v);
  if (!v) return nullptr;
  bestof_variant_clear_contents(v);
  v->vt = BESTOF_VT_BOOL;
  v->value = (v->value & ~u64{0xFFFF}) | (flag ? 0xFFFF : 0);
  return v;
}

bestof_variant* bestof_variant_set_string(bestof_variant* v, const char* text) {
  v = target_block(v);
  if (!v) return nullptr;
  // Duplicate first: the text may be the VARIANT's own string.
  char* copy = pb_str_dup(text);
  bestof_variant_clear_contents(v);
  v->vt = BESTOF_VT_STRING;
  v->value = reinterpret_cast<std::uintptr_t>(copy);
  return v;
}

// Gives the destination its own string, so either block can be changed or released without
// affecting the other. A null source empties the destination, and a null destination gets a new
// block.
bestof_variant* bestof_variant_copy(bestof_variant* destination, const bestof_variant* source) {
  if (!source) return bestof_variant_set_empty(destination);
  if (destination == source) return destination;  // a self-copy changes nothing
  destination = target_block(destination);
  if (!destination) return nullptr;
  bestof_variant_clear_contents(destination);
  std::memcpy(destination, source, sizeof *destination);
  if (source->vt == BESTOF_VT_STRING) {
    // The memcpy has just copied the source's pointer; without this duplicate both blocks would
    // free the same string.
    destination->value = reinterpret_cast<std::uintptr_t>(pb_str_dup(held_string(source)));
  }
  return destination;
}

i32 bestof_variant_vt(const bestof_variant* v) { return v ? v->vt : 0; }
// A null pointer counts as empty here, while bestof_variant_is_null is true for the pointer alone
// and false for an existing empty block.
i32 bestof_variant_is_empty(const bestof_variant* v) { return !v || v->vt == BESTOF_VT_EMPTY; }
i32 bestof_variant_is_null(const bestof_variant* v) { return v == nullptr; }

// The truth value follows the held value: a non-zero number, a non-empty
// string or a true boolean is true.
i64 bestof_variant_to_bool(const bestof_variant* v) {
  if (!v) return 0;
  switch (v->vt) {
    case BESTOF_VT_EMPTY: return 0;
    case BESTOF_VT_DOUBLE: return bits_to_double(v->value) != 0.0;
    case BESTOF_VT_CURRENCY:
    case BESTOF_VT_I64: return v->value != 0;
    // Looks at the length and not at the number, so the string "0" is true although
    // bestof_variant_to_double reads it as 0.
    case BESTOF_VT_STRING: return held_string(v)[0] != 0;
    default: return bool_field(v) != 0;
  }
}

double bestof_variant_to_double(const bestof_variant* v) {
  if (!v) return 0.0;
  switch (v->vt) {
    case BESTOF_VT_EMPTY: return 0.0;
    case BESTOF_VT_DOUBLE: return bits_to_double(v->value);
    case BESTOF_VT_CURRENCY:
    // Integers beyond 2^53 in magnitude may be rounded here, which carries over into arithmetic
    // and mixed comparisons.
    case BESTOF_VT_I64: return static_cast<double>(static_cast<i64>(v->value));
    case BESTOF_VT_BOOL: return bool_field(v) ? 1.0 : 0.0;
    case BESTOF_VT_STRING: return string_number(held_string(v));
    default: return bits_to_double(v->value);
  }
}

i64 bestof_variant_to_i64(const bestof_variant* v) {
  if (!v) return 0;
  switch (v->vt) {
    case BESTOF_VT_EMPTY: return 0;
    case BESTOF_VT_DOUBLE: return truncate_to_i64(bits_to_double(v->value));
    case BESTOF_VT_CURRENCY:
    case BESTOF_VT_I64: return static_cast<i64>(v->value);
    case BESTOF_VT_BOOL: return bool_field(v) ? 1 : 0;
    // The text is read as a double first, so "-3.5" gives -3 and "1e3" gives 1000.
    case BESTOF_VT_STRING: return truncate_to_i64(string_number(held_string(v)));
    default: return static_cast<i64>(v->value);
  }
}

// The result is borrowed: it stays valid until the VARIANT is changed or released. Other types are
// not converted to text but give an empty string.
const char* bestof_variant_to_string(const bestof_variant* v) {
  if (!v || v->vt != BESTOF_VT_STRING) return kEmpty;
  return reinterpret_cast<const char*>(static_cast<std::uintptr_t>(v->value));
}

i64 bestof_variant_cmp(const bestof_variant* a, const bestof_variant* b) {
  // A single null gives 1 whichever side it is on, so the result does not tell the order in that
  // case.
  if (!a || !b) return (!a && !b) ? 0 : 1;
  // Different types meet as doubles: the string "12" equals the integer 12, and text that is not a
  // number equals an empty VARIANT, both being 0.
  if (a->vt != b->vt) return sign_of(bestof_variant_to_double(a), bestof_variant_to_double(b));
  switch (a->vt) {
    case BESTOF_VT_EMPTY: return 0;
    case BESTOF_VT_DOUBLE: return sign_of(bits_to_double(a->value), bits_to_double(b->value));
    case BESTOF_VT_CURRENCY:
    case BESTOF_VT_I64: return sign_of_int(static_cast<i64>(a->value), static_cast<i64>(b->value));
    case BESTOF_VT_STRING: return text_compare(held_string(a), held_string(b));
    case BESTOF_VT_BOOL: return (bool_field(a) != 0) - (bool_field(b) != 0);
    default: return 1;
  }
}

i64 bestof_variant_cmp_i64(const bestof_variant* v, i64 i) {
  // Empty ranks below any integer here, even -5, whereas bestof_variant_cmp_double reads it as
  // 0.0.
  if (!v || v->vt == BESTOF_VT_EMPTY) return -1;
  switch (v->vt) {
    case BESTOF_VT_DOUBLE: return sign_of(bits_to_double(v->value), static_cast<double>(i));
    case BESTOF_VT_CURRENCY:
    case BESTOF_VT_I64: return sign_of_int(static_cast<i64>(v->value), i);
    // Strings are compared as text, not as numbers: "9" ranks above 10 because the character 9
    // sorts after 1.
    case BESTOF_VT_STRING: return text_compare(held_string(v), std::to_string(i).c_str());
    case BESTOF_VT_BOOL: return (bool_field(v) != 0) - (i != 0);
    default: return sign_of(bestof_variant_to_double(v), static_cast<double>(i));
  }
}

i64 bestof_variant_cmp_double(const bestof_variant* v, u64 double_bits) {
  if (!v) return -1;
  double d = bits_to_double(double_bits);
  // The number is turned into text, so the string "7" equals 7.0, whose text is the plain integer.
  if (v->vt == BESTOF_VT_STRING) return text_compare(held_string(v), double_text(d).c_str());
  return sign_of(bestof_variant_to_double(v), d);
}

i64 bestof_variant_cmp_string(const bestof_variant* v, const char* s) {
  return text_compare(bestof_variant_to_string(v), s);
}

// Strings are read as numbers and not joined: "3" plus a true boolean gives 4.0. The result is
// null if its block cannot be allocated.
bestof_variant* bestof_variant_add(const bestof_variant* a, const bestof_variant* b) {
  return new_double(bestof_variant_to_double(a) + bestof_variant_to_double(b));
}
bestof_variant* bestof_variant_sub(const bestof_variant* a, const bestof_variant* b) {
  return new_double(bestof_variant_to_double(a) - bestof_variant_to_double(b));
}
bestof_variant* bestof_variant_mul(const bestof_variant* a, const bestof_variant* b) {
  return new_double(bestof_variant_to_double(a) * bestof_variant_to_double(b));
}
bestof_variant* bestof_variant_div(const bestof_variant* a, const bestof_variant* b) {
  return new_double(safe_div(bestof_variant_to_double(a), bestof_variant_to_double(b)));
}
bestof_variant* bestof_variant_add_i64(const bestof_variant* a, i64 i) {
  return new_double(bestof_variant_to_double(a) + static_cast<double>(i));
}
bestof_variant* bestof_variant_sub_i64(const bestof_variant* a, i64 i) {
  return new_double(bestof_variant_to_double(a) - static_cast<double>(i));
}
bestof_variant* bestof_variant_mul_i64(const bestof_variant* a, i64 i) {
  return new_double(bestof_variant_to_double(a) * static_cast<double>(i));
}
bestof_variant* bestof_variant_div_i64(const bestof_variant* a, i64 i) {
  return new_double(i == 0 ? 0.0 : bestof_variant_to_double(a) / static_cast<double>(i));
}
bestof_variant* bestof_variant_add_double(const bestof_variant* a, u64 bits) {
  return new_double(bestof_variant_to_double(a) + bits_to_double(bits));
}
bestof_variant* bestof_variant_sub_double(const bestof_variant* a, u64 bits) {
  return new_double(bestof_variant_to_double(a) - bits_to_double(bits));
}
bestof_variant* bestof_variant_mul_double(const bestof_variant* a, u64 bits) {
  return new_double(bestof_variant_to_double(a) * bits_to_double(bits));
}
bestof_variant* bestof_variant_div_double(const bestof_variant* a, u64 bits) {
  return new_double(safe_div(bestof_variant_to_double(a), bits_to_double(bits)));
}

// Text is joined in a temporary buffer, which bestof_variant_set_string duplicates, so the buffer
// is freed here. If it could not be allocated, the result holds an empty string.
bestof_variant* bestof_variant_add_string(const bestof_variant* a, const char* s) {
  char* joined = bestof_variant_concat_strings(bestof_variant_to_string(a), s);
  bestof_variant* result = bestof_variant_set_string(nullptr, joined ? joined : kEmpty);
  pb_heap_free(joined);
  return result;
}

void bestof_variant_array_clear(bestof_variant** array, i64 count) {
  if (!array || count < 1) return;
  for (i64 i = 0; i < count; ++i) {
    if (array[i]) {
      bestof_variant_clear(array[i]);
      // Clearing the slot lets the table be cleared again or refilled without touching a freed
      // block.
      array[i] = nullptr;
    }
  }
}

// The count must cover all elements in use, since blocks past it are not released. A count below 1
// frees just the table.
void bestof_variant_array_free(bestof_variant** array, i64 count) {
  if (!array) return;
  bestof_variant_array_clear(array, count);
  pb_heap_free(array);
}

// On success the old table and its blocks are gone and the caller must use the returned pointer.
// If the size is too large or the new table cannot be allocated, the old table comes back
// untouched with its old count.
bestof_variant** bestof_variant_array_redim_preserve(bestof_variant** old_array, i64 old_count, i64 new_count) {
  if (new_count <= 0) {
    bestof_variant_array_free(old_array, old_count);
    return nullptr;
  }
  if (static_cast<u64>(new_count) > (~u64{0} >> 4)) return old_array;  // the byte size would overflow
  auto** fresh = static_cast<bestof_variant**>(pb_heap_alloc_zero(static_cast<u64>(new_count) * sizeof(void*)));
  if (!fresh) return old_array;
  // Shrinking from 5 to 3 keeps three elements, and the free below still releases all five old
  // blocks.
  i64 keep = old_array ? (old_count < new_count ? old_count : new_count) : 0;
  for (i64 i = 0; i < keep; ++i) {
    // The new table starts zeroed, so an unset element stays null.
    if (!old_array[i]) continue;
    fresh[i] = bestof_variant_copy(nullptr, old_array[i]);
    // When a copy fails, an empty block is tried so that the slot is still usable; it stays null
    // if that fails too.
    if (!fresh[i]) fresh[i] = bestof_variant_set_empty(nullptr);
  }
  if (old_array) bestof_variant_array_free(old_array, old_count);
  return fresh;
}

}  // namespace korvex
