// Compile-time folds of the BASIC builtins on constant arguments.
#include "frontend/basic/pb_builtin_fold.h"
#include "frontend/basic/pb_frontend.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <limits>

#include "runtime_library/basic/date_rules.h"
#include "runtime_library/basic/number_rules.h"
#include "runtime_library/basic/text_rules.h"
#include "support/internal_error.h"

namespace korvex {

namespace {

namespace tr = text_rules;
namespace nr = number_rules;

// The rules read unsigned bytes, and the length always travels beside the pointer because a
// string_view carries no terminator. An empty view may hand over a null pointer, together with
// length 0.
const tr::tr_u8* bytes(std::string_view text) { return reinterpret_cast<const tr::tr_u8*>(text.data()); }

// A text built by a rule: asked once for its length, then to write it. A
// text longer than a fold may make is not built: a blank text one byte over
// the limit stands for it, which the caller refuses as too long.
template <typename Rule>
std::string built(Rule rule) {
  // The null pointer asks the rule only for its length. The second call must be given the same
  // inputs, since it writes into a string of exactly this many bytes.
  u64 length = rule(nullptr);
  if (length > PB_FOLD_MAX_TEXT) return std::string(PB_FOLD_MAX_TEXT + 1, ' ');
  std::string out(length, '\0');
  // A length of 0 needs no writing pass, so a rule gets a non-null pointer only when it has at
  // least one byte to write.
  if (!out.empty()) rule(reinterpret_cast<tr::tr_u8*>(out.data()));
  return out;
}

// A copy with a rule that changes bytes in place.
template <typename Rule>
std::string mapped(std::string_view text, Rule rule) {
  // The view's text stays untouched; the rule works on the copy. The size is fixed before the rule
  // runs, so only rules that keep the byte count fit here, while those that grow or shrink a text
  // go through `built`.
  std::string out(text);
  rule(reinterpret_cast<tr::tr_u8*>(out.data()), out.size());
  return out;
}

}  // namespace

bool pb_builtin_fold_is_trim_space(u8 c) { return tr::text_rule_is_trim_space(c) != 0; }

std::string pb_builtin_fold_trim(std::string_view text, bool left, bool right) {
  tr::tr_u64 offset = 0;
  // The rule answers with a range instead of a text: the number of bytes kept, and through
  // `offset` where they begin. `substr` rejects an offset beyond the text's size, so the offset
  // has to stay within the text even when nothing is kept.
  u64 n = tr::text_rule_trim(bytes(text), text.size(), left, right, &offset);
  return std::string(text.substr(offset, n));
}

std::string pb_builtin_fold_upper(std::string_view text) { return mapped(text, tr::text_rule_upper); }

std::string pb_builtin_fold_lower(std::string_view text) { return mapped(text, tr::text_rule_lower); }

std::string pb_builtin_fold_reverse(std::string_view text) {
  return built([&](tr::tr_u8* out) { return tr::text_rule_reverse(bytes(text), text.size(), out); });
}

std::string pb_builtin_fold_left(std::string_view text, i64 count) {
  tr::tr_u64 offset = 0;
  // Only the text's size goes to this rule, as the bytes have no influence on which range is
  // taken.
  u64 n = tr::text_rule_left(text.size(), count, &offset);
  return std::string(text.substr(offset, n));
}

std::string pb_builtin_fold_right(std::string_view text, i64 count) {
  tr::tr_u64 offset = 0;
  u64 n = tr::text_rule_right(text.size(), count, &offset);
  return std::string(text.substr(offset, n));
}

// MID$('hello', 2) is 'ello', MID$('hello', 0, 2) is 'he', MID$('hello', 9)
// is ''. A given count below 0 takes nothing (the rule's -1 is "to the
// end"), as the run-time form raises it to 0.
std::string pb_builtin_fold_mid(std::string_view text, i64 start, bool has_count, i64 count) {
  tr::tr_u64 offset = 0;
  u64 n = tr::text_rule_mid(text.size(), start, has_count ? std::max<i64>(count, 0) : -1, &offset);
  return std::string(text.substr(offset, n));
}

i64 pb_builtin_fold_instr(std::string_view haystack, std::string_view needle, i64 start) {
  return tr::text_rule_instr(bytes(haystack), haystack.size(), bytes(needle), needle.size(), start);
}

std::string pb_builtin_fold_strdelete(std::string_view text, i64 start, i64 count) {
  return built([&](tr::tr_u8* out) { return tr::text_rule_strdelete(bytes(text), text.size(), start, count, out); });
}

std::string pb_builtin_fold_strinsert(std::string_view text, i64 position, std::string_view insert) {
  return built([&](tr::tr_u8* out) {
    return tr::text_rule_strinsert(bytes(text), text.size(), position, bytes(insert), insert.size(), out);
  });
}

std::string pb_builtin_fold_replace(std::string_view text, std::string_view pattern, std::string_view replacement) {
  // The result can be much longer than the text when the replacement is longer than the pattern.
  // The measuring pass in `built` finds that out before any memory is taken for it.
  return built([&](tr::tr_u8* out) {
    return tr::text_rule_replace(bytes(text), text.size(), bytes(pattern), pattern.size(), bytes(replacement),
                                 replacement.size(), out);
  });
}

i64 pb_builtin_fold_tally(std::string_view text, std::string_view pattern) {
  return tr::text_rule_tally(bytes(text), text.size(), bytes(pattern), pattern.size());
}

i64 pb_builtin_fold_verify(std::string_view text, std::string_view set) {
  return tr::text_rule_verify(bytes(text), text.size(), bytes(set), set.size());
}

u64 pb_builtin_fold_repeat_length(std::string_view text, i64 count) {
  return tr::text_rule_repeat(bytes(text), text.size(), count, nullptr);
}

std::string pb_builtin_fold_repeat(std::string_view text, i64 count) {
  return built([&](tr::tr_u8* out) { return tr::text_rule_repeat(bytes(text), text.size(), count, out); });
}

i64 pb_builtin_fold_scan(std::string_view text, std::string_view set) {
  return tr::text_rule_scan(bytes(text), text.size(), bytes(set), set.size());
}

std::string pb_builtin_fold_parse_field(std::string_view text, std::string_view delimiter, i64 field) {
  tr::tr_u64 offset = 0;
  u64 n = tr::text_rule_parse_field(bytes(text), text.size(), bytes(delimiter), delimiter.size(), field, &offset);
  return std::string(text.substr(offset, n));
}

std::string pb_builtin_fold_extract(std::string_view text, i64 start, i64 count) {
  tr::tr_u64 offset = 0;
  u64 n = tr::text_rule_extract(text.size(), start, count, &offset);
  return std::string(text.substr(offset, n));
}

std::string pb_builtin_fold_remain(std::string_view text, i64 start) {
  tr::tr_u64 offset = 0;
  // The source counts from 1 and the rule takes an offset from 0: start 3 becomes 2, while 1, 0
  // and -4 all become 0.
  u64 n = tr::text_rule_remain(text.size(), start > 0 ? start - 1 : 0, &offset);
  return std::string(text.substr(offset, n));
}

std::string pb_builtin_fold_remove(std::string_view text, i64 start, i64 count) {
  // The same step from a 1-based start to an offset, done before the lambda so that the measuring
  // and the writing pass work from one value.
  i64 offset = start > 0 ? start - 1 : 0;
  return built([&](tr::tr_u8* out) { return tr::text_rule_remove(bytes(text), text.size(), offset, count, out); });
}

std::string pb_builtin_fold_clip(std::string_view text) {
  return built([&](tr::tr_u8* out) { return tr::text_rule_clip(bytes(text), text.size(), out); });
}

std::string pb_builtin_fold_mcase(std::string_view text, i64 mode) {
  // `mapped` passes its rule only the data and the length, so the mode rides along in the lambda.
  return mapped(text, [mode](tr::tr_u8* data, u64 length) { tr::text_rule_mcase(data, length, mode); });
}

std::string pb_builtin_fold_shrink(std::string_view text, i64 width) {
  return built([&](tr::tr_u8* out) { return tr::text_rule_shrink(bytes(text), text.size(), width, out); });
}

std::string pb_builtin_fold_unwrap(std::string_view text) {
  return built([&](tr::tr_u8* out) { return tr::text_rule_unwrap(bytes(text), text.size(), out); });
}

std::string pb_builtin_fold_decimal(i64 value) {
  // The longest i64, -9223372036854775808, takes 20 characters, so the text and its terminator fit
  // with room to spare.
  char buffer[32];
  int n = std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(value));
  return n > 0 ? std::string(buffer, static_cast<u64>(n)) : std::string();
}

