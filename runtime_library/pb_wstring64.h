// Length-counted 16-bit strings for compiled BASIC programs: the operations
// of pb_str64 over UTF-16 code units, with conversions to and from bytes.
// Lengths and positions count units; status codes are those of pb_str64.
#pragma once

#include "runtime_library/pb_string64.h"

namespace korvex {

struct pb_wstr64 {
  u16* data;
  u64 length;    // units, not counting the NUL
  u64 capacity;  // units the buffer holds, the NUL included
  u64 flags;     // PB_STR64_OWNED, PB_STR64_FIXED
};

void pb_wstr64_init(pb_wstr64* s);
void pb_wstr64_init_fixed(pb_wstr64* s, u16* buffer, u64 capacity);
void pb_wstr64_free(pb_wstr64* s);
i32 pb_wstr64_reserve(pb_wstr64* s, u64 n);
i32 pb_wstr64_assign(pb_wstr64* s, const u16* units, u64 n);
i32 pb_wstr64_copy(pb_wstr64* destination, const pb_wstr64* source);
i32 pb_wstr64_move(pb_wstr64* destination, pb_wstr64* source);
i32 pb_wstr64_concat(pb_wstr64* destination, const pb_wstr64* a, const pb_wstr64* b);
// Exactly -1, 0 or 1.
i64 pb_wstr64_compare(const pb_wstr64* a, const pb_wstr64* b);
i64 pb_wstr64_instr(const pb_wstr64* haystack, const pb_wstr64* needle, i64 start);
i32 pb_wstr64_left(pb_wstr64* destination, const pb_wstr64* source, i64 n);
i32 pb_wstr64_right(pb_wstr64* destination, const pb_wstr64* source, i64 n);
i32 pb_wstr64_mid(pb_wstr64* destination, const pb_wstr64* source, i64 start, i64 n);
i32 pb_wstr64_trim(pb_wstr64* destination, const pb_wstr64* source);
i32 pb_wstr64_ucase(pb_wstr64* destination, const pb_wstr64* source);
i32 pb_wstr64_lcase(pb_wstr64* destination, const pb_wstr64* source);
i32 pb_wstr64_string(pb_wstr64* destination, i64 n, i64 character);
i32 pb_wstr64_space(pb_wstr64* destination, i64 n);
i32 pb_wstr64_remove(pb_wstr64* destination, const pb_wstr64* source, const pb_wstr64* pattern);
i32 pb_wstr64_extract(pb_wstr64* destination, const pb_wstr64* source, const pb_wstr64* delimiter, i64 field);
i32 pb_wstr64_parse(pb_wstr64* destination, const pb_wstr64* source, const pb_wstr64* delimiter, i64 field);
// Each byte widened to one unit (no UTF-8 decoding), as from_ascii.
i32 pb_wstr64_from_utf8(pb_wstr64* destination, const u8* bytes, u64 n);
i32 pb_wstr64_from_utf16le(pb_wstr64* destination, const u16* units, u64 n);
// Each byte zero-extended; a null byte pointer reads as zeros.
i32 pb_wstr64_from_ascii(pb_wstr64* destination, const u8* bytes, u64 n);
// Bytes written (units above 0x7F as "?") before the NUL; 0xFFFFFFFF for a
// null argument or capacity 0.
u64 pb_wstr64_to_ascii_lossy(u8* buffer, u64 capacity, const pb_wstr64* source);
i32 pb_wstr64_wchr(pb_wstr64* destination, i64 code);
// The unit at a 1-based position (0 taken as 1); 0 past the end.
u32 pb_wstr64_ascw(const pb_wstr64* source, i64 position);
i32 pb_wstr64_add_overflow(u64 a, u64 b, u64* sum);
i32 pb_wstr64_size_t_overflow(u64 n);
i32 pb_wstr64_is_space(u16 unit);

}  // namespace korvex
