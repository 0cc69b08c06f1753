/* Memory and string helpers every part of the run-time object shares. */
#include "rt_common.h"
#include "text_rules.h"

int bestof__rt_memory_status(rt_memory_status* status) {
  typedef int (*status_function)(rt_memory_status*);
  static status_function query;
  if (!query) query = (status_function)bestof__rt_proc("kernel32.dll", "GlobalMemoryStatusEx");
  bestof__rt_fill(status, 0, sizeof(*status));
  status->length = sizeof(*status);
  return query && query(status);
}

/* Smaller requests go to the heap at once: asking the system first would
 * cost more than they do. */
#define RT_LARGE_REQUEST (64ull << 20)

int bestof__rt_can_commit(u64 bytes) {
  rt_memory_status status;
  if (bytes < RT_LARGE_REQUEST || !bestof__rt_memory_status(&status)) return 1;
  return bytes <= status.available_page_file && bytes <= status.available_virtual;
}

void* bestof__rt_alloc(u64 bytes) {
  if (!bestof__rt_can_commit(bytes)) return RT_NULL;
  return HeapAlloc(GetProcessHeap(), 0, bytes ? bytes : 1);
}

void* bestof__rt_alloc_zero(u64 bytes) {
  if (!bestof__rt_can_commit(bytes)) return RT_NULL;
  return HeapAlloc(GetProcessHeap(), RT_HEAP_ZERO_MEMORY, bytes ? bytes : 1);
}

void* bestof__rt_realloc(void* block, u64 bytes) {
  if (!block) return bestof__rt_alloc(bytes);
  if (!bestof__rt_can_commit(bytes)) return RT_NULL;
  return HeapReAlloc(GetProcessHeap(), 0, block, bytes ? bytes : 1);
}

/* ---- texts ----
 *
 * Every text knows its length without a scan, so it may hold zero bytes and
 * a routine that measures it takes the same time for a short text as for a
 * long one. The length lies in the 16 bytes just before the text's first
 * byte: the length, then a check word.
 *
 * - A constant text of the program carries the length and the length XOR
 *   TEXT_RULE_HEADER_MAGIC (text_rules.h); it is never freed.
 * - A heap text, made here, is one heap block: the distance from the
 *   block's start to the text, its capacity (the bytes it can hold without
 *   growing, the NUL not counted), its length and its check word
 *   (text_rules.h); then the bytes and a NUL.
 *
 * A text still ends with a NUL after its bytes, so STRPTR and outside code
 * read it as a C string. A text without a header (a STRINGZ buffer, a text
 * a DLL returns, a static buffer) is measured up to its first NUL. The
 * header is looked for only where it lies in the text's own 4 KiB page, so
 * the look never touches a page that may not be mapped: constants are
 * placed at 16 past a 32-byte boundary, and a heap text never starts in the
 * first 16 bytes of a page (the block has 16 spare bytes to move it by). */

#define RT_HEAP_TEXT_HEAD TEXT_RULE_HEAP_HEADER_SIZE /* offset, capacity, length, check */
#define RT_HEAP_TEXT_SPARE 16u /* room to move the text off a page's start */
/* The longest text: far beyond any heap, and small enough that the block
 * size never wraps. */
#define RT_TEXT_MAX_LENGTH (1ull << 56)

typedef struct {
  u64 offset;   /* from the block's start to the text */
  u64 capacity; /* bytes the text can hold, the NUL not counted */
  u64 length;
  u64 check;
} rt_heap_text;

static int rt_text_header_in_page(const char* text) {
  return ((u64)text & TEXT_RULE_PAGE_MASK) >= TEXT_RULE_HEADER_SIZE;
}

static u64 rt_heap_text_check(const char* text, u64 length) { return text_rule_heap_check(length, (u64)text); }

/* The header of a heap text made here; null for any other text. */
static rt_heap_text* rt_heap_text_of(const char* text) {
  const u64* words;
  if (!text || !rt_text_header_in_page(text)) return (rt_heap_text*)RT_NULL;
  words = (const u64*)(text + TEXT_RULE_LENGTH_AT);
  if (words[1] != rt_heap_text_check(text, words[0])) return (rt_heap_text*)RT_NULL;
  return (rt_heap_text*)(text - RT_HEAP_TEXT_HEAD);
}

static int rt_is_constant_text(const char* text) {
  const u64* words;
  if (!text || !rt_text_header_in_page(text)) return 0;
  words = (const u64*)(text + TEXT_RULE_LENGTH_AT);
  return words[1] == text_rule_header_check(words[0]);
}

static void rt_heap_text_mark(char* text, u64 offset, u64 capacity, u64 length) {
  rt_heap_text* head = (rt_heap_text*)(text - RT_HEAP_TEXT_HEAD);
  head->offset = offset;
  head->capacity = capacity;
  head->length = length;
  head->check = rt_heap_text_check(text, length);
  text[length] = 0;
}