// HEX$(255) is 'FF'; HEX$(-1) is 'FFFFFFFFFFFFFFFF'; DEC$(-1) is
// '18446744073709551615'.
std::string pb_builtin_fold_digits(i64 value, u32 base) {
  // Base 2 is the longest case, with 64 digits for a 64-bit value. No byte is kept for a
  // terminator because the rule returns the length. The rule fills the buffer while the
  // constructor's arguments are evaluated, so the digits are there before the string copies them.
  char digits[64];
  return std::string(digits, nr::number_rule_digits(value, base, digits));
}

namespace {

// Every digit of the exact value of the finite `value`, the magnitude being
// 0.d0d1... times 10^point: a double has at most 767 significant ones,
// which "%.766e" prints as d.ddd...e+XX.
bool exact_digits(double value, std::string* digits, i64* point) {
  // The sign is dropped here, so a caller passes `std::signbit` on by itself. The longest print is
  // one digit, the point, 766 digits and an exponent such as e+308: 773 characters and the
  // terminator.
  char exact[800];
  int n = std::snprintf(exact, sizeof exact, "%.766e", std::fabs(value));
  if (n <= 0 || static_cast<u64>(n) >= sizeof exact) return false;
  // An infinity or a NaN prints without an 'e' and would leave this pointer null, which is why
  // callers must sort those out first.
  const char* e = std::strchr(exact, 'e');
  digits->assign(1, exact[0]);
  // Skips the point at index 1 and joins the digits on both sides of it. 12.5 prints as
  // 1.25000...e+01, so the digits are 125000... and the point is the exponent plus one, 2: 0.125
  // times 10^2.
  digits->append(exact + 2, static_cast<u64>(e - exact - 2));
  *point = value == 0.0 ? 1 : std::strtoll(e + 1, nullptr, 10) + 1;
  return true;
}

// A number's fixed text laid out by a FORMAT$ mask.
std::string laid_out(const std::string& number, std::string_view mask) {
  return built([&](tr::tr_u8* out) {
    return tr::text_rule_format_number(bytes(number), number.size(), bytes(mask), mask.size(), out);
  });
}

}  // namespace

