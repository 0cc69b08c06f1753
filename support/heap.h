// The C library's allocation calls as the compiler makes them: each notes
// memory that ran out (memory_note_exhausted) when it returns null, so the
// failure is told apart from a fault of the program being compiled.
#pragma once

#include "support/types.h"

namespace korvex {

// Null when memory is exhausted. A size of 0 is served as 1 byte. Blocks are
// released with std::free.
void* heap_alloc(u64 size);
// `count` cleared elements of `size` bytes; null when memory is exhausted or
// the product does not fit.
void* heap_calloc(u64 count, u64 size);
// Grows or shrinks a block made by these calls; null (the old block kept)
// when memory is exhausted.
void* heap_realloc(void* block, u64 size);

}  // namespace korvex
