// Growable array of fixed-size elements copied bytewise.
#pragma once

#include <cstring>

#include "support/arena.h"

namespace korvex {

struct vector {
  void* data;
  u64 elem_size;
  u64 count;
  u64 capacity;
  korvex::arena* arena;  // null: heap-owned storage freed by vector_dispose
};

comp_status vector_init(comp_status* status, vector* v, arena* a, u64 elem_size, u64 initial_capacity);
// Room for exactly `capacity` elements: for a size known up front.
comp_status vector_reserve(comp_status* status, vector* v, u64 capacity);
// Room for at least `count` elements, the capacity doubled as often as
// needed: a vector filled by steps is copied a logarithmic number of times,
// and an arena-backed one leaves at most as much behind as it holds.
comp_status vector_grow(comp_status* status, vector* v, u64 count);
void* vector_push_uninitialized(vector* v);
comp_status vector_push_slow(comp_status* status, vector* v, const void* element);
// Appends a copy of elem_size bytes (zeros for a null element). Inline for
// the common case of room in the storage; growth is out of line.
inline comp_status vector_push(comp_status* status, vector* v, const void* element) {
  if (v && element && v->count < v->capacity) {
    std::memcpy(static_cast<char*>(v->data) + v->count * v->elem_size, element, v->elem_size);
    ++v->count;
    return comp_status_ok(status);
  }
  return vector_push_slow(status, v, element);
}
// Element access is on every hot path, so it is inline.
inline void* vector_at(vector* v, u64 index) {
  if (!v || index >= v->count) return nullptr;
  return static_cast<char*>(v->data) + index * v->elem_size;
}
inline const void* vector_at_const(const vector* v, u64 index) {
  if (!v || index >= v->count) return nullptr;
  return static_cast<const char*>(v->data) + index * v->elem_size;
}
// Sets the capacity of a heap-owned vector to `capacity` (at least its
// count), moving or trimming its storage; an arena-backed one is left as is.
comp_status vector_fit(comp_status* status, vector* v, u64 capacity);
void vector_clear(vector* v);
void vector_dispose(vector* v);

// Capacity growth: double from `current` (4 when 0) until `needed` fits.
u64 vector_next_capacity(u64 current, u64 needed);

// Typed element access; null when out of range.
template <typename T>
T* vector_get(vector* v, u64 index) {
  return static_cast<T*>(vector_at(v, index));
}
template <typename T>
const T* vector_get(const vector* v, u64 index) {
  return static_cast<const T*>(vector_at_const(v, index));
}

}  // namespace korvex
