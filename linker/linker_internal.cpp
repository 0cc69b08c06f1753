/*
 * Supplies the low-level support a linker needs: borrowed string views, little-endian field
 * access, a growable array, two hash tables, whole-file reading and writing, section flags and
 * error lines. The containers keep heap storage that their destroy functions release with
 * std::free, and their operations report bad arguments or lack of memory through a result code.
 * Growth runs from push or append through resize to reserve, while both tables grow before an
 * insertion so that a probe meets a free slot. The one state kept between calls is a per-thread
 * pointer that diverts error lines from standard error into a caller's list.
 */
#include "linker/linker_internal.h"

#include <new>

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/diagnostics.h"
#include "support/file_system.h"
#include "support/heap.h"
#include "support/platform.h"

namespace korvex {

// ---- Views and strings ----

string_view zoz_linker_internal_sv_make(const char* data, u64 length) {
  string_view v;
  v.data = data;
  // A null pointer forces the length to zero, so a view made here never claims bytes that it
  // cannot point to.
  v.length = data ? length : 0;
  return v;
}

string_view zoz_linker_internal_sv_from_cstr(const char* text) {
  return text ? zoz_linker_internal_sv_make(text, std::strlen(text)) : zoz_linker_internal_sv_make(nullptr, 0);
}

bool zoz_linker_internal_sv_equals(string_view a, string_view b) {
  if (a.length != b.length) return false;
  // Two empty views are equal whatever their pointers; memcmp is skipped because either pointer
  // may be null.
  return a.length == 0 || std::memcmp(a.data, b.data, a.length) == 0;
}

bool zoz_linker_internal_sv_equals_cstr(string_view view, const char* text) {
  return zoz_linker_internal_sv_equals(view, zoz_linker_internal_sv_from_cstr(text));
}

bool zoz_linker_internal_sv_iequals(string_view a, string_view b) {
  if (a.length != b.length) return false;
  for (u64 i = 0; i < a.length; ++i) {
    // The cast matters: tolower is undefined for negative values, which bytes from 0x80 up would
    // become where char is signed.
    if (std::tolower(static_cast<unsigned char>(a.data[i])) != std::tolower(static_cast<unsigned char>(b.data[i])))
      return false;
  }
  return true;
}

// A null or empty prefix matches every view, including one whose data is null.
bool zoz_linker_internal_sv_starts_with(string_view view, const char* prefix) {
  u64 n = prefix ? std::strlen(prefix) : 0;
  return view.length >= n && (n == 0 || std::memcmp(view.data, prefix, n) == 0);
}

// The copy belongs to the caller, and null means only that memory ran out: an empty view still
// yields a one-byte string. Zero bytes inside the view are copied too, so a reader of C strings
// would stop at the first of them.
char* zoz_linker_internal_strdup_sv(string_view view) {
  char* copy = static_cast<char*>(heap_alloc(view.length + 1));
  if (!copy) return nullptr;
  if (view.length) std::memcpy(copy, view.data, view.length);
  copy[view.length] = '\0';
  return copy;
}

char* zoz_linker_internal_strdup_cstr(const char* text) {
  return zoz_linker_internal_strdup_sv(zoz_linker_internal_sv_from_cstr(text));
}

// ---- Byte order and rounding ----

u16 zoz_linker_internal_read_u16(const u8* p) { return static_cast<u16>(p[0] | (p[1] << 8)); }
i16 zoz_linker_internal_read_s16(const u8* p) { return static_cast<i16>(zoz_linker_internal_read_u16(p)); }

u32 zoz_linker_internal_read_u32(const u8* p) {
  // Each byte is widened before its shift, since a plain u8 would promote to int and a top byte of
  // 0x80 or more would shift into the sign bit. Reading by bytes also lets p have any alignment.
  return static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) | (static_cast<u32>(p[2]) << 16) |
         (static_cast<u32>(p[3]) << 24);
}

u64 zoz_linker_internal_read_u64(const u8* p) {
  return static_cast<u64>(zoz_linker_internal_read_u32(p)) |
         (static_cast<u64>(zoz_linker_internal_read_u32(p + 4)) << 32);
}

void zoz_linker_internal_write_u16(u8* p, u16 value) {
  p[0] = static_cast<u8>(value);
  p[1] = static_cast<u8>(value >> 8);
}

