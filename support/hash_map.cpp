/*
 * Maps byte-string keys to u64 values in one open-addressed table that doubles as it fills.
 * hash_map_put and the lookup behind hash_map_get and hash_map_remove walk the same linear probe
 * sequence, so they must agree on what ends it: a slot that was never used, not a tombstone. The
 * map owns a copy of each key. With an arena, table and keys live there and are not freed singly;
 * without one, they are heap blocks that removal, growth and clearing free.
 */
#include "support/hash_map.h"

#include <cstdlib>
#include <cstring>

#include "support/heap.h"

namespace korvex {

// Probing is linear, so a map grows before an insertion would reach seven
// tenths of its slots: probe runs stay short below that load and lengthen
// quickly above it. A 16-slot map holds at most 11 keys.
constexpr u64 kMaxLoadTenths = 7;
// The smallest map; a power of two, as the probe mask needs.
constexpr u64 kMinCapacity = 16;

u64 hash_bytes(const void* data, u64 length) {
  const auto* bytes = static_cast<const u8*>(data);
  u64 hash = 0xcbf29ce484222325ULL;  // FNV-1a 64-bit offset basis
  for (u64 i = 0; i < length; ++i) {
    hash ^= bytes[i];
    hash *= 0x100000001b3ULL;  // FNV 64-bit prime
  }
  return hash;
}

// The mask stands in for a remainder and needs a power-of-two capacity: with 16 slots, hash 0x2B
// gives 0x2B & 15 = 11.
u64 hash_map_probe_index(const hash_map* map, u64 hash) { return hash & (map->capacity - 1); }

u64 hash_map_next_power_of_two(u64 value) {
  u64 p = 1;
  while (p < value) {
    // Another shift would turn p into 0 and the loop would never end. Smaller values round up: 17
    // gives 32, and 16 stays 16.
    if (p & (1ULL << 63)) return value;
    p <<= 1;
  }
  return p;
}

static const char* dup_key(hash_map* map, const string_view* key) {
  if (map->arena) return arena_strdup(map->arena, key);
  auto* copy = static_cast<char*>(heap_alloc(key->length + 1));
  if (!copy) return nullptr;
  if (key->length) std::memcpy(copy, key->data, key->length);
  copy[key->length] = '\0';
  return copy;
}

// Moves live entries with their stored hashes and key pointers, so no key is hashed or copied
// again, and tombstones are left behind. A failed allocation leaves the map as it was. The
// capacity must have room for every live key, since the placing loop ends only at a free slot.
comp_status hash_map_resize(comp_status* status, hash_map* map, u64 capacity) {
  if (!map) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "hash_map_resize");
  u64 new_capacity = capacity < kMinCapacity ? kMinCapacity : hash_map_next_power_of_two(capacity);
  hash_map_entry* table;
  if (map->arena)
    table = static_cast<hash_map_entry*>(arena_calloc(map->arena, new_capacity, sizeof(hash_map_entry), 8));
  else
    table = static_cast<hash_map_entry*>(heap_calloc(new_capacity, sizeof(hash_map_entry)));
  if (!table) return comp_status_fail(status, STATUS_NO_MEMORY, "hash_map_resize");
  hash_map_entry* old = map->entries;
  u64 old_capacity = map->capacity;
  map->entries = table;
  map->capacity = new_capacity;
  map->count = 0;
  for (u64 i = 0; i < old_capacity; ++i) {
    if (!old[i].occupied) continue;
    u64 slot = hash_map_probe_index(map, old[i].hash);
    while (table[slot].occupied) slot = (slot + 1) & (new_capacity - 1);
    table[slot] = old[i];
    table[slot].tombstone = 0;
    ++map->count;
  }
  if (!map->arena) std::free(old);
  return comp_status_ok(status);
}

comp_status hash_map_init(comp_status* status, hash_map* map, arena* a, u64 capacity) {
  if (!map) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "hash_map_init");
  *map = hash_map{};
  map->arena = a;
  return hash_map_resize(status, map, capacity ? capacity : kMinCapacity);
}

// Comparing hashes first spares most byte comparisons; the keys must still be compared, as
// different keys can share a hash.
static bool key_matches(const hash_map_entry* e, u64 hash, const string_view* key) {
  return e->hash == hash && sv_equal(e->key, *key);
}