// Rounds by printing the value with a fixed number of decimals and reading the text back, so the
// decision rests on the exact binary value and an exact tie follows printf. Negative places round
// left of the point by scaling down first: 1270 at -2 becomes 12.7, prints as 13 and is scaled
// back to 1300.
double pb_builtin_fold_round_places(double x, i64 places) {
  // The exact decimal form of a double ends by its 1074th fraction digit, so more than 1100 places
  // cannot change it. The test also keeps the later cast to int in range.
  if (!std::isfinite(x) || places > 1100) return x;
  // 10^309 is beyond the largest double, so the scale would turn infinite. Multiplying by 0.0
  // gives a zero that keeps the sign of `x`.
  if (places < -308) return x * 0.0;
  double scale = 1.0;
  // Runs only for negative places, at most 308 times; otherwise the scale stays 1.
  for (i64 k = 0; k < -places; ++k) scale *= 10.0;
  double value = places < 0 ? x / scale : x;
  int precision = places < 0 ? 0 : static_cast<int>(places);
  // The first print only measures. A large value with many places can run to well over a thousand
  // characters, so the text is sized to fit, plus one byte for the terminator that the count
  // leaves out.
  int n = std::snprintf(nullptr, 0, "%.*f", precision, value);
  if (n <= 0) return x;
  std::string text(static_cast<u64>(n) + 1, '\0');
  std::snprintf(text.data(), text.size(), "%.*f", precision, value);
  // A small negative value that rounds to nothing prints as a zero with a minus sign and reads
  // back as -0.0, so the sign survives.
  double result = std::strtod(text.c_str(), nullptr);
  return places < 0 ? result * scale : result;
}

std::string pb_builtin_fold_format_mask(i64 value, std::string_view mask) {
  return laid_out(pb_builtin_fold_decimal(value), mask);
}