void zoz_linker_internal_write_u32(u8* p, u32 value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<u8>(value >> (8 * i));
}

void zoz_linker_internal_write_u64(u8* p, u64 value) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<u8>(value >> (8 * i));
}

// The mask works only for powers of two: 0x1234 at alignment 0x200 becomes 0x1433, then 0x1400
// once the low nine bits are cleared. Alignments 0 and 1 return the value as it is; without that
// test, 0 would give a mask of zero and lose the value.
u64 zoz_linker_internal_align_up(u64 value, u64 alignment) {
  if (alignment <= 1) return value;
  return (value + alignment - 1) & ~(alignment - 1);
}

// ---- Vector ----

zoz_result zoz_linker_internal_vector_init(zoz_vector* v, u64 element_size, void* allocator, u64 initial_capacity) {
  if (!v || element_size == 0) return ZOZ_INVALID_ARGUMENT;
  // Old contents are overwritten, not freed, so a vector in use must be destroyed before it is
  // initialised again.
  std::memset(v, 0, sizeof *v);
  v->element_size = element_size;
  v->allocator = allocator;
  if (initial_capacity) {
    if (initial_capacity > (~0ull) / element_size) return ZOZ_NO_MEMORY;
    v->data = heap_calloc(initial_capacity, element_size);
    if (!v->data) return ZOZ_NO_MEMORY;
    v->capacity = initial_capacity;
  }
  return ZOZ_OK;
}

// Makes room without changing the count. Capacity doubles from 8, so a request for 20 slots goes
// 8, 16, 32, and a run of pushes reallocates seldom. Growth may move the storage, which ends the
// life of pointers obtained from the get functions.
zoz_result zoz_linker_internal_vector_reserve(zoz_vector* v, u64 capacity) {
  if (!v || v->element_size == 0) return ZOZ_INVALID_ARGUMENT;
  if (capacity <= v->capacity) return ZOZ_OK;
  u64 next = v->capacity ? v->capacity : 8;
  while (next < capacity) {
    if (next > (~0ull) / 2) {
      // Another doubling would overflow, so the exact request is taken; the byte-size check below
      // still decides whether it can be allocated.
      next = capacity;
      break;
    }
    next *= 2;
  }
  if (next > (~0ull) / v->element_size) return ZOZ_NO_MEMORY;
  void* grown = heap_realloc(v->data, next * v->element_size);
  // The vector's fields change only after the allocation succeeds, so on failure it still
  // describes its old block.
  if (!grown) return ZOZ_NO_MEMORY;
  std::memset(static_cast<u8*>(grown) + v->capacity * v->element_size, 0, (next - v->capacity) * v->element_size);
  v->data = grown;
  v->capacity = next;
  return ZOZ_OK;
}

zoz_result zoz_linker_internal_vector_resize(zoz_vector* v, u64 count) {
  if (!v) return ZOZ_INVALID_ARGUMENT;
  if (count > v->capacity) {
    zoz_result r = zoz_linker_internal_vector_reserve(v, count);
    if (r != ZOZ_OK) return r;
  }
  // New elements are cleared even when they fit the present capacity, because an earlier shrink
  // leaves its old bytes in place.
  if (count > v->count)
    std::memset(static_cast<u8*>(v->data) + v->count * v->element_size, 0, (count - v->count) * v->element_size);
  v->count = count;
  return ZOZ_OK;
}

// A null element appends a zeroed one for the caller to fill in. The element must not lie inside
// this vector, since growth may move the storage before the copy is made.
zoz_result zoz_linker_internal_vector_push(zoz_vector* v, const void* element) {
  if (!v) return ZOZ_INVALID_ARGUMENT;
  zoz_result r = zoz_linker_internal_vector_resize(v, v->count + 1);
  if (r != ZOZ_OK) return r;
  if (element) std::memcpy(static_cast<u8*>(v->data) + (v->count - 1) * v->element_size, element, v->element_size);
  return ZOZ_OK;
}

void* zoz_linker_internal_vector_get(zoz_vector* v, u64 index) {
  if (!v || index >= v->count) return nullptr;
  return static_cast<u8*>(v->data) + index * v->element_size;
}

