/*
 * Hands out memory by advancing an offset through a chain of malloc blocks, so single allocations
 * are not freed; a reset or dispose releases them together. New blocks join the end of the chain,
 * and only the last one, the current block, serves requests. The pool on top keeps emptied arenas
 * for reuse, within a limit on their number and total bytes.
 */
#include "support/arena.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace korvex {

// Data begins right after the header, and 24 bytes keep it 8-aligned in malloc's memory.
static_assert(sizeof(arena_block) == 24, "block header is three words");

// Block size of an arena initialised with 0: one page, so a small arena
// costs little while a busy one still makes few calls to the C library.
constexpr u64 kDefaultBlockBytes = 4096;

// Takes no block yet. It overwrites the record without freeing, so an arena that holds blocks must
// be disposed first.
comp_status arena_init(comp_status* status, arena* a, u64 block_size) {
  if (!a) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "arena_init");
  *a = arena{};
  a->block_size = block_size ? block_size : kDefaultBlockBytes;
  return comp_status_ok(status);
}

arena_block* arena_block_create(u64 capacity) {
  auto* block = capacity > UINT64_MAX - sizeof(arena_block)
                    ? nullptr
                    : static_cast<arena_block*>(std::malloc(sizeof(arena_block) + capacity));
  if (!block) {
    memory_note_exhausted();
    return nullptr;
  }
  block->next = nullptr;
  block->capacity = capacity;
  block->used = 0;
  return block;
}

static char* block_data(arena_block* block) { return reinterpret_cast<char*>(block + 1); }

void* arena_alloc_slow(arena* a, u64 size, u64 align) {
  if (!a) return nullptr;
  if (size == 0) size = 1;
  if (align == 0) align = 8;
  if (arena_block* cur = a->current) {
    u64 offset = arena_align_up(cur->used, align);
    // The first test catches an offset that wrapped around while rounding up, and the subtraction
    // avoids overflow in offset + size. With 10 used of 64 and alignment 8, the offset is 16 and
    // at most 48 bytes fit.
    if (offset >= cur->used && offset <= cur->capacity && size <= cur->capacity - offset) {
      cur->used = offset + size;
      return block_data(cur) + offset;
    }
  }
  if (size > UINT64_MAX - align) {
    memory_note_exhausted();
    return nullptr;
  }
  // A large request gets a block of its own size: 5000 bytes aligned to 8 take 5008 instead of the
  // default 4096. What was left in the old block stays unused until a reset.
  u64 capacity = a->block_size > size + align ? a->block_size : size + align;
  arena_block* block = arena_block_create(capacity);
  if (!block) return nullptr;
  a->total_capacity += capacity;
  if (a->current)
    a->current->next = block;
  else
    a->first = block;
  a->current = block;
  block->used = size;
  return block_data(block);
}

// A zero count or size yields one zeroed byte, which also keeps the division below from dividing
// by zero.
void* arena_calloc(arena* a, u64 count, u64 size, u64 align) {
  if (count == 0 || size == 0) {
    count = 1;
    size = 1;
  }
  if (count > UINT64_MAX / size) {
    memory_note_exhausted();
    return nullptr;
  }
  void* p = arena_alloc(a, count * size, align);
  if (p) std::memset(p, 0, count * size);
  return p;
}

char* arena_strdup(arena* a, const string_view* text) {
  if (!text || (!text->data && text->length)) return nullptr;
  auto* copy = static_cast<char*>(arena_alloc(a, text->length + 1, 1));
  if (!copy) return nullptr;
  if (text->length) std::memcpy(copy, text->data, text->length);
  copy[text->length] = '\0';
  return copy;
}

// Keeps the first block for reuse and frees the rest, so pointers handed out earlier must no
// longer be used.
void arena_reset(arena* a) {
  if (!a || !a->first) return;
  arena_block* block = a->first->next;
  while (block) {
    arena_block* next = block->next;
    std::free(block);
    block = next;
  }
  a->first->next = nullptr;
  a->first->used = 0;
  a->current = a->first;
  a->total_capacity = a->first->capacity;
}

void arena_reset_as_one_block(arena* a) {
  if (!a) return;
  if (a->first && a->first->next) {
    // Read before the dispose clears it. Blocks of 4096 and 5008 become a block size of 9104,
    // allocated on the next request.
    u64 total = a->total_capacity;
    arena_dispose(a);
    comp_status s;
    (void)arena_init(&s, a, total);
  } else {
    arena_reset(a);
  }
}

void arena_dispose(arena* a) {
  if (!a) return;
  arena_block* block = a->first;
  while (block) {
    arena_block* next = block->next;
    std::free(block);
    block = next;
  }
  *a = arena{};
}

arena* arena_create(u64 first_bytes) {
  auto* a = new (std::nothrow) arena{};
  if (!a) return nullptr;
  comp_status s;
  (void)arena_init(&s, a, first_bytes);  // a failed first block is taken on first use
  return a;
}

void arena_destroy(arena* a) {
  if (!a) return;
  arena_dispose(a);
  delete a;
}

// Frees only the spares; an acquired arena belongs to its holder until it is released.
arena_pool::~arena_pool() {
  for (u64 i = 0; i < count; ++i) arena_destroy(spares[i]);
}

arena* arena_pool_acquire(arena_pool* pool) {
  if (pool->count) {
    --pool->count;
    pool->bytes -= pool->sizes[pool->count];
    return pool->spares[pool->count];
  }
  return arena_create(pool->first_bytes);
}

void arena_pool_release(arena_pool* pool, arena* a) {
  if (!a) return;
  if (pool->count == kArenaPoolSpares || pool->bytes + a->total_capacity > pool->kept_bytes) {
    arena_destroy(a);
    return;
  }
  // Saved before the reset, which can leave total_capacity at 0 until the merged block is
  // allocated. Acquire subtracts this same figure, so the byte count stays balanced.
  const u64 size = a->total_capacity;
  arena_reset_as_one_block(a);
  pool->bytes += size;
  pool->sizes[pool->count] = size;
  pool->spares[pool->count++] = a;
}

}  // namespace korvex
