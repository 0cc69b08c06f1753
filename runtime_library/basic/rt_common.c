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

void* bestof__rt_proc(const char* library, const char* name) {
  void* module = LoadLibraryA(library);
  return module ? GetProcAddress(module, name) : RT_NULL;
}

void bestof__rt_raise(i64 number) { bestof_throw(number); }