const void* zoz_linker_internal_vector_cget(const zoz_vector* v, u64 index) {
  if (!v || index >= v->count) return nullptr;
  return static_cast<const u8*>(v->data) + index * v->element_size;
}

zoz_result zoz_linker_internal_vector_append_bytes(zoz_vector* v, const void* bytes, u64 length) {
  if (!v || v->element_size != 1) return ZOZ_INVALID_ARGUMENT;
  // Tested before the null check, so an empty view with no data appends nothing and succeeds.
  if (length == 0) return ZOZ_OK;
  if (!bytes) return ZOZ_INVALID_ARGUMENT;
  u64 old = v->count;
  zoz_result r = zoz_linker_internal_vector_resize(v, old + length);
  if (r != ZOZ_OK) return r;
  std::memcpy(static_cast<u8*>(v->data) + old, bytes, length);
  return ZOZ_OK;
}

zoz_result zoz_linker_internal_vector_append_zeroes(zoz_vector* v, u64 length) {
  if (!v || v->element_size != 1) return ZOZ_INVALID_ARGUMENT;
  if (length == 0) return ZOZ_OK;
  return zoz_linker_internal_vector_resize(v, v->count + length);
}

void zoz_linker_internal_vector_destroy(zoz_vector* v) {
  if (!v) return;
  std::free(v->data);
  // This clears element_size as well, so the vector needs a new init before it can take elements
  // again.
  std::memset(v, 0, sizeof *v);
}

// ---- Hash map ----

u64 zoz_linker_internal_hash_bytes(const void* bytes, u64 length) {
  // The loop mixes in the FNV-1a order, xor first and then multiplication by the 64-bit FNV prime.
  // An empty key hashes to this starting value.
  u64 hash = 0x14650FB0739D0383ull;
  const u8* p = static_cast<const u8*>(bytes);
  for (u64 i = 0; i < length; ++i) {
    hash ^= p[i];
    hash *= 0x100000001B3ull;
  }
  return hash;
}

// The name map and the pointer set below probe linearly, so they grow before
// an insertion would fill seven tenths of their slots: probe runs stay short
// below that load and lengthen quickly above it.
constexpr u64 kMaxLoadTenths = 7;
// The smallest table; a power of two, as the probe masks need.
constexpr u64 kMinTableCapacity = 16;

zoz_result zoz_linker_internal_hashmap_init(zoz_hash_map* map, void* allocator, u64 minimum_capacity) {
  if (!map) return ZOZ_INVALID_ARGUMENT;
  std::memset(map, 0, sizeof *map);
  map->allocator = allocator;
  // Doubling from 16 keeps the capacity a power of two: a minimum of 100 gives 128. The minimum
  // counts slots, not entries, so the load limit is reached well before that many keys are in.
  u64 capacity = kMinTableCapacity;
  while (capacity < minimum_capacity) capacity *= 2;
  map->entries = static_cast<zoz_hash_slot*>(heap_calloc(capacity, sizeof(zoz_hash_slot)));
  if (!map->entries) return ZOZ_NO_MEMORY;
  map->capacity = capacity;
  return ZOZ_OK;
}

// Returns the slot that holds the key or, with found false, the free slot where it would go. ~0
// means that there is no table, or that it is full and lacks the key. Stopping at the first free
// slot is right only while entries are never cleared one by one, since a gap would hide the keys
// that were pushed past it.
u64 zoz_linker_internal_hashmap_slot(const zoz_hash_map* map, string_view key, u64 hash, bool* found) {
  if (found) *found = false;
  if (!map || !map->entries || map->capacity == 0) return ~0ull;
  u64 mask = map->capacity - 1;
  u64 index = hash & mask;
  for (u64 probes = 0; probes < map->capacity; ++probes) {
    const zoz_hash_slot& slot = map->entries[index];
    if (!slot.occupied) return index;
    // Comparing the stored hashes first spares a byte comparison for most keys that merely share a
    // probe run.
    if (slot.hash == hash && zoz_linker_internal_sv_equals(slot.key, key)) {
      if (found) *found = true;
      return index;
    }
    index = (index + 1) & mask;
  }
  return ~0ull;
}