/* Where the text of a block goes: after the header, or 16 bytes further
 * when that would be the start of a page. */
static u64 rt_heap_text_offset(const char* block, u64 offset) {
  if (((u64)(block + offset) & TEXT_RULE_PAGE_MASK) >= TEXT_RULE_HEADER_SIZE) return offset;
  return offset == RT_HEAP_TEXT_HEAD ? RT_HEAP_TEXT_HEAD + RT_HEAP_TEXT_SPARE : RT_HEAP_TEXT_HEAD;
}

static u64 rt_heap_text_block_size(u64 capacity) { return RT_HEAP_TEXT_HEAD + RT_HEAP_TEXT_SPARE + capacity + 1; }

/* A new heap text of `length` bytes (not written yet) with room for
 * `capacity`; null when memory runs out (nothing is raised). */
static char* rt_heap_text_new(u64 capacity, u64 length) {
  char* block;
  u64 offset;
  if (capacity > RT_TEXT_MAX_LENGTH || !bestof__rt_can_commit(rt_heap_text_block_size(capacity))) return (char*)RT_NULL;
  block = (char*)HeapAlloc(GetProcessHeap(), 0, rt_heap_text_block_size(capacity));
  if (!block) return block;
  offset = rt_heap_text_offset(block, RT_HEAP_TEXT_HEAD);
  rt_heap_text_mark(block + offset, offset, capacity, length);
  return block + offset;
}

/* The heap text with room for `capacity` bytes, its bytes kept (the block
 * may move); null, the text unchanged, when memory runs out. */
static char* rt_heap_text_resize(char* text, u64 capacity) {
  rt_heap_text* head = rt_heap_text_of(text);
  u64 offset = head->offset, length = head->length, moved;
  char* block;
  if (capacity > RT_TEXT_MAX_LENGTH || capacity < length || !bestof__rt_can_commit(rt_heap_text_block_size(capacity)))
    return (char*)RT_NULL;
  block = (char*)HeapReAlloc(GetProcessHeap(), 0, text - offset, rt_heap_text_block_size(capacity));
  if (!block) return block;
  moved = rt_heap_text_offset(block, offset);
  if (moved != offset) bestof__rt_copy(block + moved, block + offset, length);
  rt_heap_text_mark(block + moved, moved, capacity, length);
  return block + moved;
}

void bestof__rt_free(void* block) {
  rt_heap_text* head;
  if (!block) return;
  head = rt_heap_text_of((const char*)block);
  if (head) {
    HeapFree(GetProcessHeap(), 0, (char*)block - head->offset);
    return;
  }
  if (rt_is_constant_text((const char*)block)) return; /* part of the program's image */
  HeapFree(GetProcessHeap(), 0, block);
}

void bestof__rt_out_of_memory(void) { bestof__rt_raise(7); /* Out of memory */ }

/* Copies, fills and compares go a 64-bit word at a time, then byte by
 * byte for the last few; the processor takes unaligned words. */
typedef u64 rt_word;
#define RT_WORD_SIZE 8u
#define RT_WORD_AT(p) (*(rt_word*)(p))

void bestof__rt_copy(void* destination, const void* source, u64 bytes) {
  u8* d = (u8*)destination;
  const u8* s = (const u8*)source;
  u64 i = 0;
  if (d == s || bytes == 0) return;
  if (d < s || d >= s + bytes) {
    /* Forward: a word is read before anything at or after it is written. */
    for (; i + RT_WORD_SIZE <= bytes; i += RT_WORD_SIZE) RT_WORD_AT(d + i) = RT_WORD_AT(s + i);
    for (; i < bytes; i++) d[i] = s[i];
    return;
  }
  /* Backward, for a destination that overlaps the source from above. */
  for (i = bytes; i >= RT_WORD_SIZE; i -= RT_WORD_SIZE)
    RT_WORD_AT(d + i - RT_WORD_SIZE) = RT_WORD_AT(s + i - RT_WORD_SIZE);
  for (; i > 0; i--) d[i - 1] = s[i - 1];
}

void bestof__rt_fill(void* destination, int byte, u64 bytes) {
  u8* d = (u8*)destination;
  rt_word pattern = (rt_word)(u8)byte * 0x0101010101010101ull;
  u64 i = 0;
  for (; i + RT_WORD_SIZE <= bytes; i += RT_WORD_SIZE) RT_WORD_AT(d + i) = pattern;
  for (; i < bytes; i++) d[i] = (u8)byte;
}

