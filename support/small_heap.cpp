#include "support/small_heap.h"

#include <cstdlib>
#include <cstring>
#include <new>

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

}  // namespace

void* small_heap_alloc(u64 size) {
  u64 index = class_of(size);
  if (index == kClassCount) return std::malloc(size);
  size_classes& h = heap_state;
  if (free_node* node = h.free_lists[index]) {
    h.free_lists[index] = node->next;
    return node;
  }
  return carve(class_bytes(index));
}

void* small_heap_realloc(void* block, u64 old_size, u64 new_size) {
  if (!block) return small_heap_alloc(new_size);
  u64 old_index = class_of(old_size);
  u64 new_index = class_of(new_size);
  if (old_index == kClassCount && new_index == kClassCount) return std::realloc(block, new_size);
  if (old_index == new_index) return block;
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
    std::free(block);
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
