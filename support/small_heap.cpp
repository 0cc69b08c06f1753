#include "support/small_heap.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "support/status.h"

namespace korvex {

namespace {

// Classes: 16-byte steps up to 128 bytes. A class keeps the blocks freed to
// it for itself; larger blocks go to the C library, which merges what is
// freed and hands it out again at any size (a function's released IR then
// serves its machine code).
constexpr u64 kClassStep = 16;
constexpr u64 kLargest = 128;
constexpr u64 kClassCount = kLargest / kClassStep;
constexpr u64 kSlabBytes = 64 * 1024;

struct free_node {
  free_node* next;
};

struct size_classes {
  free_node* free_lists[kClassCount];
  char* slab_cursor;  // unused tail of the newest slab
  char* slab_end;
};

thread_local size_classes heap_state{};

// Class index of a request, or kClassCount when it is above the largest.
inline u64 class_of(u64 size) {
  if (size <= kLargest) return size <= kClassStep ? 0 : (size - 1) / kClassStep;
  if (size > kLargest) return kClassCount;
  u64 k = 63 - static_cast<u64>(__builtin_clzll(size - 1));  // 2^k < size <= 2^(k+1)
  u64 step = u64{1} << (k - 2);
  u64 j = (size - (u64{1} << k) + step - 1) / step;  // 1..4
  return 8 + (k - 7) * 4 + (j - 1);
}

inline u64 class_bytes(u64 index) {
  if (index < kClassCount) return (index + 1) * kClassStep;
  u64 k = 7 + (index - 8) / 4;
  u64 j = (index - 8) % 4 + 1;
  return (u64{1} << k) + j * (u64{1} << (k - 2));
}

void* carve(u64 bytes) {
  size_classes& h = heap_state;
  if (static_cast<u64>(h.slab_end - h.slab_cursor) < bytes) {
    // The tail of the old slab goes onto the free lists of the classes that fit.
    while (h.slab_cursor && static_cast<u64>(h.slab_end - h.slab_cursor) >= class_bytes(0)) {
      u64 room = static_cast<u64>(h.slab_end - h.slab_cursor);
      u64 index = 0;
      while (index + 1 < kClassCount && class_bytes(index + 1) <= room) ++index;
      auto* node = reinterpret_cast<free_node*>(h.slab_cursor);
      node->next = h.free_lists[index];
      h.free_lists[index] = node;
      h.slab_cursor += class_bytes(index);
    }
    auto* slab = static_cast<char*>(std::malloc(kSlabBytes));
    if (!slab) return nullptr;
    h.slab_cursor = slab;
    h.slab_end = slab + kSlabBytes;
  }
  void* block = h.slab_cursor;
  h.slab_cursor += bytes;
  return block;
}

// Blocks of at least kRegionMin bytes (the instruction lists and tables of
// one large function) get mappings of their own in whole huge pages: a
// function of a hundred thousand statements touches hundreds of megabytes,
// and faulting them in 4 KiB at a time cost more than compiling it. A freed
// region is kept for the next large block, so the next function (or the
// next table of this one) finds its pages already there.
constexpr u64 kRegionMin = u64{1} << 20;
constexpr u64 kRegionGrain = u64{2} << 20;  // the huge page size
// Freed regions kept for reuse: at most this many, of at most this many
// bytes together; beyond that they go back to the system.
constexpr u64 kCachedRegions = 32;
constexpr u64 kCachedBytes = u64{256} << 20;

struct region {
  char* base;
  u64 bytes;  // a multiple of kRegionGrain; base is aligned to it
};

struct region_cache {
  region slots[kCachedRegions];
  u64 count;
  u64 bytes;
};

thread_local region_cache regions{};

inline u64 region_bytes(u64 size) { return (size + kRegionGrain - 1) & ~(kRegionGrain - 1); }

void region_release(char* base, u64 bytes) {
  region_cache& c = regions;
  if (c.count < kCachedRegions && c.bytes + bytes <= kCachedBytes) {
    c.slots[c.count++] = region{base, bytes};
    c.bytes += bytes;
    return;
  }
  munmap(base, bytes);
}

// The smallest kept region that holds `bytes`, its tail kept for later.
char* region_reuse(u64 bytes) {
  region_cache& c = regions;
  u64 best = c.count;
  for (u64 i = 0; i < c.count; ++i)
    if (c.slots[i].bytes >= bytes && (best == c.count || c.slots[i].bytes < c.slots[best].bytes)) best = i;
  if (best == c.count) return nullptr;
  region found = c.slots[best];
  c.slots[best] = c.slots[--c.count];
  c.bytes -= found.bytes;
  if (found.bytes > bytes) region_release(found.base + bytes, found.bytes - bytes);
  return found.base;
}

// A fresh mapping aligned to the huge page size, so that the kernel can
// back it with huge pages.
char* region_map_fresh(u64 bytes) {
  u64 mapped = bytes + kRegionGrain;
  void* raw = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  char* start = static_cast<char*>(raw);
  char* base = reinterpret_cast<char*>((reinterpret_cast<u64>(start) + kRegionGrain - 1) & ~(kRegionGrain - 1));
  if (base > start) munmap(start, static_cast<u64>(base - start));
  if (start + mapped > base + bytes) munmap(base + bytes, static_cast<u64>(start + mapped - (base + bytes)));
  madvise(base, bytes, MADV_HUGEPAGE);
  return base;
}

// Takes the largest kept region out of the cache (null when none is kept).
region region_take_largest() {
  region_cache& c = regions;
  if (c.count == 0) return region{nullptr, 0};
  u64 best = 0;
  for (u64 i = 1; i < c.count; ++i)
    if (c.slots[i].bytes > c.slots[best].bytes) best = i;
  region found = c.slots[best];
  c.slots[best] = c.slots[--c.count];
  c.bytes -= found.bytes;
  return found;
}

// A fresh region whose start holds the pages of `old` (moved there by the
// kernel, which moves page tables; no byte is copied); `old` is gone after.
// Null, with `old` untouched, when no memory is left.
char* region_map_over(region old, u64 bytes) {
  char* grown = region_map_fresh(bytes);
  if (!grown) return nullptr;
  void* moved = mremap(old.base, old.bytes, old.bytes, MREMAP_MAYMOVE | MREMAP_FIXED, grown);
  if (moved == MAP_FAILED) {
    std::memcpy(grown, old.base, old.bytes);
    munmap(old.base, old.bytes);
  }
  return grown;
}

// A kept region that fits, or else a fresh one that takes over the pages of
// the largest kept region, so the pages already touched serve first.
char* region_map(u64 bytes) {
  if (char* reused = region_reuse(bytes)) return reused;
  region largest = region_take_largest();
  if (!largest.base) return region_map_fresh(bytes);
  char* made = region_map_over(largest, bytes);
  if (!made) region_release(largest.base, largest.bytes);
  return made;
}

// Grows into a kept region by copying (its pages are already there, and the
// old ones are kept in turn), or else by moving the old pages to the start
// of a fresh region (the kernel moves page tables; no byte is copied).
// Shrinks by keeping the tail.
char* region_resize(char* base, u64 old_bytes, u64 new_bytes) {
  if (new_bytes <= old_bytes) {
    if (new_bytes < old_bytes) region_release(base + new_bytes, old_bytes - new_bytes);
    return base;
  }
  if (char* reused = region_reuse(new_bytes)) {
    std::memcpy(reused, base, old_bytes);
    region_release(base, old_bytes);
    return reused;
  }
  return region_map_over(region{base, old_bytes}, new_bytes);
}

// A block handed out, or null after noting that memory ran out.
void* noted(void* block) {
  if (!block) memory_note_exhausted();
  return block;
}

// Where a block of `size` bytes above the classes comes from.
enum class large_kind { classes, library, region };
inline large_kind kind_of(u64 size) {
  if (class_of(size) != kClassCount) return large_kind::classes;
  return size < kRegionMin ? large_kind::library : large_kind::region;
}

}  // namespace

void* small_heap_alloc(u64 size) {
  u64 index = class_of(size);
  if (index == kClassCount) return noted(size < kRegionMin ? std::malloc(size) : region_map(region_bytes(size)));
  size_classes& h = heap_state;
  if (free_node* node = h.free_lists[index]) {
    h.free_lists[index] = node->next;
    return node;
  }
  return noted(carve(class_bytes(index)));
}

void* small_heap_realloc(void* block, u64 old_size, u64 new_size) {
  if (!block) return small_heap_alloc(new_size);
  u64 old_index = class_of(old_size);
  u64 new_index = class_of(new_size);
  large_kind old_kind = kind_of(old_size);
  large_kind new_kind = kind_of(new_size);
  if (old_kind == large_kind::library && new_kind == large_kind::library) return noted(std::realloc(block, new_size));
  if (old_kind == large_kind::region && new_kind == large_kind::region)
    return noted(region_resize(static_cast<char*>(block), region_bytes(old_size), region_bytes(new_size)));
  if (old_index == new_index && old_kind == large_kind::classes) return block;
  void* grown = small_heap_alloc(new_size);
  if (!grown) return nullptr;
  std::memcpy(grown, block, old_size < new_size ? old_size : new_size);
  small_heap_free(block, old_size);
  return grown;
}

void small_heap_free(void* block, u64 size) {
  if (!block) return;
  u64 index = class_of(size);
  if (index == kClassCount) {
    if (size < kRegionMin)
      std::free(block);
    else
      region_release(static_cast<char*>(block), region_bytes(size));
    return;
  }
  size_classes& h = heap_state;
  auto* node = static_cast<free_node*>(block);
  node->next = h.free_lists[index];
  h.free_lists[index] = node;
}

}  // namespace korvex

