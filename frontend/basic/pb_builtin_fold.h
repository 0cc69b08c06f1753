// BASIC builtins, compile-time folding: what a builtin yields when its
// arguments are constants. Pure functions on byte strings and 64-bit
// integers, with no IR and no arena; the lowering copies the results into
// the IR module's arena.
//
// Positions are 1-based, lengths are byte counts; nothing here knows a
// character set. The text folds follow the rules of
// runtime_library/basic/text_rules.h, which the run-time routines of the
// same builtins follow too, so a fold and the run time cannot disagree.
#pragma once

#include <string>
#include <string_view>

#include "support/types.h"

namespace korvex {

// Texts ------------------------------------------------------------------

// Blank bytes of TRIM$, LTRIM$ and RTRIM$: space, tab, CR, LF, form feed,
// vertical tab.
bool pb_builtin_fold_is_trim_space(u8 c);
std::string pb_builtin_fold_trim(std::string_view text, bool left, bool right);
std::string pb_builtin_fold_upper(std::string_view text);
std::string pb_builtin_fold_lower(std::string_view text);
std::string pb_builtin_fold_reverse(std::string_view text);
// LEFT$ / RIGHT$: min(max(n, 0), length) bytes from the start or the end.
std::string pb_builtin_fold_left(std::string_view text, i64 count);
std::string pb_builtin_fold_right(std::string_view text, i64 count);
// MID$: start p (below 1 counts as 1); without a count, to the end.
std::string pb_builtin_fold_mid(std::string_view text, i64 start, bool has_count, i64 count);
// INSTR: 1-based position of needle in haystack at or after start, 0 when
// none; an empty needle gives the start offset plus 1.
i64 pb_builtin_fold_instr(std::string_view haystack, std::string_view needle, i64 start);
std::string pb_builtin_fold_strdelete(std::string_view text, i64 start, i64 count);
std::string pb_builtin_fold_strinsert(std::string_view text, i64 position, std::string_view insert);
std::string pb_builtin_fold_replace(std::string_view text, std::string_view pattern, std::string_view replacement);
// Non-overlapping occurrences; an empty pattern occurs 0 times.
i64 pb_builtin_fold_tally(std::string_view text, std::string_view pattern);
i64 pb_builtin_fold_verify(std::string_view text, std::string_view set);
// REPEAT$: count copies of text.
std::string pb_builtin_fold_repeat(std::string_view text, i64 count);
// The length of that result, measured without building it.
u64 pb_builtin_fold_repeat_length(std::string_view text, i64 count);
// SCAN$: the 1-based position of the first byte of text found in set, 0
// when none.
i64 pb_builtin_fold_scan(std::string_view text, std::string_view set);

// Field parsing and ranges --------------------------------------------------

std::string pb_builtin_fold_parse_field(std::string_view text, std::string_view delimiter, i64 field);
std::string pb_builtin_fold_extract(std::string_view text, i64 start, i64 count);
std::string pb_builtin_fold_remain(std::string_view text, i64 start);
// REMOVE$: a negative count removes nothing.
std::string pb_builtin_fold_remove(std::string_view text, i64 start, i64 count);

// Reshaping -------------------------------------------------------------------

std::string pb_builtin_fold_clip(std::string_view text);
std::string pb_builtin_fold_mcase(std::string_view text, i64 mode);
std::string pb_builtin_fold_shrink(std::string_view text, i64 width);
std::string pb_builtin_fold_unwrap(std::string_view text);

// Numbers as text -------------------------------------------------------------

std::string pb_builtin_fold_decimal(i64 value);
// BIN$, OCT$, HEX$, DEC$: unsigned digits in base 2, 8, 16 or 10, upper-case,
// no prefix; bases other than 10 clear the sign bit first.
std::string pb_builtin_fold_digits(i64 value, u32 base);
// FORMAT$ with a mask: "0" and "#" digit places, "." the point, "," between
// integer places for thousands groups, any other byte text where it stands
// (text_rule_format_number). A float is first rounded to the mask's
// fraction places; an empty mask, an infinity or a NaN give the text STR$
// gives (pb_builtin_fold_float_text, 7 digits for a SINGLE).
std::string pb_builtin_fold_format_mask(i64 value, std::string_view mask);
std::string pb_builtin_fold_format_mask_float(double value, std::string_view mask, bool single = false);
// A CUR amount from its scaled form (the amount times 10000), exact,
// rounded half away from zero to the mask's fraction places; an empty mask
// gives the amount's STR$ text.
std::string pb_builtin_fold_format_mask_currency(i64 scaled, std::string_view mask);
// Why a FORMAT$ mask cannot be laid out (";" sections, an exponent, a
// second digit field), as the run time reads it; null when it can. The
// folds above take a mask that can.
const char* pb_builtin_format_mask_fault(std::string_view mask);
// ROUND(x, places): x rounded to decimal places, half to even on its exact
// value ("%.*f"), read back as the nearest double; a negative count rounds to
// tens, hundreds, ... (as the run time's bestof_round_places).
double pb_builtin_fold_round_places(double x, i64 places);
// Why a USING mask cannot be laid out (a "*" fill, a "+" sign, a "^"
// exponent, a second number field), as the run time reads it; null when it
// can. The folds below take a mask that can.
const char* pb_builtin_using_mask_fault(std::string_view mask);
// USING$ and PRINT USING of an integer by a mask: the mask's text with the
// number in its field's place.
std::string pb_builtin_fold_using(std::string_view mask, i64 value);
// Of a float: rounded half away from zero to the mask's fraction digits
// from its exact value; an infinity, a NaN or a value too wide for the
// mask's text gives its PRINT text.
std::string pb_builtin_fold_using_float(std::string_view mask, double value);
// Of a CUR amount, from its scaled form: exact.
std::string pb_builtin_fold_using_currency(std::string_view mask, i64 scaled);
// A floating value as PRINT, STR$ and a VARIANT write it: "%.15G" (or
// "%.7G" for a SINGLE), INF, -INF and NAN, as the run time's
// bestof_float_text.
std::string pb_builtin_fold_float_text(double value, bool single);
// A CUR amount from its scaled form: exact, up to four decimal places,
// no trailing zeros (bestof_currency_text).
std::string pb_builtin_fold_currency_text(i64 scaled);
// MK$ family: the n low bytes of value, little-endian.
std::string pb_builtin_fold_pack(i64 value, u32 bytes);
// The IEEE image of MKS$ (4 bytes), MKD$ (8) or MKE$ (10).
std::string pb_builtin_fold_pack_float(double value, u32 bytes);
// Day (0 = Sunday .. 6) and month (1 = January .. 12) names; empty outside.
std::string_view pb_builtin_fold_day_name(i64 index);
std::string_view pb_builtin_fold_month_name(i64 index);

// Integer arithmetic ----------------------------------------------------------

// ABS: the most negative i64 stays as it is.
i64 pb_builtin_fold_abs(i64 value);
double pb_builtin_fold_abs_float(double value);
i64 pb_builtin_fold_sgn_float(double value);
// x ^ n in wrapped 64-bit arithmetic. A negative n has an integer power only
// for the bases 1 and -1 (-1 ^ n is -1 for odd n); any other base gives 0.
i64 pb_builtin_fold_pow(i64 base, i64 exponent);
// The 64-bit pattern rotated left by (places AND 63).
i64 pb_builtin_fold_rotate(i64 value, i64 places);
// FRAC: the value minus its whole part, with the value's sign; 0 for an
// infinity, NaN for a NaN.
double pb_builtin_fold_frac(double value);
// DIV: 0 for a divisor 0; the lowest i64 divided by -1 wraps to itself.
i64 pb_builtin_fold_div(i64 dividend, i64 divisor);
i64 pb_builtin_fold_popcount(i64 value);
bool pb_builtin_fold_is_power_of_two(i64 value);
i64 pb_builtin_fold_bit(i64 value, i64 bit);
i64 pb_builtin_fold_rgb(i64 red, i64 green, i64 blue);
i64 pb_builtin_fold_makint(i64 low, i64 high);
i64 pb_builtin_fold_makwrd(i64 low, i64 high);
i64 pb_builtin_fold_maklng(i64 low, i64 high);
i64 pb_builtin_fold_makdwd(i64 low, i64 high);
// CBYT, CINT, CWRD, CDWD, CLNG of a constant: the low `bits` of the value,
// read as a signed number when `is_signed` (CINT(65535) is -1).
i64 pb_builtin_fold_keep_bits(i64 value, u32 bits, bool is_signed);
// CSNG of a constant: rounded to single precision and widened back.
double pb_builtin_fold_single(double value);

}  // namespace korvex
