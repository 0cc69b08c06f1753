/* Memory and string helpers every part of the run-time object shares. */
#include "rt_common.h"
#include "text_rules.h"

void* bestof__rt_alloc(u64 bytes) { return HeapAlloc(GetProcessHeap(), 0, bytes ? bytes : 1); }

void* bestof__rt_alloc_zero(u64 bytes) {
  return HeapAlloc(GetProcessHeap(), RT_HEAP_ZERO_MEMORY, bytes ? bytes : 1);
}

void* bestof__rt_realloc(void* block, u64 bytes) {
  if (!block) return bestof__rt_alloc(bytes);
  return HeapReAlloc(GetProcessHeap(), 0, block, bytes ? bytes : 1);
}

/* ---- the lengths of texts that hold zero bytes ----
 *
 * A text ends at its first NUL unless it says otherwise: a constant text
 * of the program with a zero byte carries its length in a header before it
 * (text_rules.h); a heap text with a zero byte is recorded here, by its
 * address, until it is freed. A text stays an ordinary heap block of its
 * bytes and a NUL, whatever its content, so the heap, STRPTR and outside
 * code see it as before. Programs without such texts keep the table empty
 * and never take its lock. */

/* The length in a constant text's header; 0 when it has none. */
static int rt_text_header_of(const char* text, u64* length) {
  const u64* header;
  if (((u64)text & TEXT_RULE_PAGE_MASK) < TEXT_RULE_HEADER_SIZE) return 0;
  header = (const u64*)(text - TEXT_RULE_HEADER_SIZE);
  if (header[1] != text_rule_header_check(header[0])) return 0;
  *length = header[0];
  return 1;
}

typedef struct {
  u64 key; /* the text's address; 0 a free slot, 1 a removed one */
  u64 length;
} rt_text_entry;

#define RT_TEXT_REMOVED 1u

static rt_text_entry* rt_texts;
static u64 rt_text_slots;    /* a power of two, or 0 */
static u64 rt_text_used;     /* slots that are not free (removed ones too) */
static u64 rt_text_count;    /* texts recorded; read without the lock */
static void* rt_texts_lock;

static u64 rt_text_hash(u64 key) { return (key >> 4) * 0x9E3779B97F4A7C15ull; }

/* The slot of `key`, or the free slot where it would go. */
static rt_text_entry* rt_text_slot(u64 key) {
  u64 mask = rt_text_slots - 1, i = rt_text_hash(key) & mask;
  rt_text_entry* removed = (rt_text_entry*)RT_NULL;
  for (;; i = (i + 1) & mask) {
    rt_text_entry* e = &rt_texts[i];
    if (e->key == key) return e;
    if (e->key == RT_TEXT_REMOVED && !removed) removed = e;
    if (e->key == 0) return removed ? removed : e;
  }
}

/* Room for one more entry: the table doubles (or is rebuilt without its
 * removed slots) before it is three quarters full. */
static int rt_text_room(void) {
  rt_text_entry* old = rt_texts;
  u64 old_slots = rt_text_slots, slots, i;
  if ((rt_text_used + 1) * 4 < rt_text_slots * 3) return 1;
  slots = old_slots ? old_slots : 64;
  while ((rt_text_count + 1) * 2 > slots) slots *= 2;
  rt_texts = (rt_text_entry*)bestof__rt_alloc_zero(slots * sizeof(rt_text_entry));
  if (!rt_texts) {
    rt_texts = old;
    return 0;
  }
  rt_text_slots = slots;
  rt_text_used = 0;
  for (i = 0; i < old_slots; i++)
    if (old[i].key > RT_TEXT_REMOVED) {
      *rt_text_slot(old[i].key) = old[i];
      rt_text_used++;
    }
  if (old) HeapFree(GetProcessHeap(), 0, old);
  return 1;
}

/* Records a heap text's length; 0 when memory runs out. */
static int rt_text_record(const char* text, u64 length) {
  rt_text_entry* e;
  int done = 0;
  bestof__rt_lock(&rt_texts_lock);
  if (rt_text_room()) {
    e = rt_text_slot((u64)text);
    if (e->key != (u64)text) {
      if (e->key == 0) rt_text_used++;
      e->key = (u64)text;
      rt_text_count++;
    }
    e->length = length;
    done = 1;
  }
  bestof__rt_unlock(&rt_texts_lock);
  return done;
}