// The program's own `new` and `delete` take their blocks from the size
// classes too: the standard containers of every pass make and free millions
// of small blocks per file, and a class's free list serves them in a few
// instructions where the C library's allocator takes a hundred. A header
// before each block keeps its size for a `delete` that does not pass one.
// Sanitizer builds keep the library's operators, which they instrument.
#if defined(__SANITIZE_ADDRESS__)
#define KORVEX_LIBRARY_NEW 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVEX_LIBRARY_NEW 1
#endif
#endif

#if !defined(KORVEX_LIBRARY_NEW)
namespace {

// Sixteen bytes keep the alignment operator new promises.
constexpr korvex::u64 kNewHeader = 16;

void* heap_new(std::size_t size) noexcept {
  korvex::u64 total = size + kNewHeader;
  void* block = korvex::small_heap_alloc(total);
  if (!block) return nullptr;
  *static_cast<korvex::u64*>(block) = total;
  return static_cast<char*>(block) + kNewHeader;
}

void heap_delete(void* pointer) noexcept {
  if (!pointer) return;
  char* block = static_cast<char*>(pointer) - kNewHeader;
  korvex::small_heap_free(block, *reinterpret_cast<korvex::u64*>(block));
}

void* heap_new_or_throw(std::size_t size) {
  void* pointer = heap_new(size);
  if (!pointer) throw std::bad_alloc();
  return pointer;
}

}  // namespace

void* operator new(std::size_t size) { return heap_new_or_throw(size); }
void* operator new[](std::size_t size) { return heap_new_or_throw(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return heap_new(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return heap_new(size); }
void operator delete(void* pointer) noexcept { heap_delete(pointer); }
void operator delete[](void* pointer) noexcept { heap_delete(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { heap_delete(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { heap_delete(pointer); }
void operator delete(void* pointer, const std::nothrow_t&) noexcept { heap_delete(pointer); }
void operator delete[](void* pointer, const std::nothrow_t&) noexcept { heap_delete(pointer); }
#endif
