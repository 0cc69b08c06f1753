// The heap string helpers of the host VARIANT run time.
#include "runtime_library/c_runtime_user.h"

#include <cstdlib>
#include <cstring>

namespace korvex {

// ---- Heap and strings ----

void* pb_heap_alloc(u64 size) { return std::malloc(size ? size : 1); }
void* pb_heap_alloc_zero(u64 size) { return std::calloc(1, size ? size : 1); }
void pb_heap_free(void* block) { std::free(block); }

u64 pb_str_len(const char* text) { return text ? std::strlen(text) : 0; }

char* pb_str_dup(const char* text) {
  u64 n = pb_str_len(text);
  char* copy = static_cast<char*>(pb_heap_alloc(n + 1));
  if (!copy) return nullptr;
  if (n) std::memcpy(copy, text, n);
  copy[n] = 0;
  return copy;
}

}  // namespace korvex
