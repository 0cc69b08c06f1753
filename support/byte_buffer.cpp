/*
 * Appends bytes to one contiguous array that grows on demand, from an arena or, when the buffer
 * has none, from the heap. The integer appends go through append_le to byte_buffer_append, which
 * reserves room before copying. Growth may move the array, so keep offsets rather than pointers
 * into `data`.
 */
#include "support/byte_buffer.h"

#include <cstdlib>
#include <cstring>

#include "support/heap.h"
#include "support/vector.h"

namespace korvex {

u64 buffer_next_capacity(u64 current, u64 needed) { return vector_next_capacity(current ? current : 64, needed); }

// Overwrites the fields without freeing, so a heap buffer in use must be disposed first. A zero
// capacity allocates nothing until the first append.
comp_status byte_buffer_init(comp_status* status, byte_buffer* buffer, arena* a, u64 initial_capacity) {
  if (!buffer) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "byte_buffer_init");
  *buffer = byte_buffer{};
  buffer->arena = a;
  if (initial_capacity) return byte_buffer_reserve(status, buffer, initial_capacity);
  return comp_status_ok(status);
}

comp_status byte_buffer_reserve(comp_status* status, byte_buffer* buffer, u64 capacity) {
  if (!buffer) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "byte_buffer_reserve");
  if (capacity <= buffer->capacity) return comp_status_ok(status);
  u8* data;
  if (buffer->arena) {
    // The old array stays behind in the arena, and only the `size` bytes in use are copied.
    data = static_cast<u8*>(arena_alloc(buffer->arena, capacity, 1));
    if (data && buffer->size) std::memcpy(data, buffer->data, buffer->size);
  } else {
    data = static_cast<u8*>(heap_realloc(buffer->data, capacity));
  }
  // The fields change only after this check, so a failed reservation leaves them as they were.
  if (!data) return comp_status_fail(status, STATUS_NO_MEMORY, "byte_buffer_reserve");
  buffer->data = data;
  buffer->capacity = capacity;
  return comp_status_ok(status);
}

comp_status byte_buffer_append(comp_status* status, byte_buffer* buffer, const void* data, u64 size) {
  if (!buffer || (!data && size)) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "byte_buffer_append");
  if (size == 0) return comp_status_ok(status);
  u64 needed = buffer->size + size;
  // With capacity 64 and size 60, appending 8 bytes needs 68 and grows first.
  if (needed > buffer->capacity) {
    KX_TRY(byte_buffer_reserve(status, buffer, buffer_next_capacity(buffer->capacity, needed)));
  }
  std::memcpy(buffer->data + buffer->size, data, size);
  buffer->size = needed;
  return comp_status_ok(status);
}

// Shifting fixes the order whatever the host's: 0x1234 as two bytes gives 34 12. `bytes` may be at
// most 8, the size of `raw`.
static comp_status append_le(comp_status* status, byte_buffer* buffer, u64 value, int bytes) {
  u8 raw[8];
  for (int i = 0; i < bytes; ++i) raw[i] = static_cast<u8>(value >> (8 * i));
  return byte_buffer_append(status, buffer, raw, static_cast<u64>(bytes));
}

comp_status byte_buffer_append_u8(comp_status* status, byte_buffer* buffer, u8 value) {
  return append_le(status, buffer, value, 1);
}
comp_status byte_buffer_append_u16(comp_status* status, byte_buffer* buffer, u16 value) {
  return append_le(status, buffer, value, 2);
}
comp_status byte_buffer_append_u32(comp_status* status, byte_buffer* buffer, u32 value) {
  return append_le(status, buffer, value, 4);
}
comp_status byte_buffer_append_u64(comp_status* status, byte_buffer* buffer, u64 value) {
  return append_le(status, buffer, value, 8);
}

// Keeps the storage and capacity for refilling.
void byte_buffer_clear(byte_buffer* buffer) {
  if (buffer) buffer->size = 0;
}

void byte_buffer_dispose(byte_buffer* buffer) {
  if (!buffer) return;
  // Arena storage is left to its arena. The reset below also drops the arena pointer, so later
  // growth would use the heap.
  if (!buffer->arena) std::free(buffer->data);
  *buffer = byte_buffer{};
}

}  // namespace korvex
