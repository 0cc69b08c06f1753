/*
 * Implements a growable array whose storage comes from an arena, or from the heap when the arena
 * is null. Pushing goes through vector_grow, which picks a doubled capacity, and then
 * vector_reserve, which obtains the storage. Growth can move the elements, so pointers into a
 * vector do not survive a push that grows it.
 */
#include "support/vector.h"

#include <cstring>

#include "support/small_heap.h"

namespace korvex {

u64 vector_next_capacity(u64 current, u64 needed) {
  // From 0, a need of 5 goes 4, then 8. When doubling would overflow, the exact need is returned.
  u64 capacity = current ? current : 4;
  while (capacity < needed) {
    if (capacity > UINT64_MAX / 2) return needed;
    capacity *= 2;
  }
  return capacity;
}

comp_status vector_init(comp_status* status, vector* v, arena* a, u64 elem_size, u64 initial_capacity) {
  if (!v || elem_size == 0) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "vector_init");
  *v = vector{};
  v->elem_size = elem_size;
  v->arena = a;
  if (initial_capacity) return vector_reserve(status, v, initial_capacity);
  return comp_status_ok(status);
}

comp_status vector_reserve(comp_status* status, vector* v, u64 capacity) {
  if (!v) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "vector_reserve");
  if (capacity <= v->capacity) return comp_status_ok(status);
  u64 bytes = capacity * v->elem_size;
  void* data;
  if (v->arena) {
    // The elements are copied into a new arena block; the old block stays in the arena.
    data = arena_alloc(v->arena, bytes, 8);
    if (data && v->count) std::memcpy(data, v->data, v->count * v->elem_size);
  } else {
    // The heap is told the old size in bytes, so capacity must always match the storage held.
    data = small_heap_realloc(v->data, v->capacity * v->elem_size, bytes);
  }
  if (!data) return comp_status_fail(status, STATUS_NO_MEMORY, "vector_reserve");
  v->data = data;
  v->capacity = capacity;
  return comp_status_ok(status);
}

comp_status vector_grow(comp_status* status, vector* v, u64 count) {
  if (!v) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "vector_grow");
  if (count <= v->capacity) return comp_status_ok(status);
  return vector_reserve(status, v, vector_next_capacity(v->capacity, count));
}

// The slot already counts as an element on return, so the caller must fill it. On failure count is
// unchanged.
void* vector_push_uninitialized(vector* v) {
  if (!v || v->elem_size == 0) return nullptr;
  if (v->count + 1 > v->capacity) {
    comp_status s;
    if (!comp_status_is_ok(vector_grow(&s, v, v->count + 1))) return nullptr;
  }
  ++v->count;
  return static_cast<char*>(v->data) + (v->count - 1) * v->elem_size;
}

comp_status vector_push_slow(comp_status* status, vector* v, const void* element) {
  void* slot = vector_push_uninitialized(v);
  if (!slot) return comp_status_fail(status, STATUS_NO_MEMORY, "vector_push");
  if (element)
    std::memcpy(slot, element, v->elem_size);
  else
    std::memset(slot, 0, v->elem_size);
  return comp_status_ok(status);
}

comp_status vector_fit(comp_status* status, vector* v, u64 capacity) {
  if (!v) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "vector_fit");
  if (capacity < v->count) capacity = v->count;
  if (v->arena || capacity == v->capacity) return comp_status_ok(status);
  if (capacity == 0) {
    vector_dispose(v);
    return comp_status_ok(status);
  }
  void* data = small_heap_realloc(v->data, v->capacity * v->elem_size, capacity * v->elem_size);
  if (!data) return comp_status_fail(status, STATUS_NO_MEMORY, "vector_fit");
  v->data = data;
  v->capacity = capacity;
  return comp_status_ok(status);
}

// Keeps the storage and capacity for refilling.
void vector_clear(vector* v) {
  if (v) v->count = 0;
}

void vector_dispose(vector* v) {
  if (!v) return;
  if (!v->arena) small_heap_free(v->data, v->capacity * v->elem_size);
  v->data = nullptr;
  v->count = 0;
  v->capacity = 0;
  // elem_size stays but the arena is dropped, so a vector used again after this takes its storage
  // from the heap.
  v->arena = nullptr;
}

}  // namespace korvex