comp_status hash_map_put(comp_status* status, hash_map* map, const string_view* key, u64 value) {
  if (!map || !key) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "hash_map_put");
  // Checked before the key is looked up, so overwriting a value can also grow the map. With 32
  // slots and 22 keys, 23 * 10 = 230 reaches 7 * 32 = 224 and the table doubles.
  if (map->capacity == 0 || (map->count + 1) * 10 >= kMaxLoadTenths * map->capacity) {
    KX_TRY(hash_map_resize(status, map, map->capacity ? map->capacity * 2 : kMinCapacity));
  }
  u64 hash = hash_bytes(key->data, key->length);
  u64 mask = map->capacity - 1;
  u64 slot = hash_map_probe_index(map, hash);
  hash_map_entry* first_tombstone = nullptr;
  hash_map_entry* target = nullptr;
  for (u64 visited = 0; visited < map->capacity; ++visited, slot = (slot + 1) & mask) {
    hash_map_entry* e = &map->entries[slot];
    if (e->occupied) {
      if (key_matches(e, hash, key)) {
        e->value = value;
        return comp_status_ok(status);
      }
    } else if (e->tombstone) {
      // Only remembered for now: the key may still be live further along, and storing it here at
      // once would create a duplicate.
      if (!first_tombstone) first_tombstone = e;
    } else {
      target = e;
      break;
    }
  }
  if (first_tombstone) target = first_tombstone;
  if (!target) {
    // Every slot is live or a tombstone: rebuild without tombstones and retry.
    KX_TRY(hash_map_resize(status, map, map->capacity));
    return hash_map_put(status, map, key, value);
  }
  // Copied before the slot is touched, so running out of memory leaves no half-filled entry.
  const char* copy = dup_key(map, key);
  if (!copy) return comp_status_fail(status, STATUS_NO_MEMORY, "hash_map_put");
  target->key = string_view{copy, key->length};
  target->value = value;
  target->hash = hash;
  target->occupied = 1;
  target->tombstone = 0;
  ++map->count;
  return comp_status_ok(status);
}

static hash_map_entry* find(const hash_map* map, const string_view* key) {
  if (!map || !map->entries || !key) return nullptr;
  u64 hash = hash_bytes(key->data, key->length);
  u64 mask = map->capacity - 1;
  u64 slot = hash_map_probe_index(map, hash);
  for (u64 visited = 0; visited < map->capacity; ++visited, slot = (slot + 1) & mask) {
    hash_map_entry* e = &map->entries[slot];
    if (e->occupied) {
      if (key_matches(e, hash, key)) return e;
    } else if (!e->tombstone) {
      return nullptr;
    }
  }
  return nullptr;
}

// An absent key gives 0, the same as a stored 0.
u64 hash_map_get(const hash_map* map, const string_view* key) {
  const hash_map_entry* e = find(map, key);
  return e ? e->value : 0;
}

bool hash_map_remove(hash_map* map, const string_view* key) {
  hash_map_entry* e = find(map, key);
  if (!e) return false;
  if (!map->arena) std::free(const_cast<char*>(e->key.data));
  e->key = string_view{nullptr, 0};
  e->value = 0;
  e->hash = 0;
  e->occupied = 0;
  // Keeps later keys reachable. If two keys both start at slot 5, the second sits in slot 6; were
  // slot 5 marked as never used, a lookup of the second would stop there.
  e->tombstone = 1;
  if (map->count) --map->count;
  return true;
}

void hash_map_clear(hash_map* map) {
  if (!map) return;
  if (!map->arena && map->entries) {
    for (u64 i = 0; i < map->capacity; ++i)
      if (map->entries[i].occupied) std::free(const_cast<char*>(map->entries[i].key.data));
    std::free(map->entries);
  }
  // `arena` is kept, so the cleared map can be used again: the next put sees capacity 0 and
  // allocates 16 slots.
  map->entries = nullptr;
  map->count = 0;
  map->capacity = 0;
}

void hash_map_dispose(hash_map* map) {
  if (map) hash_map_clear(map);
}

}  // namespace korvex
