// Length-counted 16-bit strings.
#include "runtime_library/pb_wstring64.h"

#include "runtime_library/pb_string64_common.h"

namespace korvex {

namespace {

using ops = pb_string64_common::ops<pb_wstr64, u16, true>;

}  // namespace

// Exposes the shared string operations for 16-bit units as plain functions over pb_wstr64. The
// forwarding functions take their null checks and status codes from ops, while comparison,
// single-unit lookup and the conversion to bytes are worked out here. Everything counts units and
// nothing decodes UTF-16, so a surrogate pair has length 2 and a slice can split it.
void pb_wstr64_init(pb_wstr64* s) { ops::init(s); }
void pb_wstr64_init_fixed(pb_wstr64* s, u16* buffer, u64 capacity) { ops::init_fixed(s, buffer, capacity); }
void pb_wstr64_free(pb_wstr64* s) { ops::free_handle(s); }
i32 pb_wstr64_reserve(pb_wstr64* s, u64 n) { return ops::reserve(s, n); }
i32 pb_wstr64_assign(pb_wstr64* s, const u16* units, u64 n) { return ops::assign(s, units, n); }
i32 pb_wstr64_copy(pb_wstr64* d, const pb_wstr64* s) { return ops::copy(d, s); }
i32 pb_wstr64_move(pb_wstr64* d, pb_wstr64* s) { return ops::move(d, s); }
i32 pb_wstr64_concat(pb_wstr64* d, const pb_wstr64* a, const pb_wstr64* b) { return ops::concat(d, a, b); }

i64 pb_wstr64_compare(const pb_wstr64* a, const pb_wstr64* b) {
  if (!a || !b) return 0;
  // The first differing unit decides by its numeric value; if the shared part is equal the shorter
  // string sorts first, so "AB" against "ABC" gives -1. A null argument returns 0, the same as
  // equality.
  u64 common = a->length < b->length ? a->length : b->length;
  for (u64 i = 0; i < common; ++i) {
    if (a->data[i] != b->data[i]) return a->data[i] < b->data[i] ? -1 : 1;
  }
  if (a->length < b->length) return -1;
  return a->length > b->length ? 1 : 0;
}

i64 pb_wstr64_instr(const pb_wstr64* h, const pb_wstr64* n, i64 start) { return ops::instr(h, n, start); }
i32 pb_wstr64_left(pb_wstr64* d, const pb_wstr64* s, i64 n) { return ops::left(d, s, n); }
i32 pb_wstr64_right(pb_wstr64* d, const pb_wstr64* s, i64 n) { return ops::right(d, s, n); }
i32 pb_wstr64_mid(pb_wstr64* d, const pb_wstr64* s, i64 start, i64 n) { return ops::mid(d, s, start, n); }
i32 pb_wstr64_trim(pb_wstr64* d, const pb_wstr64* s) { return ops::trim(d, s); }
i32 pb_wstr64_ucase(pb_wstr64* d, const pb_wstr64* s) { return ops::map_case(d, s, true); }
i32 pb_wstr64_lcase(pb_wstr64* d, const pb_wstr64* s) { return ops::map_case(d, s, false); }
// The mask keeps the low 16 bits, so 0x10041 repeats the unit 0x0041.
i32 pb_wstr64_string(pb_wstr64* d, i64 n, i64 character) { return ops::repeat(d, n, character & 0xFFFF); }
i32 pb_wstr64_space(pb_wstr64* d, i64 n) { return ops::repeat(d, n, ' '); }
i32 pb_wstr64_remove(pb_wstr64* d, const pb_wstr64* s, const pb_wstr64* p) { return ops::remove(d, s, p); }
i32 pb_wstr64_extract(pb_wstr64* d, const pb_wstr64* s, const pb_wstr64* delimiter, i64 field) {
  return ops::extract(d, s, delimiter, field);
}
i32 pb_wstr64_parse(pb_wstr64* d, const pb_wstr64* s, const pb_wstr64* delimiter, i64 field) {
  // Parse and extract share one routine, so a change to its field rules affects both.
  return ops::extract(d, s, delimiter, field);
}

i32 pb_wstr64_from_ascii(pb_wstr64* d, const u8* bytes, u64 n) {
  if (!d) return -1;
  // Widen into a temporary first: the bytes may be d's own buffer.
  return ops::convert_into(d, bytes, n, [](u8 byte) { return static_cast<u16>(byte); });
}
i32 pb_wstr64_from_utf8(pb_wstr64* d, const u8* bytes, u64 n) { return pb_wstr64_from_ascii(d, bytes, n); }
// Units are copied as stored, without byte swapping; a null pointer yields n zero units.
i32 pb_wstr64_from_utf16le(pb_wstr64* d, const u16* units, u64 n) { return ops::assign(d, units, n); }

u64 pb_wstr64_to_ascii_lossy(u8* buffer, u64 capacity, const pb_wstr64* source) {
  if (!buffer || !source || capacity == 0) return 0xFFFFFFFFu;
  // One byte is kept for the NUL, and capacity is at least 1 here, so the subtraction cannot wrap.
  // A capacity of 4 with 10 units writes 3 bytes and returns 3.
  u64 n = source->length < capacity - 1 ? source->length : capacity - 1;
  for (u64 i = 0; i < n; ++i) {
    u16 unit = source->data[i];
    buffer[i] = static_cast<u8>(unit > 0x7F ? '?' : unit);
  }
  buffer[n] = 0;
  return n;
}

i32 pb_wstr64_wchr(pb_wstr64* d, i64 code) {
  u16 unit = static_cast<u16>(code & 0xFFFF);
  // Pointing at a local is fine because assign copies the unit before returning.
  return ops::assign(d, &unit, 1);
}

u32 pb_wstr64_ascw(const pb_wstr64* source, i64 position) {
  if (!source || !source->data || source->length == 0) return 0;
  if (position == 0) position = 1;
  // A negative position wraps to a huge index and fails the range test, returning 0. A zero unit
  // stored in the string gives the same result.
  u64 i = static_cast<u64>(position) - 1;
  return i < source->length ? source->data[i] : 0;
}

i32 pb_wstr64_add_overflow(u64 a, u64 b, u64* sum) { return ops::add_overflow(a, b, sum) ? 1 : 0; }
i32 pb_wstr64_size_t_overflow(u64 n) { return ops::size_overflow(n) ? 1 : 0; }
i32 pb_wstr64_is_space(u16 unit) { return ops::is_space(unit) ? 1 : 0; }

}  // namespace korvex
