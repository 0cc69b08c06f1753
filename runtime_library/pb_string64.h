// Length-counted 8-bit strings for compiled BASIC programs (embedded NULs
// allowed): assignment, concatenation, comparison, INSTR, LEFT$, RIGHT$,
// MID$, TRIM$, UCASE$, LCASE$, STRING$, SPACE$, REMOVE$, EXTRACT$,
// conversions and FORMAT$ picture masks.
//
// Status results: 0 success, -1 a null handle or pointer, -2 a length that
// overflows (or a failed number formatting), -3 a fixed buffer too small,
// -4 a size that cannot be represented, -5 the allocator failed. A failed
// operation leaves its destination unchanged.
#pragma once

#include "support/types.h"

namespace korvex {

// Flag bits of a handle.
inline constexpr u64 PB_STR64_OWNED = 1;  // buffer from realloc, released with free
inline constexpr u64 PB_STR64_FIXED = 2;  // caller's buffer: never grown, never freed

struct pb_str64 {
  u8* data;      // NUL-terminated after `length` whenever there is room
  u64 length;    // characters, not counting the NUL
  u64 capacity;  // characters the buffer holds, the NUL included
  u64 flags;
};

void pb_str64_init(pb_str64* s);
void pb_str64_init_fixed(pb_str64* s, u8* buffer, u64 capacity);
void pb_str64_free(pb_str64* s);
i32 pb_str64_reserve(pb_str64* s, u64 n);
i32 pb_str64_assign(pb_str64* s, const u8* characters, u64 n);
i32 pb_str64_copy(pb_str64* destination, const pb_str64* source);
i32 pb_str64_move(pb_str64* destination, pb_str64* source);
i32 pb_str64_concat(pb_str64* destination, const pb_str64* a, const pb_str64* b);
i64 pb_str64_compare(const pb_str64* a, const pb_str64* b);
i64 pb_str64_instr(const pb_str64* haystack, const pb_str64* needle, i64 start);
i32 pb_str64_left(pb_str64* destination, const pb_str64* source, i64 n);
i32 pb_str64_right(pb_str64* destination, const pb_str64* source, i64 n);
i32 pb_str64_mid(pb_str64* destination, const pb_str64* source, i64 start, i64 n);
i32 pb_str64_trim(pb_str64* destination, const pb_str64* source);
i32 pb_str64_ucase(pb_str64* destination, const pb_str64* source);
i32 pb_str64_lcase(pb_str64* destination, const pb_str64* source);
i32 pb_str64_string(pb_str64* destination, i64 n, i64 character);
i32 pb_str64_space(pb_str64* destination, i64 n);
i32 pb_str64_remove(pb_str64* destination, const pb_str64* source, const pb_str64* pattern);
i32 pb_str64_extract(pb_str64* destination, const pb_str64* source, const pb_str64* delimiter, i64 field);
i32 pb_str64_from_utf8(pb_str64* destination, const u8* bytes, u64 n);
// Each unit above 0x7F becomes "?"; a null unit pointer reads as zeros.
i32 pb_str64_from_utf16le(pb_str64* destination, const u16* units, u64 n);
// 1 for a non-empty mask of "0#,.-+ $" holding at least one "0" or "#".
i32 pb_str64_picture_is_numeric_mask(const pb_str64* mask);
// FORMAT$ of an integer: digit positions filled from the right ("0" pads
// with 0, "#" with a space); too few positions give the plain decimal text.
i32 pb_str64_format_i64(pb_str64* destination, i64 value, const pb_str64* mask);
// FORMAT$ of a double: the mask only sets the fraction digits (at most 15);
// without them "%.15g".
i32 pb_str64_format_d(pb_str64* destination, double value, const pb_str64* mask);
i32 pb_str64_add_overflow(u64 a, u64 b, u64* sum);
i32 pb_str64_size_t_overflow(u64 n);

}  // namespace korvex
