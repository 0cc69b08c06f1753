// Chained block allocator: compile-long data is carved from it and released
// all at once.
#pragma once

#include "support/status.h"

namespace korvex {

struct arena_block {
  arena_block* next;
  u64 capacity;  // bytes in the data area that follows this header
  u64 used;      // bytes handed out so far, alignment gaps included
};

struct arena {
  arena_block* first;
  arena_block* current;
  u64 block_size;
  u64 total_capacity;
};

comp_status arena_init(comp_status* status, arena* a, u64 block_size);

// Round `value` up to a multiple of `align` (a power of two); align_up(5, 8) is 8.
constexpr u64 arena_align_up(u64 value, u64 align) {
  if (align <= 1) return value;
  return (value + align - 1) & ~(align - 1);
}

// Takes a new block when the current one has no room.
void* arena_alloc_slow(arena* a, u64 size, u64 align);
// `size` bytes aligned to `align` (0 counts as 1 byte and 8 bytes); null when
// memory is exhausted. Carving from the current block is inline: the IR
// builders call it for every record.
inline void* arena_alloc(arena* a, u64 size, u64 align) {
  if (a && a->current && size && align) {
    arena_block* cur = a->current;
    u64 offset = arena_align_up(cur->used, align);
    if (offset >= cur->used && offset <= cur->capacity && size <= cur->capacity - offset) {
      cur->used = offset + size;
      return reinterpret_cast<char*>(cur + 1) + offset;
    }
  }
  return arena_alloc_slow(a, size, align);
}
// Grows the arena's latest allocation, which ends at `end`, by `extra` bytes
// where it lies: a list being filled at the top of its arena takes no new
// room and leaves none behind. False, and nothing changes, when something
// was allocated after it or its block has no room left.
inline bool arena_extend_top(arena* a, const void* end, u64 extra) {
  arena_block* cur = a ? a->current : nullptr;
  if (!cur || end != reinterpret_cast<const char*>(cur + 1) + cur->used || extra > cur->capacity - cur->used)
    return false;
  cur->used += extra;
  return true;
}
// Gives the last `bytes` of the arena's latest allocation, which ends at
// `end`, back for the next one; false, and nothing changes, when something
// was allocated after it.
inline bool arena_give_back_top(arena* a, const void* end, u64 bytes) {
  arena_block* cur = a ? a->current : nullptr;
  if (!cur || end != reinterpret_cast<const char*>(cur + 1) + cur->used || bytes > cur->used) return false;
  cur->used -= bytes;
  return true;
}
void* arena_calloc(arena* a, u64 count, u64 size, u64 align);
char* arena_strdup(arena* a, const string_view* text);
void arena_reset(arena* a);
// Empties the arena for reuse; one that had grown past its first block is
// made one block of the whole size, so the next use of the same size takes
// no more blocks.
void arena_reset_as_one_block(arena* a);
void arena_dispose(arena* a);
// An arena record of its own on the heap, with a first block of
// `first_bytes`; null when memory is exhausted. arena_destroy frees both.
arena* arena_create(u64 first_bytes);
void arena_destroy(arena* a);

arena_block* arena_block_create(u64 capacity);

// Emptied arenas kept for the next owner of the same kind (a function's
// body, its machine code): a run of similar functions then settles on one
// allocation each. At most kArenaPoolSpares are kept, and no more than
// `kept_bytes` in all; one that grew beyond that is freed, as holding a
// huge function's memory through the rest of the compile would only raise
// the peak. Each thread keeps its own pools.
constexpr u64 kArenaPoolSpares = 32;
struct arena_pool {
  u64 first_bytes = 0;  // the first block of an arena made fresh
  u64 kept_bytes = 0;
  arena* spares[kArenaPoolSpares] = {};
  u64 sizes[kArenaPoolSpares] = {};  // the bytes each holds, as released
  u64 count = 0;
  u64 bytes = 0;  // sizes[] together
  ~arena_pool();
};
// A kept arena, else a fresh one; null when memory is exhausted.
arena* arena_pool_acquire(arena_pool* pool);
// Empties `a` into the pool, or frees it when the pool is full.
void arena_pool_release(arena_pool* pool, arena* a);

// Typed helper: zero-filled storage for `count` records of type T.
template <typename T>
T* arena_new(arena* a, u64 count = 1) {
  return static_cast<T*>(arena_calloc(a, count, sizeof(T), alignof(T) > 8 ? alignof(T) : 8));
}

}  // namespace korvex