// The capacity must be a power of two and larger than the number of entries, or the masking and
// the search for a free slot fail. Keys in the old table are distinct, so each goes to the first
// free slot by its stored hash, with no key comparison.
zoz_result zoz_linker_internal_hashmap_rehash(zoz_hash_map* map, u64 capacity) {
  if (!map) return ZOZ_INVALID_ARGUMENT;
  if (capacity < 16) capacity = 16;
  auto* table = static_cast<zoz_hash_slot*>(heap_calloc(capacity, sizeof(zoz_hash_slot)));
  if (!table) return ZOZ_NO_MEMORY;
  for (u64 i = 0; i < map->capacity; ++i) {
    const zoz_hash_slot& slot = map->entries[i];
    if (!slot.occupied) continue;
    u64 index = slot.hash & (capacity - 1);
    while (table[index].occupied) index = (index + 1) & (capacity - 1);
    table[index] = slot;
  }
  std::free(map->entries);
  map->entries = table;
  map->capacity = capacity;
  return ZOZ_OK;
}

// Adds the key or replaces the value of an equal one. The slot keeps the view, not a copy, so the
// key's bytes must outlive the map.
zoz_result zoz_linker_internal_hashmap_insert(zoz_hash_map* map, string_view key, u64 value) {
  if (!map || !key.data) return ZOZ_INVALID_ARGUMENT;
  u64 threshold_capacity = map->capacity;
  if (!map->entries) {
    // A zeroed map gets its table on first use. The allocator is passed by value, so it survives
    // the clearing inside init.
    zoz_result r = zoz_linker_internal_hashmap_init(map, map->allocator, kMinTableCapacity);
    if (r != ZOZ_OK) return r;
  }
  // For a 16-slot table the limit is 16 * 7 / 10 = 11, so the eleventh insertion first moves to 32
  // slots. The test comes before the lookup, so replacing a value can also grow the table.
  if (map->count + 1 >= threshold_capacity * kMaxLoadTenths / 10) {
    zoz_result r = zoz_linker_internal_hashmap_rehash(map, map->capacity * 2);
    if (r != ZOZ_OK) return r;
  }
  u64 hash = zoz_linker_internal_hash_bytes(key.data, key.length);
  bool found = false;
  u64 index = zoz_linker_internal_hashmap_slot(map, key, hash, &found);
  if (index == ~0ull) return ZOZ_LINK_ERROR;
  zoz_hash_slot& slot = map->entries[index];
  if (!found) {
    slot.key = key;
    slot.hash = hash;
    slot.occupied = 1;
    ++map->count;
  }
  slot.value = value;
  return ZOZ_OK;
}

// A missing key gives 0, the same as a stored 0, so callers that must tell them apart should store
// nonzero values.
u64 zoz_linker_internal_hashmap_find(const zoz_hash_map* map, string_view key) {
  if (!map || !map->entries || !key.data) return 0;
  bool found = false;
  u64 index = zoz_linker_internal_hashmap_slot(map, key, zoz_linker_internal_hash_bytes(key.data, key.length), &found);
  return found ? map->entries[index].value : 0;
}

void zoz_linker_internal_hashmap_destroy(zoz_hash_map* map) {
  if (!map) return;
  std::free(map->entries);
  std::memset(map, 0, sizeof *map);
}

// ---- Pointer set: open addressing over the address bits ----

static u64 zoz_pointer_hash(const void* pointer) {
  u64 x = reinterpret_cast<u64>(pointer);
  // Aligned addresses have equal low bits, and the table index is taken from the low bits; folding
  // the high half down before and after the multiplication spreads such addresses over the slots.
  x ^= x >> 33;
  x *= 0xFF51AFD7ED558CCDull;
  x ^= x >> 33;
  return x;
}

// Finds the pointer's slot or the free one that ends its run. It has no probe limit, so the set
// must have a table with at least one free slot; the growth test in add ensures that. Null marks a
// free slot, which is why null cannot be a member.
static u64 zoz_pointer_set_probe(const zoz_pointer_set* set, const void* pointer) {
  u64 mask = set->capacity - 1;
  u64 index = zoz_pointer_hash(pointer) & mask;
  while (set->slots[index] && set->slots[index] != pointer) index = (index + 1) & mask;
  return index;
}