int bestof__rt_equal(const void* a, const void* b, u64 bytes) {
  const u8* x = (const u8*)a;
  const u8* y = (const u8*)b;
  u64 i = 0;
  for (; i + RT_WORD_SIZE <= bytes; i += RT_WORD_SIZE)
    if (RT_WORD_AT(x + i) != RT_WORD_AT(y + i)) return 0;
  for (; i < bytes; i++)
    if (x[i] != y[i]) return 0;
  return 1;
}

u64 bestof__rt_len(const char* text) {
  const u64* words;
  u64 n = 0;
  if (!text) return 0;
  if (rt_text_header_in_page(text)) {
    words = (const u64*)(text + TEXT_RULE_LENGTH_AT);
    if (words[1] == text_rule_header_check(words[0]) || words[1] == rt_heap_text_check(text, words[0]))
      return words[0];
  }
  while (text[n]) n++;
  return n;
}

int bestof__rt_is_heap_text(const char* text) { return rt_heap_text_of(text) != RT_NULL; }

u64 bestof__rt_capacity(const char* text) {
  rt_heap_text* head = rt_heap_text_of(text);
  return head ? head->capacity : 0;
}

/* The capacity a text of `capacity` bytes grows to for `need`: doubled (at
 * least RT_TEXT_LEAST_CAPACITY) until `need` fits, so a run of appends
 * copies each byte a bounded number of times. */
#define RT_TEXT_LEAST_CAPACITY 32u

static u64 rt_grown_capacity(u64 capacity, u64 need) {
  u64 grown = capacity < RT_TEXT_LEAST_CAPACITY ? RT_TEXT_LEAST_CAPACITY : capacity;
  while (grown < need) grown = grown * 2 > grown ? grown * 2 : need;
  return grown;
}

char* bestof__rt_text_grow(char* text, u64 need) {
  rt_heap_text* head = rt_heap_text_of(text);
  u64 length;
  char* grown;
  if (head) return need <= head->capacity ? text : rt_heap_text_resize(text, rt_grown_capacity(head->capacity, need));
  length = bestof__rt_len(text);
  grown = rt_heap_text_new(rt_grown_capacity(0, need > length ? need : length), length);
  if (grown) bestof__rt_copy(grown, text, length);
  return grown;
}

char* bestof__rt_text_try(u64 length) { return rt_heap_text_new(length, length); }

char* bestof__rt_text_alloc(u64 length) {
  char* text = bestof__rt_text_try(length);
  if (!text) bestof__rt_out_of_memory();
  return text;
}

char* bestof__rt_text_seal(char* text, u64 length) {
  rt_heap_text* head = rt_heap_text_of(text);
  if (head && length <= head->capacity) rt_heap_text_mark(text, head->offset, head->capacity, length);
  return text;
}

char* bestof__rt_new_string(const char* data, u64 length) {
  char* result = bestof__rt_text_alloc(length);
  if (!result) return result;
  if (data) bestof__rt_copy(result, data, length);
  else bestof__rt_fill(result, 0, length);
  return result;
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

/* Room for `extra` more bytes; the text grows by doubling. */
static int rt_text_reserve(bestof__rt_text* t, u64 extra) {
  u64 need;
  char* grown;
  if (t->failed) return 0;
  need = t->length + extra;
  if (t->data && need <= t->capacity) return 1;
  /* The header learns the bytes written so far, which a move keeps. */
  bestof__rt_text_seal(t->data, t->length);
  grown = need < t->length ? (char*)RT_NULL : bestof__rt_text_grow(t->data, need);
  if (!grown) {
    t->failed = 1;
    return 0;
  }
  t->data = grown;
  t->capacity = bestof__rt_capacity(grown);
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
  bestof__rt_free(t->data);
  bestof__rt_text_init(t);
}

/* Past this many spare bytes a finished text gives them back. */
#define RT_TEXT_KEPT_SPARE 64u

char* bestof__rt_text_finish(bestof__rt_text* t) {
  char* result;
  if (!rt_text_reserve(t, 0)) {
    bestof__rt_text_dispose(t);
    bestof__rt_out_of_memory();
    return (char*)RT_NULL;
  }
  result = bestof__rt_text_seal(t->data, t->length);
  if (t->capacity - t->length > RT_TEXT_KEPT_SPARE) {
    char* shrunk = rt_heap_text_resize(result, t->length);
    if (shrunk) result = shrunk;
  }
  bestof__rt_text_init(t);
  return result;
}

char* bestof__rt_filled_text(bestof__rt_fill_fn fill, const void* context) {
  char small[260];
  char* text;
  u32 n = fill(context, sizeof small, small), again;
  if (n == 0) return bestof__rt_empty();
  if (n < sizeof small) return bestof__rt_new_string(small, n);
  text = bestof__rt_text_alloc(n);
  if (!text) return text;
  again = fill(context, n, text);
  return bestof__rt_text_seal(text, again < n ? again : 0);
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


