/* Memory and string helpers every part of the run-time object shares. */
#include "rt_common.h"

void* bestof__rt_alloc(u64 bytes) { return HeapAlloc(GetProcessHeap(), 0, bytes ? bytes : 1); }

void* bestof__rt_alloc_zero(u64 bytes) {
  return HeapAlloc(GetProcessHeap(), RT_HEAP_ZERO_MEMORY, bytes ? bytes : 1);
}

void* bestof__rt_realloc(void* block, u64 bytes) {
  if (!block) return bestof__rt_alloc(bytes);
  return HeapReAlloc(GetProcessHeap(), 0, block, bytes ? bytes : 1);
}

void bestof__rt_free(void* block) {
  if (block) HeapFree(GetProcessHeap(), 0, block);
}

void bestof__rt_copy(void* destination, const void* source, u64 bytes) {
  u8* d = (u8*)destination;
  const u8* s = (const u8*)source;
  u64 i;
  if (d == s || bytes == 0) return;
  if (d < s) {
    for (i = 0; i < bytes; i++) d[i] = s[i];
  } else {
    for (i = bytes; i > 0; i--) d[i - 1] = s[i - 1];
  }
}

void bestof__rt_fill(void* destination, int byte, u64 bytes) {
  u8* d = (u8*)destination;
  u64 i;
  for (i = 0; i < bytes; i++) d[i] = (u8)byte;
}

int bestof__rt_equal(const void* a, const void* b, u64 bytes) {
  const u8* x = (const u8*)a;
  const u8* y = (const u8*)b;
  u64 i;
  for (i = 0; i < bytes; i++)
    if (x[i] != y[i]) return 0;
  return 1;
}

u64 bestof__rt_len(const char* text) {
  u64 n = 0;
  if (!text) return 0;
  while (text[n]) n++;
  return n;
}

char* bestof__rt_new_string(const char* data, u64 length) {
  char* result = (char*)bestof__rt_alloc(length + 1);
  if (!result) return (char*)RT_NULL;
  if (data && length) bestof__rt_copy(result, data, length);
  result[length] = 0;
  return result;
}

char* bestof__rt_dup(const char* text) { return bestof__rt_new_string(text, bestof__rt_len(text)); }

char* bestof__rt_empty(void) { return bestof__rt_new_string((const char*)RT_NULL, 0); }

u64 bestof__rt_decimal_u(u64 v, char* out) {
  char digits[20];
  u64 n = 0, i;
  do {
    digits[n++] = (char)('0' + v % 10);
    v /= 10;
  } while (v != 0);
  for (i = 0; i < n; i++) out[i] = digits[n - 1 - i];
  return n;
}

/* The magnitude is taken as an unsigned number, so the lowest i64 needs no
 * special case. */
u64 bestof__rt_decimal(i64 v, char* out) {
  if (v < 0) {
    out[0] = '-';
    return 1 + bestof__rt_decimal_u(0 - (u64)v, out + 1);
  }
  return bestof__rt_decimal_u((u64)v, out);
}

void bestof__rt_text_init(bestof__rt_text* t) {
  t->data = (char*)RT_NULL;
  t->length = 0;
  t->capacity = 0;
  t->failed = 0;
}

/* Room for `extra` more bytes and the NUL; doubles from 64. */
static int rt_text_reserve(bestof__rt_text* t, u64 extra) {
  u64 need, capacity;
  char* grown;
  if (t->failed) return 0;
  need = t->length + extra + 1;
  if (need < t->length) {
    t->failed = 1;
    return 0;
  }
  if (need <= t->capacity) return 1;
  capacity = t->capacity ? t->capacity : 64;
  while (capacity < need) capacity = capacity * 2 > capacity ? capacity * 2 : need;
  grown = (char*)bestof__rt_realloc(t->data, capacity);
  if (!grown) {
    t->failed = 1;
    return 0;
  }
  t->data = grown;
  t->capacity = capacity;
  return 1;
}

void bestof__rt_text_append(bestof__rt_text* t, const char* data, u64 length) {
  if (length == 0 || !rt_text_reserve(t, length)) return;
  bestof__rt_copy(t->data + t->length, data, length);
  t->length += length;
}

