// String-keyed open-addressing map (linear probing, power-of-two capacity,
// tombstones on removal) from text keys to one 64-bit value each.
#pragma once

#include "support/arena.h"

namespace korvex {

struct hash_map_entry {
  string_view key;  // the map's own NUL-terminated copy
  u64 value;
  u64 hash;
  u8 occupied;
  u8 tombstone;
};

struct hash_map {
  hash_map_entry* entries;
  u64 count;
  u64 capacity;
  korvex::arena* arena;  // null: heap-owned table and key copies
};

comp_status hash_map_init(comp_status* status, hash_map* map, arena* a, u64 capacity);
comp_status hash_map_put(comp_status* status, hash_map* map, const string_view* key, u64 value);
// Returns 0 for a missing key; callers that need 0 as a value store value + 1.
u64 hash_map_get(const hash_map* map, const string_view* key);
bool hash_map_remove(hash_map* map, const string_view* key);
void hash_map_clear(hash_map* map);
void hash_map_dispose(hash_map* map);

u64 hash_bytes(const void* data, u64 length);
u64 hash_map_probe_index(const hash_map* map, u64 hash);
u64 hash_map_next_power_of_two(u64 value);
comp_status hash_map_resize(comp_status* status, hash_map* map, u64 capacity);

}  // namespace korvex
