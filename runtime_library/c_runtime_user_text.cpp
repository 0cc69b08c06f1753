// STRINGZ and WSTRINGZ stores, UTF-8 / UTF-16 conversion, wide-string
// comparison and concatenation, and the LIKE and ALIKE patterns.
#include <cstring>

#include "runtime_library/c_runtime_user.h"

namespace korvex {

namespace {

// Converts NUL-terminated text between UTF-8 and UTF-16, and builds the bounded stores,
// comparison, concatenation and pattern matching on top of that. Where a result needs its own
// buffer, the text is measured first, then allocated, then converted with room for the terminator.
// Comparison widens the UTF-8 side, whereas wide patterns narrow the text to UTF-8, so that all
// four LIKE and ALIKE entry points end in one byte matcher.
const u16 kEmptyWide[1] = {0};

u64 wide_length(const u16* s) {
  u64 n = 0;
  if (s) {
    while (s[n]) ++n;
  }
  return n;
}

// Unit-by-unit comparison as unsigned 16-bit values: -1, 0 or 1.
i64 wide_compare(const u16* a, const u16* b) {
  a = a ? a : kEmptyWide;
  b = b ? b : kEmptyWide;
  for (;; ++a, ++b) {
    // The terminator is the lowest unit, so a string that is a prefix of the other sorts first.
    // Surrogates sort by their unit value, which puts U+1F600 (0xD83D first) below U+FF21.
    if (*a != *b) return *a < *b ? -1 : 1;
    if (*a == 0) return 0;
  }
}

// Folds ASCII letters only; the bytes of multi-byte UTF-8 characters pass unchanged.
u8 fold(u8 c) { return (c >= 'A' && c <= 'Z') ? static_cast<u8>(c + ('a' - 'A')) : c; }

bool single_matches(u8 pattern, u8 text, i32 flag) {
  if (pattern == '?') return true;
  if (pattern == '#') return text >= '0' && text <= '9';
  // Flag 0 ignores ASCII case, and any other value compares bytes exactly.
  return flag == 0 ? fold(pattern) == fold(text) : pattern == text;
}

i32 wide_like(const u16* text, const char* pattern, i32 flag) {
  text = text ? text : kEmptyWide;
  pattern = pattern ? pattern : "";
  u64 n = bestof_wcs_to_utf8_len(text) + 1;
  char* utf8 = static_cast<char*>(pb_heap_alloc(n));
  // Running out of memory is reported as no match.
  if (!utf8) return 0;
  bestof_wcs_to_utf8(text, utf8, n);
  i32 result = pb_like_match(utf8, pattern, flag);
  pb_heap_free(utf8);
  return result;
}

}  // namespace

char* bestof_strcpy_n(char* destination, const char* source, i64 capacity) {
  // The sign is tested before the cast, because a negative capacity would turn into a huge
  // unsigned one.
  if (destination && capacity > 0) pb_str_copy(destination, static_cast<u64>(capacity), source);
  return destination;
}

// Decodes one character and moves the cursor past it. It steps over a NUL too, so callers test for
// the end first. Bytes C3 A9 give 3 * 64 + 0x29 = 0xE9, and a byte that cannot start a character
// gives 0xFFFD and is consumed alone.
u32 bestof_utf8_decode(const u8** cursor) {
  const u8* p = *cursor;
  u8 lead = *p++;
  u32 cp;
  if (lead < 0x80) {
    *cursor = p;
    return lead;
  }
  if ((lead & 0xE0) == 0xC0) {
    cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    cp = lead & 0x07;
  } else {
    *cursor = p;
    return 0xFFFD;
  }
  // Every continuation byte that follows is taken, however many there are.
  while (*p >= 0x80 && *p <= 0xBF) cp = cp * 64 + (*p++ & 0x3F);
  *cursor = p;
  return cp;
}

// A null destination only measures. Otherwise at most capacity - 1 units are written before the
// terminator, and the count returned leaves the terminator out.
u64 bestof_utf8_to_utf16(const char* source, u16* destination, u64 capacity) {
  if (!source) {
    if (destination && capacity > 0) destination[0] = 0;
    return 0;
  }
  const u8* p = reinterpret_cast<const u8*>(source);
  u64 count = 0;
  while (*p) {
    u32 cp = bestof_utf8_decode(&p);
    if (cp == 0) continue;  // an overlong NUL is dropped
    if (cp < 0x10000) {
      if (destination) {
        if (count + 1 >= capacity) break;
        destination[count] = static_cast<u16>(cp);
      }
      count += 1;
    } else {
      // Lenient decoding can exceed U+10FFFF; such values keep their low
      // 20 bits above the plane base, as the formula gives.
      if (destination) {
        // A surrogate pair is stored whole or not at all, with one unit kept for the terminator.
        // U+1F600 becomes 0xD83D 0xDE00.
        if (count + 2 >= capacity) break;
        destination[count] = static_cast<u16>(0xD800 + (((cp - 0x10000) >> 10) & 0x3FF));
        destination[count + 1] = static_cast<u16>(0xDC00 + (cp & 0x3FF));
      }
      count += 2;
    }
  }
  if (destination && capacity > 0) destination[count < capacity - 1 ? count : capacity - 1] = 0;
  return count;
}

u64 bestof_utf8_to_utf16_buf(const char* source, u16* destination, u64 capacity) {
  return bestof_utf8_to_utf16(source, destination, capacity);
}

u16* bestof_wstrcpy_n(u16* destination, const char* source, i64 capacity) {
  if (destination && capacity > 0) bestof_utf8_to_utf16(source, destination, static_cast<u64>(capacity));
  return destination;
}

i64 bestof_wstr_cmp(const u16* wide, const char* utf8) {
  wide = wide ? wide : kEmptyWide;
  // The result of comparing with an empty string: 1 when the wide text has any unit, else 0.
  const i64 fallback = wide[0] ? 1 : 0;
  if (!utf8) return fallback;
  u64 n = bestof_utf8_to_utf16(utf8, nullptr, 0);
  // Text made up solely of overlong NULs converts to nothing and so compares as empty.
  if (n == 0 && utf8[0]) return fallback;
  u16 local[256];
  u16* buffer = local;
  // Up to 255 units plus the terminator fit the stack buffer; only longer text goes to the heap,
  // and only that is freed below.
  if (n + 1 > 256) {
    buffer = static_cast<u16*>(pb_heap_alloc((n + 1) * sizeof(u16)));
    if (!buffer) return fallback;
  }
  bestof_utf8_to_utf16(utf8, buffer, n + 1);
  i64 result = wide_compare(wide, buffer);
  if (buffer != local) pb_heap_free(buffer);
  return result;
}

i64 bestof_wstrcmp(const u16* a, const u16* b) { return wide_compare(a, b); }

u16* bestof_wstr_concat(const u16* a, const char* b) {
  u64 la = wide_length(a);
  // Counts units, including the terminator: "ab" joined with a text that converts to one unit
  // needs 2 + 1 + 1 = 4. The caller owns the block and releases it with pb_heap_free.
  u64 total = la + bestof_utf8_to_utf16(b, nullptr, 0) + 1;
  u16* out = static_cast<u16*>(pb_heap_alloc(total * sizeof(u16)));
  if (!out) return nullptr;
  if (la) std::memcpy(out, a, la * sizeof(u16));
  out[la] = 0;
  bestof_utf8_to_utf16(b, out + la, total - la);
  return out;
}

u32 bestof_utf16_codeunit(const u16** cursor) {
  const u16* p = *cursor;
  u32 high = *p;
  // Reading p[1] stays within the string, since a high surrogate is not the terminator. An
  // unpaired surrogate is returned as it stands.
  if (high >= 0xD800 && high <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
    *cursor = p + 2;
    return 0x10000 + ((high - 0xD800) << 10) + (p[1] - 0xDC00u);
  }
  *cursor = p + 1;
  return high;
}

u64 bestof_wcs_to_utf8_len(const u16* source) {
  if (!source) return 0;
  u64 n = 0;
  while (*source) {
    u32 cp = bestof_utf16_codeunit(&source);
    // These size steps must agree with the branches of bestof_wcs_to_utf8, because wide_like
    // allocates exactly this length plus one.
    n += cp <= 0x7F ? 1 : cp <= 0x7FF ? 2 : cp <= 0xFFFF ? 3 : 4;
  }
  return n;
}

void bestof_wcs_to_utf8(const u16* source, char* destination, u64 capacity) {
  if (!source || !destination || capacity == 0) return;
  u8* out = reinterpret_cast<u8*>(destination);
  u64 count = 0;
  while (*source && count + 1 < capacity) {
    u32 cp = bestof_utf16_codeunit(&source);
    if (cp <= 0x7F) {
      out[count++] = static_cast<u8>(cp);
    } else if (cp <= 0x7FF) {
      // The cursor has already moved on, so a character that does not fit beside the terminator is
      // skipped whole, and a shorter one after it may still be stored.
      if (count + 2 >= capacity) continue;
      out[count++] = static_cast<u8>(0xC0 | cp >> 6);
      out[count++] = static_cast<u8>(0x80 | (cp & 0x3F));
    } else if (cp <= 0xFFFF) {
      if (count + 3 >= capacity) continue;
      out[count++] = static_cast<u8>(0xE0 | cp >> 12);
      out[count++] = static_cast<u8>(0x80 | ((cp >> 6) & 0x3F));
      out[count++] = static_cast<u8>(0x80 | (cp & 0x3F));
    } else {
      if (count + 4 >= capacity) continue;
      out[count++] = static_cast<u8>(0xF0 | cp >> 18);
      out[count++] = static_cast<u8>(0x80 | ((cp >> 12) & 0x3F));
      out[count++] = static_cast<u8>(0x80 | ((cp >> 6) & 0x3F));
      out[count++] = static_cast<u8>(0x80 | (cp & 0x3F));
    }
  }
  if (count < capacity) out[count] = 0;
}

// Matching with one remembered "*": on a mismatch the last star takes one
// more text byte and matching resumes after it. This gives the results of
// trying every split recursively, in time bounded by text x pattern length.
i32 pb_like_match(const char* text, const char* pattern, i32 flag) {
  // A null argument never matches here, while wide_like replaces null by the empty string before
  // calling.
  if (!text || !pattern) return 0;
  const u8* t = reinterpret_cast<const u8*>(text);
  const u8* p = reinterpret_cast<const u8*>(pattern);
  const u8* star = nullptr;
  const u8* resume = nullptr;
  for (;;) {
    // The star is tested before single bytes, so a "*" in the pattern is always a wildcard, even
    // against a "*" in the text.
    if (*p == '*') {
      while (*p == '*') ++p;
      if (!*p) return 1;
      star = p;
      resume = t;
      continue;
    }
    if (*t && *p && single_matches(*p, *t, flag)) {
      ++t;
      ++p;
      continue;
    }
    if (!*t && !*p) return 1;
    // Without a star there is nothing to retry, and a star that has reached the end of the text
    // has no more to take. For "aab" against "*ab", the first try fails at the second "a", the
    // star takes one byte, and "ab" then matches.
    if (!star || !*resume) return 0;
    p = star;
    t = ++resume;
  }
}

i32 bestof_like_pattern(const char* text, const char* pattern) { return pb_like_match(text, pattern, 1); }
i32 bestof_alike_pattern(const char* text, const char* pattern) { return pb_like_match(text, pattern, 0); }
i32 bestof_wlike_pattern(const u16* text, const char* pattern) { return wide_like(text, pattern, 1); }
i32 bestof_walike_pattern(const u16* text, const char* pattern) { return wide_like(text, pattern, 0); }

}  // namespace korvex