void bestof__rt_text_append_byte(bestof__rt_text* t, int byte) {
  if (!rt_text_reserve(t, 1)) return;
  t->data[t->length++] = (char)byte;
}

void bestof__rt_text_append_cstr(bestof__rt_text* t, const char* text) {
  bestof__rt_text_append(t, text, bestof__rt_len(text));
}

char* bestof__rt_text_finish(bestof__rt_text* t) {
  char* result;
  if (!rt_text_reserve(t, 0)) {
    bestof__rt_free(t->data);
    bestof__rt_text_init(t);
    return (char*)RT_NULL;
  }
  t->data[t->length] = 0;
  result = t->data;
  bestof__rt_text_init(t);
  return result;
}

void* bestof__rt_proc(const char* dll, const char* name) {
  void* module = LoadLibraryA(dll);
  if (!module) return RT_NULL;
  return GetProcAddress(module, name);
}

/* The error number of the last run-time error. */
i64 bestof__rt_error_number;

typedef void (*rt_srw_fn)(void** lock);
static rt_srw_fn rt_srw_acquire;
static rt_srw_fn rt_srw_release;

/* Looking the two functions up twice from two threads stores the same
 * addresses twice, which is harmless. */
void bestof__rt_lock(void** lock) {
  if (!rt_srw_acquire) {
    rt_srw_release = (rt_srw_fn)bestof__rt_proc("kernel32.dll", "ReleaseSRWLockExclusive");
    rt_srw_acquire = (rt_srw_fn)bestof__rt_proc("kernel32.dll", "AcquireSRWLockExclusive");
  }
  if (rt_srw_acquire) rt_srw_acquire(lock);
}

void bestof__rt_unlock(void** lock) {
  if (rt_srw_release) rt_srw_release(lock);
}

void bestof__rt_raise(i64 number) { bestof_throw(number); }

/* x * 10^k, each step exact or correctly rounded: powers up to 1e22 are
 * exact doubles, so one multiplication or division covers |k| <= 22. */
