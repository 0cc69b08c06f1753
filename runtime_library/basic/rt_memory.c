/* Memory builtins of the BASIC run time: typed reads and writes of memory
 * (PEEK, POKE, PEEK$, POKE$), the process heap (HEAPALLOC .. HEAPAVAIL,
 * REALLOCATE) and global memory blocks (GLOBAL ALLOC .. GLOBAL FLAGS).
 * Addresses travel as integers; the address 0 reads as 0 and is never
 * written. */
#include "rt_common.h"

void* HeapCreate(u32 options, u64 initial, u64 maximum);
u64 HeapSize(void* heap, u32 flags, const void* block);
void* GlobalAlloc(u32 flags, u64 bytes);
void* GlobalFree(void* block);
void* GlobalLock(void* block);
int GlobalUnlock(void* block);

/* Type codes, the values of the type words BYTE .. STRING; each reads and
 * writes a value of its type in that type's width: 4 to 6 (INTEGER, LONG,
 * QUAD), 10 (CUR, its amount times 10000) and 11 (STRING, a handle) 8
 * bytes, EXT the double and two zero bytes. */
enum {
  RT_PEEK_BYTE = 1,
  RT_PEEK_WORD = 2,
  RT_PEEK_DWORD = 3,
  RT_PEEK_SINGLE = 7,
  RT_PEEK_DOUBLE = 8,
  RT_PEEK_EXT = 9,
  RT_PEEK_CUR = 10,
  RT_PEEK_STRING = 11
};

#define RT_ILLEGAL_FUNCTION_CALL_CODE 5

/* The integer stored at the address with the width of the type code:
 * BYTE, WORD and DWORD unsigned, every other code 8 bytes. */
static i64 rt_peek_integer(const u8* p, i64 code) {
  switch (code) {
    case RT_PEEK_BYTE: return *p;
    case RT_PEEK_WORD: return *(const u16*)p;
    case RT_PEEK_DWORD: return *(const u32*)p;
    default: return *(const i64*)p;
  }
}

i64 bestof_peek_typed(i64 address, i64 code) {
  const u8* p = (const u8*)address;
  if (!p) return 0;
  if (code == RT_PEEK_SINGLE) return rt_f64_to_i64((double)*(const float*)p);
  if (code == RT_PEEK_DOUBLE || code == RT_PEEK_EXT) return rt_f64_to_i64(*(const double*)p);
  return rt_peek_integer(p, code);
}

double bestof_peek_float(i64 address, i64 code) {
  const u8* p = (const u8*)address;
  if (!p) return 0.0;
  if (code == RT_PEEK_SINGLE) return (double)*(const float*)p;
  if (code == RT_PEEK_DOUBLE || code == RT_PEEK_EXT) return *(const double*)p;
  return (double)rt_peek_integer(p, code);
}

/* Stores the value with the width of the type code. For the float codes
 * (SINGLE, DOUBLE, EXT) the value is the bit pattern of a double. */
void bestof_poke_typed(i64 address, i64 value, i64 code) {
  u8* p = (u8*)address;
  if (!p) return;
  switch (code) {
    case RT_PEEK_BYTE: *p = (u8)value; break;
    case RT_PEEK_WORD: *(u16*)p = (u16)value; break;
    case RT_PEEK_DWORD: *(u32*)p = (u32)value; break;
    case RT_PEEK_SINGLE: *(float*)p = (float)number_rule_double_of((u64)value); break;
    case RT_PEEK_EXT:
      *(i64*)p = value;
      *(u16*)(p + 8) = 0;
      break;
    default: *(i64*)p = value; break;
  }
}

/* PEEK(code, address) with a code known only at run time: a new VARIANT
 * holding the value of the code's kind read in its width (an integer kind
 * and STRING's handle a whole number, SINGLE a single, DOUBLE and EXT a
 * double, CUR a currency amount). A code that names no kind raises error 5
 * (Illegal function call) and gives an empty VARIANT. */
bestof_variant* bestof_peek_variant(i64 address, i64 code) {
  const u8* p = (const u8*)address;
  if (code < RT_PEEK_BYTE || code > RT_PEEK_STRING) {
    bestof__rt_raise(RT_ILLEGAL_FUNCTION_CALL_CODE);
    return bestof_variant_init();
  }
  if (code == RT_PEEK_SINGLE) return bestof_variant_set_single(0, number_rule_bits_of(bestof_peek_float(address, code)));
  if (code == RT_PEEK_DOUBLE || code == RT_PEEK_EXT)
    return bestof_variant_set_double(0, number_rule_bits_of(bestof_peek_float(address, code)));
  if (code == RT_PEEK_CUR) return bestof_variant_set_currency(0, p ? *(const i64*)p : 0);
  return bestof_variant_set_i64(0, p ? rt_peek_integer(p, code) : 0);
}

/* POKE with a code known only at run time: the VARIANT's value converted
 * as a store into a place of the code's kind converts it, written in that
 * kind's width. A code that names no kind raises error 5 and writes
 * nothing. */
void bestof_poke_variant(i64 address, i64 code, const bestof_variant* value) {
  i64 written;
  if (code < RT_PEEK_BYTE || code > RT_PEEK_STRING) {
    bestof__rt_raise(RT_ILLEGAL_FUNCTION_CALL_CODE);
    return;
  }
  if (code == RT_PEEK_SINGLE || code == RT_PEEK_DOUBLE || code == RT_PEEK_EXT)
    written = (i64)number_rule_bits_of(bestof_variant_to_double(value));
  else if (code == RT_PEEK_CUR)
    written = bestof_variant_to_currency(value);
  else
    written = bestof_variant_to_i64(value);
  bestof_poke_typed(address, written, code);
}

