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

char* bestof__rt_filled_text(bestof__rt_fill_fn fill, const void* context) {
  char small[260];
  char* text;
  u32 n = fill(context, sizeof small, small);
  if (n == 0) return bestof__rt_empty();
  if (n < sizeof small) return bestof__rt_new_string(small, n);
  text = (char*)bestof__rt_alloc(n);
  if (!text) return text;
  if (fill(context, n, text) >= n) text[0] = 0;
  return text;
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