static double rt_scale10(double x, int k) {
  static const double exact[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  while (k > 22) {
    x *= 1e22;
    k -= 22;
  }
  while (k < -22) {
    x /= 1e22;
    k += 22;
  }
  return k >= 0 ? x * exact[k] : x / exact[-k];
}

u64 bestof__rt_format_double(double value, char* out) {
  u64 bits = *(u64*)&value;
  int negative = (int)(bits >> 63);
  int binary_exponent = (int)((bits >> 52) & 0x7FF);
  u64 length = 0;
  char digits[16];
  int e;
  int tries;
  u64 mantissa = 0;
  int count;
  if (binary_exponent == 0x7FF) {
    const char* text = (bits << 12) ? "nan" : negative ? "-inf" : "inf";
    while (text[length]) {
      out[length] = text[length];
      length++;
    }
    out[length] = 0;
    return length;
  }
  if (negative) {
    out[length++] = '-';
    value = -value;
  }
  if (value == 0.0) {
    out[length++] = '0';
    out[length] = 0;
    return length;
  }
  /* Decimal exponent e with 10^e <= value < 10^(e+1): a first guess from
   * the binary exponent, then corrected until the 15 digits of
   * value * 10^(14-e) are exactly 15. */
  e = (int)((binary_exponent - 1023) * 0.30103);
  for (tries = 0; tries < 8; tries++) {
    double scaled = rt_scale10(value, 14 - e);
    double whole;
    if (scaled >= 1e15) {
      e++;
      continue;
    }
    if (scaled < 1e14) {
      e--;
      continue;
    }
    mantissa = (u64)scaled;
    whole = (double)mantissa;
    if (scaled - whole > 0.5 || (scaled - whole == 0.5 && (mantissa & 1))) mantissa++;
    if (mantissa >= 1000000000000000ull) {
      mantissa /= 10;
      e++;
    }
    break;
  }
  for (count = 15; count > 0; count--) {
    digits[count - 1] = (char)('0' + mantissa % 10);
    mantissa /= 10;
  }
  count = 15;
  while (count > 1 && digits[count - 1] == '0') count--;
  if (e < -4 || e >= 15) {
    int i;
    int magnitude = e < 0 ? -e : e;
    out[length++] = digits[0];
    if (count > 1) {
      out[length++] = '.';
      for (i = 1; i < count; i++) out[length++] = digits[i];
    }
    out[length++] = 'e';
    out[length++] = e < 0 ? '-' : '+';
    if (magnitude >= 100) out[length++] = (char)('0' + magnitude / 100);
    out[length++] = (char)('0' + magnitude / 10 % 10);
    out[length++] = (char)('0' + magnitude % 10);
  } else if (e >= 0) {
    int i;
    for (i = 0; i <= e; i++) out[length++] = i < count ? digits[i] : '0';
    if (count > e + 1) {
      out[length++] = '.';
      for (i = e + 1; i < count; i++) out[length++] = digits[i];
    }
  } else {
    int i;
    out[length++] = '0';
    out[length++] = '.';
    for (i = -1; i > e; i--) out[length++] = '0';
    for (i = 0; i < count; i++) out[length++] = digits[i];
  }
  out[length] = 0;
  return length;
}

double bestof__rt_parse_double(const char* text, u64 length, u64* used) {
  u64 i = 0;
  int negative = 0;
  int any = 0;
  int exponent = 0;
  u64 significant = 0;
  int kept = 0;
  double value;
  while (i < length && (text[i] == ' ' || text[i] == '\t')) i++;
  if (i < length && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  /* Up to 18 significant digits are kept exactly; later ones only move the
   * exponent. */
  while (i < length && text[i] >= '0' && text[i] <= '9') {
    if (kept < 18) {
      significant = significant * 10 + (u64)(text[i] - '0');
      if (significant) kept++;
    } else {
      exponent++;
    }
    any = 1;
    i++;
  }
  if (i < length && text[i] == '.') {
    i++;
    while (i < length && text[i] >= '0' && text[i] <= '9') {
      if (kept < 18) {
        significant = significant * 10 + (u64)(text[i] - '0');
        if (significant) kept++;
        exponent--;
      }
      any = 1;
      i++;
    }
  }
  if (!any) {
    if (used) *used = 0;
    return 0.0;
  }
  if (i < length && (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D')) {
    u64 j = i + 1;
    int exponent_negative = 0;
    int written = 0;
    int digits = 0;
    if (j < length && (text[j] == '+' || text[j] == '-')) exponent_negative = text[j++] == '-';
    while (j < length && text[j] >= '0' && text[j] <= '9') {
      if (written < 10000) written = written * 10 + (text[j] - '0');
      digits = 1;
      j++;
    }
    if (digits) {
      exponent += exponent_negative ? -written : written;
      i = j;
    }
  }
  if (exponent > 400) exponent = 400;
  if (exponent < -400) exponent = -400;
  value = significant == 0 ? 0.0 : rt_scale10((double)significant, exponent);
  if (used) *used = i;
  return negative ? -value : value;
}

/* A text as an integer: digits with an optional sign exactly (the
 * largest magnitude when they overflow), any other number by its integer
 * part. */
i64 bestof__rt_text_integer(const char* text, u64 length) {
  u64 i = 0;
  u64 magnitude = 0;
  int negative = 0;
  int overflow = 0;
  double number;
  if (i < length && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  while (i < length && text[i] >= '0' && text[i] <= '9') {
    u64 digit = (u64)(text[i] - '0');
    if (magnitude > (0xFFFFFFFFFFFFFFFFull - digit) / 10) overflow = 1;
    else magnitude = magnitude * 10 + digit;
    i++;
  }
  if (i == length && i > (u64)negative) {
    u64 limit = negative ? 0x8000000000000000ull : 0x7FFFFFFFFFFFFFFFull;
    if (overflow || magnitude > limit) magnitude = limit;
    return negative ? (i64)(0 - magnitude) : (i64)magnitude;
  }
  number = bestof__rt_parse_double(text, length, (u64*)RT_NULL);
  if (number >= 9223372036854775807.0) return (i64)0x7FFFFFFFFFFFFFFFll;
  if (number <= -9223372036854775808.0) return (i64)0x8000000000000000ull;
  return (i64)number;
}