// Unlike the name map, a pointer already present keeps its first value: the call succeeds and
// added stays false.
zoz_result zoz_linker_internal_pointer_set_add(zoz_pointer_set* set, const void* pointer, u64 value, bool* added) {
  if (added) *added = false;
  if (!set || !pointer) return ZOZ_INVALID_ARGUMENT;
  // With 16 slots, the twelfth insertion grows the table, as 120 >= 112 while 110 is not. A set
  // with no table has capacity 0 and passes this test too, so its first insertion allocates.
  if ((set->count + 1) * 10 >= set->capacity * kMaxLoadTenths) {
    u64 capacity = set->capacity ? set->capacity * 2 : kMinTableCapacity;
    auto* slots = static_cast<const void**>(heap_calloc(capacity, sizeof(void*)));
    auto* values = static_cast<u64*>(heap_calloc(capacity, sizeof(u64)));
    // Both arrays must exist before the set is touched; if one is missing, the other is freed and
    // the old set stays whole.
    if (!slots || !values) {
      std::free(slots);
      std::free(values);
      return ZOZ_NO_MEMORY;
    }
    zoz_pointer_set grown{slots, values, set->count, capacity};
    for (u64 i = 0; i < set->capacity; ++i) {
      if (!set->slots[i]) continue;
      u64 index = zoz_pointer_set_probe(&grown, set->slots[i]);
      slots[index] = set->slots[i];
      values[index] = set->values[i];
    }
    std::free(set->slots);
    std::free(set->values);
    *set = grown;
  }
  u64 index = zoz_pointer_set_probe(set, pointer);
  if (set->slots[index]) return ZOZ_OK;
  set->slots[index] = pointer;
  set->values[index] = value;
  ++set->count;
  if (added) *added = true;
  return ZOZ_OK;
}

bool zoz_linker_internal_pointer_set_contains(const zoz_pointer_set* set, const void* pointer) {
  if (!set || !pointer || set->capacity == 0) return false;
  return set->slots[zoz_pointer_set_probe(set, pointer)] == pointer;
}

// The caller chooses what stands for absence, so any stored value, 0 included, can be told from a
// missing pointer.
u64 zoz_linker_internal_pointer_set_value(const zoz_pointer_set* set, const void* pointer, u64 missing) {
  if (!set || !pointer || set->capacity == 0) return missing;
  u64 index = zoz_pointer_set_probe(set, pointer);
  return set->slots[index] == pointer ? set->values[index] : missing;
}

void zoz_linker_internal_pointer_set_destroy(zoz_pointer_set* set) {
  if (!set) return;
  std::free(set->slots);
  std::free(set->values);
  std::memset(set, 0, sizeof *set);
}

// ---- Files ----

zoz_result zoz_linker_internal_read_file_binary(const char* path, u8** data, u64* size) {
  if (!path || !data || !size) return ZOZ_INVALID_ARGUMENT;
  *data = nullptr;
  *size = 0;
  int error = 0;
  FILE* file = platform_open_regular_file(path, &error);
  if (!file) return ZOZ_FILE_IO;
  if (std::fseek(file, 0, SEEK_END) != 0) {
    std::fclose(file);
    return ZOZ_FILE_IO;
  }
  long end = std::ftell(file);
  // Files of 2 GiB or more are refused, a limit that also holds where long has only 32 bits.
  if (end < 0 || end > 0x7FFFFFFFL || std::fseek(file, 0, SEEK_SET) != 0) {
    std::fclose(file);
    return ZOZ_FILE_IO;
  }
  u64 length = static_cast<u64>(end);
  // An empty file still gets a one-byte block, so non-null data with size 0 means a successful
  // read.
  u8* buffer = static_cast<u8*>(heap_alloc(length ? length : 1));
  if (!buffer) {
    std::fclose(file);
    return ZOZ_NO_MEMORY;
  }
  if (length && std::fread(buffer, 1, length, file) != length) {
    std::free(buffer);
    std::fclose(file);
    return ZOZ_FILE_IO;
  }
  std::fclose(file);
  *data = buffer;
  *size = length;
  return ZOZ_OK;
}