/* The recorded length of a text; 0 when it has none. */
static int rt_text_recorded(const char* text, u64* length) {
  rt_text_entry* e;
  int found = 0;
  if (rt_text_count == 0) return 0;
  bestof__rt_lock(&rt_texts_lock);
  if (rt_text_slots) {
    e = rt_text_slot((u64)text);
    if (e->key == (u64)text) {
      *length = e->length;
      found = 1;
    }
  }
  bestof__rt_unlock(&rt_texts_lock);
  return found;
}

/* Forgets what is recorded for a block (it is being freed, or a text
 * without zero bytes now stands there). */
static void rt_text_forget(const void* block) {
  rt_text_entry* e;
  if (rt_text_count == 0) return;
  bestof__rt_lock(&rt_texts_lock);
  if (rt_text_slots) {
    e = rt_text_slot((u64)block);
    if (e->key == (u64)block) {
      e->key = RT_TEXT_REMOVED;
      rt_text_count--;
    }
  }
  bestof__rt_unlock(&rt_texts_lock);
}

void bestof__rt_free(void* block) {
  if (!block) return;
  rt_text_forget(block);
  HeapFree(GetProcessHeap(), 0, block);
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
  if (rt_text_header_of(text, &n) || rt_text_recorded(text, &n)) return n;
  while (text[n]) n++;
  return n;
}

static int rt_has_zero_byte(const char* text, u64 length) {
  u64 i;
  for (i = 0; i < length; i++)
    if (!text[i]) return 1;
  return 0;
}

char* bestof__rt_text_alloc(u64 length) {
  char* text;
  if (length + 1 == 0) return (char*)RT_NULL;
  text = (char*)bestof__rt_alloc(length + 1);
  if (text) text[length] = 0;
  return text;
}

char* bestof__rt_text_seal(char* text, u64 length) {
  if (!text) return text;
  text[length] = 0;
  if (rt_has_zero_byte(text, length)) {
    if (rt_text_record(text, length)) return text;
    HeapFree(GetProcessHeap(), 0, text);
    return (char*)RT_NULL;
  }
  rt_text_forget(text);
  return text;
}

char* bestof__rt_new_string(const char* data, u64 length) {
  char* result = bestof__rt_text_alloc(length);
  if (!result) return result;
  if (data) bestof__rt_copy(result, data, length);
  else bestof__rt_fill(result, 0, length);
  return bestof__rt_text_seal(result, length);
}

char* bestof__rt_dup(const char* text) { return bestof__rt_new_string(text, bestof__rt_len(text)); }

i64 bestof__rt_order(const char* a, const char* b) {
  const u8* x = (const u8*)a;
  const u8* y = (const u8*)b;
  u64 la = bestof__rt_len(a), lb = bestof__rt_len(b), i;
  for (i = 0; i < la && i < lb; i++)
    if (x[i] != y[i]) return (i64)x[i] - (i64)y[i];
  return la == lb ? 0 : la < lb ? -1 : 1;
}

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

void bestof__rt_text_dispose(bestof__rt_text* t) {
  if (t->data) HeapFree(GetProcessHeap(), 0, t->data);
  bestof__rt_text_init(t);
}

char* bestof__rt_text_finish(bestof__rt_text* t) {
  char* result;
  if (!rt_text_reserve(t, 0)) {
    bestof__rt_text_dispose(t);
    return (char*)RT_NULL;
  }
  result = bestof__rt_text_seal(t->data, t->length);
  bestof__rt_text_init(t);
  return result;
}

char* bestof__rt_filled_text(bestof__rt_fill_fn fill, const void* context) {
  char small[260];
  char* buffer;
  char* text;
  u32 n = fill(context, sizeof small, small), again;
  if (n == 0) return bestof__rt_empty();
  if (n < sizeof small) return bestof__rt_new_string(small, n);
  buffer = (char*)bestof__rt_alloc(n);
  if (!buffer) return buffer;
  again = fill(context, n, buffer);
  text = bestof__rt_new_string(buffer, again < n ? again : 0);
  bestof__rt_free(buffer);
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