std::string pb_builtin_fold_format_mask_float(double value, std::string_view mask, bool single) {
  // Infinities and NaN must leave here, because `exact_digits` needs a finite value.
  if (mask.empty() || !std::isfinite(value)) return pb_builtin_fold_float_text(value, single);
  // Rounded to the mask's fraction places as the run time rounds: half
  // away from zero on the exact value.
  double written = nr::number_rule_written(value);
  u64 places = tr::text_rule_mask_places(bytes(mask), mask.size());
  // Bounds the size of `number` however many places the mask names; this text is not made through
  // `built` and so has no other limit.
  if (places > 4096) places = 4096;
  std::string digits;
  i64 point = 0;
  if (!exact_digits(written, &digits, &point)) return pb_builtin_fold_float_text(written, single);
  // Measured with a null pointer, then written by the same call below; both need identical
  // arguments. Digits 125000... with point 0 stand for 0.125, which two places turn into 13
  // hundredths, half going away from zero.
  std::string number(
      tr::text_rule_fixed_half_away(bytes(digits), digits.size(), point, std::signbit(written), places, nullptr), '\0');
  tr::text_rule_fixed_half_away(bytes(digits), digits.size(), point, std::signbit(written), places,
                                reinterpret_cast<tr::tr_u8*>(number.data()));
  return laid_out(number, mask);
}

std::string pb_builtin_fold_format_mask_currency(i64 scaled, std::string_view mask) {
  if (mask.empty()) return pb_builtin_fold_currency_text(scaled);
  u64 places = tr::text_rule_mask_places(bytes(mask), mask.size());
  // The macro gives an upper bound for this number of places; the length the rule returns then
  // cuts the string to what was written.
  std::string number(NUMBER_RULE_CURRENCY_TEXT_BOUND(places), '\0');
  number.resize(nr::number_rule_currency_text(scaled, places, number.data()));
  return laid_out(number, mask);
}

// Null means that the mask can be used. Any message is a string literal, so the pointer stays
// valid and needs no freeing.
const char* pb_builtin_format_mask_fault(std::string_view mask) {
  switch (tr::text_rule_format_read_mask(bytes(mask), mask.size()).fault) {
    case TEXT_RULE_FORMAT_FITS: return nullptr;
    case TEXT_RULE_FORMAT_SECTIONS: return "FORMAT$ mask: ; sections are not supported";
    case TEXT_RULE_FORMAT_EXPONENT: return "FORMAT$ mask: an exponent is not supported";
    case TEXT_RULE_FORMAT_SECOND_FIELD: return "FORMAT$ mask: a mask holds one number field, for its one value";
  }
  // Reached only for a fault code without a case above, so a new fault in the mask reader needs
  // its message added here too.
  internal_error("pb_builtin_format_mask_fault", "mask fault %d is none the mask reader gives",
                 tr::text_rule_format_read_mask(bytes(mask), mask.size()).fault);
}

namespace {

// The number a rule lays out in the field of a USING mask, placed among the
// mask's text as the run time places it. The mask fits (the caller read it
// with pb_builtin_using_mask_fault).
template <typename Field>
std::string in_mask(std::string_view mask, Field field) {
  // `start` and `end` bound the field as a half-open range: 2 and 7 hand the callback the 5
  // characters from index 2. The callback sees the field alone, and the mask's other text is put
  // around its answer afterwards.
  tr::text_rule_using_mask read = tr::text_rule_using_read_mask(bytes(mask), mask.size());
  std::string number = field(mask.substr(read.start, read.end - read.start));
  return built([&](tr::tr_u8* out) {
    return tr::text_rule_using_in_mask(bytes(mask), mask.size(), read, bytes(number), number.size(), out);
  });
}

}  // namespace

