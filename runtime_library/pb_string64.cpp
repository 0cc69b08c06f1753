// Length-counted 8-bit strings and FORMAT$ picture masks.
#include "runtime_library/pb_string64.h"

#include <cinttypes>
#include <cstdio>
#include <string>

#include "runtime_library/pb_string64_common.h"

namespace korvex {

namespace {

using ops = pb_string64_common::ops<pb_str64, u8, false>;

// Passes the length explicitly, so NUL characters inside the text survive. The result is the
// status of the assignment.
i32 assign_text(pb_str64* d, const std::string& text) {
  return pb_str64_assign(d, reinterpret_cast<const u8*>(text.data()), text.size());
}

// printf-style formatting into a string of whatever length the text needs.
template <typename... Args>
bool format_text(std::string* out, const char* format, Args... args) {
  char buffer[160];
  int n = std::snprintf(buffer, sizeof buffer, format, args...);
  if (n < 0) return false;
  // The count from snprintf leaves out the NUL, so at most 159 characters fit; at exactly 160 the
  // last one would have been cut off.
  if (static_cast<size_t>(n) < sizeof buffer) {
    out->assign(buffer, static_cast<size_t>(n));
    return true;
  }
  // Longer than the usual buffer (a huge value with 15 fraction digits):
  // format again into a buffer of the exact size.
  out->assign(static_cast<size_t>(n) + 1, '\0');
  // The string was sized one longer to give snprintf room for its NUL, which the resize then
  // drops. 1e300 with 15 fraction digits takes this path with 317 characters.
  std::snprintf(out->data(), out->size(), format, args...);
  out->resize(static_cast<size_t>(n));
  return true;
}

bool is_digit_position(u8 c) { return c == '0' || c == '#'; }

}  // namespace

void pb_str64_init(pb_str64* s) { ops::init(s); }
void pb_str64_init_fixed(pb_str64* s, u8* buffer, u64 capacity) { ops::init_fixed(s, buffer, capacity); }
void pb_str64_free(pb_str64* s) { ops::free_handle(s); }
i32 pb_str64_reserve(pb_str64* s, u64 n) { return ops::reserve(s, n); }
i32 pb_str64_assign(pb_str64* s, const u8* characters, u64 n) { return ops::assign(s, characters, n); }
i32 pb_str64_copy(pb_str64* d, const pb_str64* s) { return ops::copy(d, s); }
i32 pb_str64_move(pb_str64* d, pb_str64* s) { return ops::move(d, s); }
i32 pb_str64_concat(pb_str64* d, const pb_str64* a, const pb_str64* b) { return ops::concat(d, a, b); }

// Orders by unsigned byte values, then by length, so "ab" comes before "abc". Only the sign of the
// result has a meaning, and a null handle on either side gives 0.
i64 pb_str64_compare(const pb_str64* a, const pb_str64* b) {
  if (!a || !b) return 0;
  u64 common = a->length < b->length ? a->length : b->length;
  // An empty string may have no buffer, so memcmp is skipped when there is nothing to compare.
  if (common) {
    int r = std::memcmp(a->data, b->data, common);
    if (r != 0) return r;
  }
  if (a->length < b->length) return -1;
  return a->length > b->length ? 1 : 0;
}

i64 pb_str64_instr(const pb_str64* h, const pb_str64* n, i64 start) { return ops::instr(h, n, start); }
i32 pb_str64_left(pb_str64* d, const pb_str64* s, i64 n) { return ops::left(d, s, n); }
i32 pb_str64_right(pb_str64* d, const pb_str64* s, i64 n) { return ops::right(d, s, n); }
i32 pb_str64_mid(pb_str64* d, const pb_str64* s, i64 start, i64 n) { return ops::mid(d, s, start, n); }
i32 pb_str64_trim(pb_str64* d, const pb_str64* s) { return ops::trim(d, s); }
// The C locale's case mapping: ASCII letters only.
i32 pb_str64_ucase(pb_str64* d, const pb_str64* s) { return ops::map_case(d, s, true); }
i32 pb_str64_lcase(pb_str64* d, const pb_str64* s) { return ops::map_case(d, s, false); }
// The character code wraps to 8 bits: 321 becomes 65, the letter A.
i32 pb_str64_string(pb_str64* d, i64 n, i64 character) { return ops::repeat(d, n, character & 0xFF); }
i32 pb_str64_space(pb_str64* d, i64 n) { return ops::repeat(d, n, ' '); }
i32 pb_str64_remove(pb_str64* d, const pb_str64* s, const pb_str64* p) { return ops::remove(d, s, p); }
i32 pb_str64_extract(pb_str64* d, const pb_str64* s, const pb_str64* delimiter, i64 field) {
  return ops::extract(d, s, delimiter, field);
}
// The bytes are stored without decoding, so a two-byte UTF-8 character counts as two characters in
// lengths and positions.
i32 pb_str64_from_utf8(pb_str64* d, const u8* bytes, u64 n) { return ops::assign(d, bytes, n); }
i32 pb_str64_from_utf16le(pb_str64* d, const u16* units, u64 n) {
  // Each unit gives one byte, so a surrogate pair becomes two question marks.
  return ops::convert_into(d, units, n, [](u16 unit) { return static_cast<u8>(unit > 0x7F ? '?' : unit); });
}

i32 pb_str64_picture_is_numeric_mask(const pb_str64* mask) {
  if (!mask || !mask->data || mask->length == 0) return 0;
  bool has_digit = false;
  for (u64 i = 0; i < mask->length; ++i) {
    u8 c = mask->data[i];
    if (is_digit_position(c)) {
      has_digit = true;
    } else if (!std::strchr(",.-+ $", c) || c == 0) {
      return 0;
    }
  }
  return has_digit ? 1 : 0;
}

i32 pb_str64_format_i64(pb_str64* d, i64 value, const pb_str64* mask) {
  if (!d) return -1;
  std::string plain;
  if (!format_text(&plain, "%" PRId64, value)) return -2;
  // A null, empty or non-numeric mask is no error; the number is then written plainly.
  if (!pb_str64_picture_is_numeric_mask(mask)) return assign_text(d, plain);
  u64 positions = 0;
  for (u64 i = 0; i < mask->length; ++i) positions += is_digit_position(mask->data[i]);
  // Negating in unsigned arithmetic keeps the smallest i64 defined: its magnitude,
  // 9223372036854775808, does not fit an i64.
  u64 magnitude = value < 0 ? 0 - static_cast<u64>(value) : static_cast<u64>(value);
  std::string digits = std::to_string(magnitude);
  // Digits are never dropped: 123 with the mask "##" gives 123. The minus sign needs no position
  // of its own.
  if (positions < digits.size()) return assign_text(d, plain);
  // Working on a copy of the mask leaves the mask unread once the destination is written, so both
  // may be the same handle.
  std::string text(reinterpret_cast<const char*>(mask->data), mask->length);
  u64 next = digits.size();  // digits still to place, taken from the right
  // Fills from right to left and leaves other mask characters in place: 42 with "0,000" puts 2 and
  // 4 at the end, keeps the comma and pads to 0,042.
  for (u64 i = text.size(); i > 0; --i) {
    char& c = text[i - 1];
    if (c != '0' && c != '#') continue;
    if (next > 0) {
      c = digits[--next];
    } else {
      c = c == '0' ? '0' : ' ';
    }
  }
  return assign_text(d, value < 0 ? "-" + text : text);
}

i32 pb_str64_format_d(pb_str64* d, double value, const pb_str64* mask) {
  if (!d) return -1;
  // Stays -1 when the mask has no point, which selects "%.15g" below; 0 means a point with no
  // digit positions after it.
  int fraction = -1;
  if (mask && mask->data && mask->length) {
    for (u64 i = 0; i < mask->length; ++i) {
      if (mask->data[i] != '.') continue;
      fraction = 0;
      // Counts the positions after the first point: "0.00" gives 2, so 3.14159 becomes 3.14.
      // Positions before the point add no padding.
      for (u64 j = i + 1; j < mask->length; ++j) fraction += is_digit_position(mask->data[j]);
      if (fraction > 15) fraction = 15;
      break;
    }
  }
  std::string text;
  bool formatted = fraction >= 0 ? format_text(&text, "%.*f", fraction, value) : format_text(&text, "%.15g", value);
  if (!formatted) return -2;
  return assign_text(d, text);
}

i32 pb_str64_add_overflow(u64 a, u64 b, u64* sum) { return ops::add_overflow(a, b, sum) ? 1 : 0; }
i32 pb_str64_size_t_overflow(u64 n) { return ops::size_overflow(n) ? 1 : 0; }

}  // namespace korvex
