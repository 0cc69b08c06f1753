// The operations that pb_str64 and pb_wstr64 share, written once over the
// character type. Only pb_string64.cpp and pb_wstring64.cpp include this.
#pragma once

#include <cstdlib>
#include <cstring>

#include "support/types.h"

namespace korvex::pb_string64_common {

// Length-counted string algorithms over a plain handle, working for either character width. A
// handle has to pass through init or init_fixed first, because reserve and free_handle read its
// old fields. Growth goes through reserve, which keeps one extra slot for the closing zero.
// Results that are a slice of the source go through assign, which writes into the destination's
// buffer; concat, remove and convert_into build a temporary and move it in, so the destination may
// also be an operand.
constexpr u64 kTopBit = u64{1} << 63;

// Handle: {C* data; u64 length; u64 capacity; u64 flags}. `Wide` selects the
// 16-bit rules (a unit count with the top bit set is not representable).
template <typename S, typename C, bool Wide>
struct ops {
  static bool add_overflow(u64 a, u64 b, u64* sum) {
    // Unsigned addition wraps, so a sum below a means it did not fit: 2^64-1 plus 1 gives 0. A
    // null sum also reports overflow.
    if (!sum || a + b < a) return true;
    *sum = a + b;
    return false;
  }
  static bool size_overflow(u64 n) { return Wide && (n & kTopBit); }
  static bool is_space(C c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

  static void init(S* s) {
    if (!s) return;
    *s = S{nullptr, 0, 0, 1};
  }
  // capacity includes the closing zero: a buffer of 8 holds 7 characters, and reserve(8) then
  // returns -3.
  static void init_fixed(S* s, C* buffer, u64 capacity) {
    if (!s) return;
    *s = S{buffer, 0, capacity, 2};
    if (buffer && capacity) buffer[0] = 0;
  }
  static void free_handle(S* s) {
    if (!s) return;
    // Flag 1 marks a heap buffer and flag 2 a caller's buffer, which must not reach std::free.
    if ((s->flags & 1) && !(s->flags & 2)) std::free(s->data);
    init(s);
  }

  static i32 reserve(S* s, u64 n) {
    if (!s) return -1;
    u64 need = 0;
    if (add_overflow(n, 1, &need)) return -2;
    if (s->capacity >= need) return 0;
    if (s->flags & 2) return -3;
    // Doubles from 64 until n plus the zero fits: n = 100 needs 101 and gets 128. Once the top bit
    // is set another doubling would wrap to 0, so the exact need is used.
    u64 capacity = s->capacity ? s->capacity : 64;
    while (capacity < need) {
      if (capacity & kTopBit) {
        capacity = need;
        break;
      }
      capacity *= 2;
    }
    // With two-byte units, a capacity of 2^63 or more would wrap the byte count passed to realloc.
    if (size_overflow(capacity)) return -4;
    void* grown = std::realloc(s->data, capacity * sizeof(C));
    // A failed realloc leaves the old block alive, and s still describes it.
    if (!grown) return -5;
    s->data = static_cast<C*>(grown);
    s->capacity = capacity;
    s->flags |= 1;
    return 0;
  }

  // The characters may lie inside s's own buffer (RIGHT$ of a string into
  // itself): n never exceeds the current length then, so the buffer is not
  // moved, and the copy is overlap-safe.
  static i32 assign(S* s, const C* p, u64 n) {
    if (!s) return -1;
    i32 r = reserve(s, n);
    if (r != 0) return r;
    if (n > 0) {
      if (p) {
        std::memmove(s->data, p, n * sizeof(C));
      } else {
        std::memset(s->data, 0, n * sizeof(C));  // no source: the characters read as zeros
      }
    }
    s->length = n;
    if (s->data && n < s->capacity) s->data[n] = 0;
    return 0;
  }

  static i32 copy(S* d, const S* s) {
    if (!d || !s) return -1;
    return assign(d, s->data, s->length);
  }

  static i32 move(S* d, S* s) {
    if (!d || !s) return -1;
    // Without this test free_handle would discard the very string being moved.
    if (d == s) return 0;
    free_handle(d);
    *d = *s;
    // Resetting s leaves a single handle owning the buffer, so a later free of both releases it
    // once.
    init(s);
    return 0;
  }

  static i32 concat(S* d, const S* a, const S* b) {
    if (!d || !a || !b) return -1;
    u64 total = 0;
    if (add_overflow(a->length, b->length, &total)) return -2;
    S t;
    init(&t);
    i32 r = reserve(&t, total);
    if (r != 0) {
      free_handle(&t);
      return r;
    }
    if (a->length) std::memcpy(t.data, a->data, a->length * sizeof(C));
    if (b->length) std::memcpy(t.data + a->length, b->data, b->length * sizeof(C));
    t.data[total] = 0;
    t.length = total;
    return move(d, &t);
  }

  // Does no bounds check: callers first make sure that n->length characters remain from at.
  static bool matches_at(const S* h, u64 at, const S* n) {
    for (u64 i = 0; i < n->length; ++i) {
      if (h->data[at + i] != n->data[i]) return false;
    }
    return true;
  }

  static i64 instr(const S* h, const S* n, i64 start) {
    if (!h || !n) return 0;
    if (start == 0) start = 1;
    u64 s = static_cast<u64>(start) - 1;
    if (n->length == 0) return s <= h->length ? start : 0;
    // The tests run in this order so that h->length - s cannot go below zero. A negative start
    // becomes a huge s and returns 0 here.
    if (s >= h->length || n->length > h->length - s) return 0;
    for (u64 p = s; p + n->length <= h->length; ++p) {
      if (matches_at(h, p, n)) return static_cast<i64>(p + 1);
    }
    return 0;
  }

  static i32 left(S* d, const S* s, i64 n) {
    if (!d || !s) return -1;
    // A negative n turns into a huge unsigned value, so it selects the whole string.
    u64 k = static_cast<u64>(n) < s->length ? static_cast<u64>(n) : s->length;
    return assign(d, s->data, k);
  }
  static i32 right(S* d, const S* s, i64 n) {
    if (!d || !s) return -1;
    u64 k = static_cast<u64>(n) < s->length ? static_cast<u64>(n) : s->length;
    return assign(d, s->data ? s->data + (s->length - k) : nullptr, k);
  }
  // For "HELLO", start 2 and n 3: i = 1, rest = 4, k = 3, giving "ELL". A negative start lands
  // past the end and gives an empty string; a negative n takes all the rest.
  static i32 mid(S* d, const S* s, i64 start, i64 n) {
    if (!d || !s) return -1;
    if (start == 0) start = 1;
    u64 i = static_cast<u64>(start) - 1;
    if (i >= s->length) return assign(d, nullptr, 0);
    u64 rest = s->length - i;
    u64 k = static_cast<u64>(n) < rest ? static_cast<u64>(n) : rest;
    return assign(d, s->data + i, k);
  }
  static i32 trim(S* d, const S* s) {
    if (!d || !s) return -1;
    u64 a = 0, b = s->length;
    while (a < b && is_space(s->data[a])) ++a;
    while (b > a && is_space(s->data[b - 1])) --b;
    return assign(d, s->data ? s->data + a : nullptr, b - a);
  }
  static i32 map_case(S* d, const S* s, bool upper) {
    if (!d || !s) return -1;
    i32 r = copy(d, s);
    if (r != 0) return r;
    for (u64 i = 0; i < d->length; ++i) {
      C c = d->data[i];
      if (upper && c >= 'a' && c <= 'z') d->data[i] = static_cast<C>(c - 0x20);
      if (!upper && c >= 'A' && c <= 'Z') d->data[i] = static_cast<C>(c + 0x20);
    }
    return 0;
  }
  static i32 repeat(S* d, i64 n, i64 character) {
    if (!d) return -1;
    u64 count = n > 0 ? static_cast<u64>(n) : 0;
    i32 r = reserve(d, count);
    if (r != 0) return r;
    for (u64 i = 0; i < count; ++i) d->data[i] = static_cast<C>(character);
    d->length = count;
    if (d->data && count < d->capacity) d->data[count] = 0;
    return 0;
  }
  static i32 remove(S* d, const S* s, const S* p) {
    if (!d || !s || !p) return -1;
    // An empty pattern matches everywhere and advances i by 0, so the loop below would never end.
    if (p->length == 0) return copy(d, s);
    S t;
    init(&t);
    i32 r = reserve(&t, s->length);
    if (r != 0) {
      free_handle(&t);
      return r;
    }
    u64 out = 0;
    // One pass from left to right; joined remains are not searched again, so removing "ab" from
    // "aabb" leaves "ab".
    for (u64 i = 0; i < s->length;) {
      if (p->length <= s->length - i && matches_at(s, i, p)) {
        i += p->length;
      } else {
        t.data[out++] = s->data[i++];
      }
    }
    t.data[out] = 0;
    t.length = out;
    return move(d, &t);
  }
  static i32 extract(S* d, const S* s, const S* delimiter, i64 field) {
    if (!d || !s || !delimiter) return -1;
    if (field == 0) field = 1;
    if (delimiter->length == 0) return field == 1 ? copy(d, s) : assign(d, nullptr, 0);
    if (field < 0) return assign(d, nullptr, 0);
    u64 wanted = static_cast<u64>(field), number = 1, start = 0;
    for (u64 pos = 0; pos <= s->length;) {
      bool at_end = pos == s->length;
      // The end of the string closes the last field like a delimiter. In "a,b,c" field 2 starts at
      // 2 and closes at 3, giving "b"; field 4 is never reached and comes out empty.
      if (at_end || (delimiter->length <= s->length - pos && matches_at(s, pos, delimiter))) {
        if (number == wanted) return assign(d, s->data ? s->data + start : nullptr, pos - start);
        ++number;
        pos += at_end ? 1 : delimiter->length;
        start = pos;
      } else {
        ++pos;
      }
    }
    return assign(d, nullptr, 0);
  }
  // Each source element converted to one character into a temporary that
  // then replaces the destination.
  template <typename Source, typename Convert>
  static i32 convert_into(S* d, const Source* p, u64 n, Convert convert) {
    if (!d) return -1;
    S t;
    init(&t);
    i32 r = reserve(&t, n);
    if (r != 0) {
      free_handle(&t);
      return r;
    }
    for (u64 i = 0; i < n; ++i) t.data[i] = convert(p ? p[i] : Source{0});
    t.data[n] = 0;
    t.length = n;
    return move(d, &t);
  }
};

}  // namespace korvex::pb_string64_common
