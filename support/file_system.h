// Whole-file reading and writing, and growable path strings.
#pragma once

#include "support/arena.h"

namespace korvex {

struct file_data {
  u8* data;
  u64 size;  // after a removed UTF-8 byte-order mark
  u8 owned;  // 1: heap bytes freed by file_data_dispose
};

struct path_buffer {
  char* data;  // NUL-terminated
  u64 length;
  u64 capacity;
  korvex::arena* arena;  // null: heap-owned
};

// Paths must be NUL-terminated after `length` bytes; the length is used in
// messages. An unopenable file gives status 4, detail errno and the message
// "error: cannot open '<path>': <reason>" (held in a static buffer that the
// next failing open of the same operation overwrites).
comp_status file_system_read_all(comp_status* status, const string_view* path, arena* a, file_data* out);
comp_status file_system_write_all(comp_status* status, const string_view* path, const void* data, u64 size);
void file_data_dispose(file_data* data);

comp_status path_buffer_init(comp_status* status, path_buffer* buffer, arena* a, u64 initial_capacity);
comp_status path_buffer_ensure(comp_status* status, path_buffer* buffer, u64 capacity);
comp_status path_buffer_set(comp_status* status, path_buffer* buffer, const string_view* text);
comp_status path_buffer_join(comp_status* status, path_buffer* buffer, const string_view* base,
                             const string_view* leaf);
void path_buffer_dispose(path_buffer* buffer);

}  // namespace korvex
