// Size-class allocator behind the heap-owned containers.
//
// A compile makes and frees millions of small blocks (operand lists,
// instruction lists, edge lists). Each size class keeps a free list carved
// from 64 KiB slabs, so an allocation or a release is a few instructions and
// the memory a finished function gives back serves the next one. Requests
// above the largest class go to the C library. Callers pass the size of the
// block back when they release or grow it.
#pragma once

#include "support/types.h"

namespace korvex {

// Null when memory is exhausted. A size of 0 is served as 1 byte.
void* small_heap_alloc(u64 size);
// Grows or shrinks a block made by small_heap_alloc with `old_size` bytes;
// keeps min(old_size, new_size) bytes. Null (the old block kept) on failure.
void* small_heap_realloc(void* block, u64 old_size, u64 new_size);
// Releases a block made with `size` bytes; a null block is ignored.
void small_heap_free(void* block, u64 size);

}  // namespace korvex