const char* pb_builtin_using_mask_fault(std::string_view mask) {
  switch (tr::text_rule_using_read_mask(bytes(mask), mask.size()).fault) {
    case TEXT_RULE_MASK_FITS: return nullptr;
    case TEXT_RULE_MASK_STAR_FILL: return "USING mask: a * fill is not supported";
    case TEXT_RULE_MASK_PLUS_SIGN: return "USING mask: a + sign is not supported";
    case TEXT_RULE_MASK_EXPONENT: return "USING mask: a ^ exponent is not supported";
    case TEXT_RULE_MASK_SECOND_FIELD: return "USING mask: a mask holds one number field, for its one value";
    case TEXT_RULE_MASK_TOO_WIDE:
      return "USING mask: a number field holds at most 94 digit places before its point and 127 characters in all";
  }
  internal_error("pb_builtin_using_mask_fault", "mask fault %d is none the mask reader gives",
                 tr::text_rule_using_read_mask(bytes(mask), mask.size()).fault);
}

std::string pb_builtin_fold_using(std::string_view mask, i64 value) {
  return in_mask(mask, [&](std::string_view field) {
    return built([&](tr::tr_u8* out) { return tr::text_rule_using(bytes(field), field.size(), value, out); });
  });
}

std::string pb_builtin_fold_using_float(std::string_view mask, double value) {
  return in_mask(mask, [&](std::string_view field) {
    // Returns from the lambda only, so this text still takes the field's place among the rest of
    // the mask.
    if (!std::isfinite(value)) return pb_builtin_fold_float_text(value, false);
    double written = nr::number_rule_written(value);
    std::string digits;
    i64 point = 0;
    if (!exact_digits(written, &digits, &point)) return pb_builtin_fold_float_text(written, false);
    u8 out[TEXT_RULE_USING_LIMIT];
    // The digits describe the magnitude, so the sign goes in as its own argument.
    u64 length = tr::text_rule_using_digits(bytes(field), field.size(), std::signbit(written), bytes(digits),
                                            digits.size(), point, out);
    // The too-wide answer is a marker and not a count. It has to be tested before `length` is used
    // to read from `out`; the number is then written in full without the field's layout.
    if (length == TEXT_RULE_USING_TOO_WIDE) return pb_builtin_fold_float_text(written, false);
    return std::string(reinterpret_cast<const char*>(out), length);
  });
}

std::string pb_builtin_fold_using_currency(std::string_view mask, i64 scaled) {
  return in_mask(mask, [&](std::string_view field) {
    u8 out[TEXT_RULE_USING_LIMIT];
    // The amount stays a scaled integer and the places say where its point belongs, so no double
    // comes between and the digits remain exact.
    u64 length = tr::text_rule_using_scaled(bytes(field), field.size(), scaled, NUMBER_RULE_CURRENCY_PLACES, out);
    return std::string(reinterpret_cast<const char*>(out), length);
  });
}

std::string pb_builtin_fold_float_text(double value, bool single) {
  if (std::isnan(value)) return "NAN";  // whatever its sign bit
  value = nr::number_rule_written(value);
  char buffer[64];
  // %G drops trailing zeros and changes to an exponent for very large or small values: 1e20 prints
  // as 1E+20.
  int n = std::snprintf(buffer, sizeof buffer, "%.*G", single ? 7 : 15, value);
  // snprintf returns the length it wanted, which can exceed what it stored, so the count is held
  // to the buffer less its terminator.
  return n > 0 ? std::string(buffer, std::min<u64>(static_cast<u64>(n), sizeof buffer - 1)) : std::string();
}

std::string pb_builtin_fold_currency_text(i64 scaled) {
  char buffer[NUMBER_RULE_CURRENCY_TEXT_BOUND(NUMBER_RULE_CURRENCY_PLACES)];
  return std::string(buffer, nr::number_rule_currency_shortest(scaled, buffer));
}

// MKI$(258) is the bytes 02 01.
std::string pb_builtin_fold_pack(i64 value, u32 bytes) {
  // The parameter `bytes` hides the helper function of that name inside this function, as it does
  // in the floating form below.
  char image[8];
  nr::number_rule_pack(value, bytes, image);
  return std::string(image, bytes < 8 ? bytes : 8);
}

std::string pb_builtin_fold_pack_float(double value, u32 bytes) {
  char image[NUMBER_RULE_EXT_BYTES];
  // A width of 4 narrows the value to a single; every other width is passed on to the double rule,
  // with a buffer as large as the extended form.
  if (bytes == 4) nr::number_rule_pack_single(value, image);
  else nr::number_rule_pack_double(value, bytes, image);
  return std::string(image, bytes < NUMBER_RULE_EXT_BYTES ? bytes : NUMBER_RULE_EXT_BYTES);
}