// The reason is set only with ZOZ_FILE_IO; for success, bad arguments or lack of memory it is left
// as it was, so callers should initialise it.
zoz_result zoz_linker_internal_write_file_binary(const char* path, const void* data, u64 size, bool executable,
                                                 const char** reason) {
  if (!path || (size && !data)) return ZOZ_INVALID_ARGUMENT;
  comp_status status{};
  string_view where{path, std::strlen(path)};
  status = executable ? file_system_write_executable(&status, &where, data, size)
                      : file_system_write_all(&status, &where, data, size);
  if (comp_status_is_ok(&status)) return ZOZ_OK;
  if (status.code == STATUS_NO_MEMORY) return ZOZ_NO_MEMORY;
  if (reason) *reason = status.detail ? platform_error_text(static_cast<int>(status.detail)) : "write failed";
  return ZOZ_FILE_IO;
}

// ---- Section roles ----

const char* zoz_linker_internal_role_name(u32 role) {
  switch (role) {
    case ZOZ_ROLE_TEXT: return ".text";
    case ZOZ_ROLE_RDATA: return ".rdata";
    case ZOZ_ROLE_DATA: return ".data";
    case ZOZ_ROLE_BSS: return ".bss";
    case ZOZ_ROLE_EDATA: return ".edata";
    case ZOZ_ROLE_IDATA: return ".idata";
    case ZOZ_ROLE_RELOC: return ".reloc";
    default: return ".custom";
  }
}

u32 zoz_linker_internal_section_characteristics_for_role(u32 role) {
  switch (role) {
    case ZOZ_ROLE_TEXT: return 0x60000020;
    case ZOZ_ROLE_DATA:
    // Import tables share the writable flags of data because the loader stores the resolved
    // addresses in them.
    case ZOZ_ROLE_IDATA: return 0xC0000040;
    case ZOZ_ROLE_BSS: return 0xC0000080;
    case ZOZ_ROLE_RELOC: return 0x42000040;
    default: return 0x40000040;
  }
}

// A missing alignment field means the COFF default of 16 bytes, so that
// contributions of objects that carry no alignment bits still start on
// boundaries that aligned SSE loads and 8-byte data can rely on.
u64 zoz_linker_internal_characteristics_alignment(u32 characteristics) {
  u32 field = (characteristics >> 20) & 0xF;
  if (field == 0) return 16;
  if (field == 15) return 16;
  // The field holds the base-two logarithm plus one: 5 gives 1 << 4, or 16 bytes, and 14 gives
  // 8192. The value 15 names no alignment and takes the default above.
  return 1ull << (field - 1);
}

namespace {

// Being per thread, a capture takes only the lines reported on the thread that set it.
thread_local std::vector<std::string>* report_capture = nullptr;

}  // namespace

// Returns the previous list so that nested captures can restore it; null sends lines back to
// standard error. The list is borrowed and must outlive its use here.
std::vector<std::string>* zoz_linker_capture_reports(std::vector<std::string>* capture) {
  std::vector<std::string>* previous = report_capture;
  report_capture = capture;
  return previous;
}

void zoz_linker_report(const char* format, ...) {
  // Names met in objects may hold any byte; the line shows the ones that do
  // not print as \xNN (diagnostic_write_text).
  char line[1024];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  if (n < 0) n = 0;
  std::string longer;
  // vsnprintf returns the full length without the terminator, so a text of exactly 1024 bytes is
  // already cut short. The second pass needs one byte more than n, and a fresh va_start because
  // the first pass used up the arguments.
  if (static_cast<size_t>(n) >= sizeof line) {
    longer.resize(static_cast<size_t>(n) + 1);
    va_start(args, format);
    std::vsnprintf(longer.data(), longer.size(), format, args);
    va_end(args);
  }
  const char* text = longer.empty() ? line : longer.data();
  if (report_capture) {
    try {
      // A captured line holds the bare text, without the "linker: " prefix, the newline or the
      // escaping of unprintable bytes, so whoever shows it must add these.
      report_capture->emplace_back(text, static_cast<size_t>(n));
    } catch (const std::bad_alloc&) {
      // Without memory the line is lost; the failure it tells of still ends the link.
    }
    return;
  }
  std::fputs("linker: ", stderr);
  diagnostic_write_text(stderr, string_view{text, static_cast<u64>(n)});
  std::fputc('\n', stderr);
}

}  // namespace korvex
