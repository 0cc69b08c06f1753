// Growable byte array with little-endian integer appends.
#pragma once

#include "support/arena.h"

namespace korvex {

struct byte_buffer {
  u8* data;
  u64 size;
  u64 capacity;
  korvex::arena* arena;  // null: heap-owned storage freed by byte_buffer_dispose
};

comp_status byte_buffer_init(comp_status* status, byte_buffer* buffer, arena* a, u64 initial_capacity);
comp_status byte_buffer_reserve(comp_status* status, byte_buffer* buffer, u64 capacity);
comp_status byte_buffer_append(comp_status* status, byte_buffer* buffer, const void* data, u64 size);
comp_status byte_buffer_append_u8(comp_status* status, byte_buffer* buffer, u8 value);
comp_status byte_buffer_append_u16(comp_status* status, byte_buffer* buffer, u16 value);
comp_status byte_buffer_append_u32(comp_status* status, byte_buffer* buffer, u32 value);
comp_status byte_buffer_append_u64(comp_status* status, byte_buffer* buffer, u64 value);
void byte_buffer_clear(byte_buffer* buffer);
void byte_buffer_dispose(byte_buffer* buffer);

// Capacity growth: double from `current` (64 when 0) until `needed` fits.
u64 buffer_next_capacity(u64 current, u64 needed);

}  // namespace korvex
