/*
 * Passes each C library result through one check, raising zero sizes to one byte first so that
 * null can only mean failure.
 */
#include "support/heap.h"

#include <cstdlib>

#include "support/status.h"

namespace korvex {

namespace {

void* noted(void* block) {
  if (!block) memory_note_exhausted();
  return block;
}

}  // namespace

void* heap_alloc(u64 size) { return noted(std::malloc(size ? size : 1)); }

void* heap_calloc(u64 count, u64 size) {
  if (count == 0 || size == 0) count = size = 1;
  return noted(std::calloc(count, size));
}

// Given size 0, std::realloc may free the block and return null, which callers would take for a
// kept block.
void* heap_realloc(void* block, u64 size) { return noted(std::realloc(block, size ? size : 1)); }

}  // namespace korvex