// No copy is made, so the view lasts only as long as the name that the rule returns.
std::string_view pb_builtin_fold_day_name(i64 index) { return date_rules::date_rule_day_name(index); }

std::string_view pb_builtin_fold_month_name(i64 index) { return date_rules::date_rule_month_name(index); }

i64 pb_builtin_fold_abs(i64 value) { return nr::number_rule_abs(value); }

double pb_builtin_fold_abs_float(double value) { return nr::number_rule_abs_float(value); }

i64 pb_builtin_fold_sgn_float(double value) { return nr::number_rule_sgn_float(value); }

i64 pb_builtin_fold_pow(i64 base, i64 exponent) { return nr::number_rule_pow(base, exponent); }

i64 pb_builtin_fold_rotate(i64 value, i64 places) { return nr::number_rule_rotate(value, places); }

double pb_builtin_fold_frac(double value) { return nr::number_rule_frac(value); }

i64 pb_builtin_fold_div(i64 dividend, i64 divisor) { return nr::number_rule_div(dividend, divisor); }

i64 pb_builtin_fold_popcount(i64 value) { return nr::number_rule_popcount(value); }

bool pb_builtin_fold_is_power_of_two(i64 value) {
  u64 v = static_cast<u64>(value);
  // `v & (v - 1)` clears the lowest set bit, leaving zero when it was the only one: 8 & 7 is 0,
  // but 12 & 11 is 8. Zero would pass that test and is excluded first. As `v` is unsigned, the
  // lowest i64, with just bit 63 set, counts as a power of two.
  return v != 0 && (v & (v - 1)) == 0;
}

i64 pb_builtin_fold_bit(i64 value, i64 bit) { return nr::number_rule_bit(value, bit); }

// RGB(1, 2, 3) is 0x010203.
i64 pb_builtin_fold_rgb(i64 red, i64 green, i64 blue) {
  u64 r = static_cast<u64>(red), g = static_cast<u64>(green), b = static_cast<u64>(blue);
  // Each part keeps its low 8 bits and cannot spill into its neighbour: RGB(256, -1, 0) gives
  // 0x00FF00.
  return static_cast<i64>(((r << 16) & 0xFF0000) | ((g << 8) & 0xFF00) | (b & 0xFF));
}

i64 pb_builtin_fold_makint(i64 low, i64 high) { return nr::number_rule_makint(low, high); }

i64 pb_builtin_fold_makwrd(i64 low, i64 high) { return nr::number_rule_makwrd(low, high); }

i64 pb_builtin_fold_maklng(i64 low, i64 high) { return nr::number_rule_maklng(low, high); }

i64 pb_builtin_fold_makdwd(i64 low, i64 high) { return nr::number_rule_makdwd(low, high); }

i64 pb_builtin_fold_keep_bits(i64 value, u32 bits, bool is_signed) {
  return nr::number_rule_keep_bits(value, bits, is_signed ? 1 : 0);
}

double pb_builtin_fold_single(double value) {
  // Finite values beyond the float range round to infinity, as the
  // conversion instruction does.
  constexpr double kFloatMax = std::numeric_limits<float>::max();
  // C++ leaves the cast of a finite double beyond the float range undefined, so that range is
  // decided by hand. Infinities and NaN skip the branch and take the plain cast.
  if (std::isfinite(value) && std::fabs(value) > kFloatMax) {
    float rounded = static_cast<float>(std::copysign(kFloatMax, value));
    // The largest float is 2^128 - 2^104, and 2^103 is half the step to the next value. From that
    // midpoint on the result is infinity, below it the largest float: 3.5e38 gives infinity, while
    // 3.4028235e38 comes back as the largest float. The sign is kept in both cases.
    if (std::fabs(value) >= static_cast<double>(kFloatMax) + std::ldexp(1.0, 103)) return std::copysign(INFINITY, value);
    return static_cast<double>(rounded);
  }
  // The round trip through float drops the precision a SINGLE cannot hold: 0.1 comes back as about
  // 0.10000000149.
  return static_cast<double>(static_cast<float>(value));
}

}  // namespace korvex