/* PEEK$: a new string of the count bytes at the address. */
char* bestof_peek_str(i64 address, i64 count) {
  if (!address || count <= 0) return bestof__rt_empty();
  return bestof__rt_new_string((const char*)address, (u64)count);
}

/* POKE$: the text's bytes (without its NUL) at the address. */
void bestof_poke_str(void* address, const char* text) {
  if (address) bestof__rt_copy(address, text, bestof__rt_len(text));
}

/* ---- The process heap ---- */

/* HEAPALLOC, and the blocks of dynamic arrays: zeroed; 0 when the heap
 * cannot give the block (one larger than the memory the system can still
 * commit is not asked for). */
i64 bestof_heapalloc(i64 bytes) {
  if (bytes < 0 || !bestof__rt_can_commit((u64)bytes)) return 0;
  return (i64)HeapAlloc(GetProcessHeap(), RT_HEAP_ZERO_MEMORY, (u64)bytes);
}

i64 bestof_heapfree(i64 address) {
  if (!address) return 0;
  return HeapFree(GetProcessHeap(), 0, (void*)address) != 0;
}

i64 bestof_heapsize(i64 address) {
  u64 size;
  if (!address) return 0;
  size = HeapSize(GetProcessHeap(), 0, (const void*)address);
  return size == ~0ull ? 0 : (i64)size;
}

/* HEAPNEW: the handle of a new growable heap. */
i64 bestof_heapnew(void) { return (i64)HeapCreate(0, 0, 0); }

/* HEAPAVAIL: the physical memory available, in bytes; 0 when the system
 * does not say. */
i64 bestof_heapavail(void) {
  rt_memory_status status;
  if (!bestof__rt_memory_status(&status)) return 0;
  return (i64)status.available_physical;
}

/* REALLOCATE, and REDIM PRESERVE: the block grown or shrunk to the size,
 * new bytes zero; a block 0 is allocated. 0 when memory runs out (the old
 * block stays). */
i64 bestof_reallocate(i64 address, i64 bytes) {
  if (bytes < 0) return 0;
  if (!address) return bestof_heapalloc(bytes);
  if (!bestof__rt_can_commit((u64)bytes)) return 0;
  return (i64)HeapReAlloc(GetProcessHeap(), RT_HEAP_ZERO_MEMORY, (void*)address, (u64)bytes);
}

/* ---- MEMORY FILL, COPY and SWAP: a negative count raises 5 (Illegal
 * function call) and moves nothing ---- */

static int rt_count_ok(i64 count) {
  if (count >= 0) return 1;
  bestof__rt_raise(5);
  return 0;
}

void bestof_memory_fill(i64 address, i64 count, i64 value) {
  if (rt_count_ok(count)) bestof__rt_fill((void*)address, (int)(u8)value, (u64)count);
}

/* The blocks may overlap. */
void bestof_memory_copy(i64 target, i64 source, i64 count) {
  if (rt_count_ok(count)) bestof__rt_copy((void*)target, (const void*)source, (u64)count);
}

/* The two blocks exchange their bytes a piece at a time, through a buffer
 * of the stack. */
void bestof_memory_swap(i64 a, i64 b, i64 count) {
  u8 piece[256];
  u8* x = (u8*)a;
  u8* y = (u8*)b;
  u64 left;
  if (!rt_count_ok(count)) return;
  for (left = (u64)count; left > 0;) {
    u64 n = left < sizeof piece ? left : sizeof piece;
    bestof__rt_copy(piece, x, n);
    bestof__rt_copy(x, y, n);
    bestof__rt_copy(y, piece, n);
    x += n;
    y += n;
    left -= n;
  }
}

/* ---- Global memory blocks: movable, zero-filled, locked to be used ---- */

#define RT_GLOBAL_MOVABLE_ZERO 0x0042u

typedef u64 (*rt_global_query)(void* block);

static u64 rt_global_call(const char* name, rt_global_query* cache, i64 block) {
  if (!*cache) *cache = (rt_global_query)bestof__rt_proc("kernel32.dll", name);
  return *cache ? (*cache)((void*)block) : 0;
}

i64 bestof_global_alloc(i64 bytes) {
  if (bytes < 0 || !bestof__rt_can_commit((u64)bytes)) return 0;
  return (i64)GlobalAlloc(RT_GLOBAL_MOVABLE_ZERO, (u64)bytes);
}

/* GLOBAL FREE: 0 when the block was freed, else the block. */
i64 bestof_global_free(i64 block) { return (i64)GlobalFree((void*)block); }
i64 bestof_global_lock(i64 block) { return (i64)GlobalLock((void*)block); }
/* GLOBAL UNLOCK: non-zero while the block stays locked. */
i64 bestof_global_unlock(i64 block) { return GlobalUnlock((void*)block) != 0; }

i64 bestof_global_size(i64 block) {
  static rt_global_query query;
  return (i64)rt_global_call("GlobalSize", &query, block);
}

/* GLOBAL HANDLE: the block of a locked address. */
i64 bestof_global_handle(i64 address) {
  static rt_global_query query;
  return (i64)rt_global_call("GlobalHandle", &query, address);
}

/* GLOBAL FLAGS: the allocation flags in the high byte, the lock count in the
 * low byte. */
i64 bestof_global_flags(i64 block) {
  static rt_global_query query;
  return (i64)(u32)rt_global_call("GlobalFlags", &query, block);
}
