/*
 * Serves a fixed table of object paths by position: a caller loops from 0 up to the count and
 * fetches one path per step. The count is computed from the table and the range check uses that
 * count, so a row can be added or removed without another edit here.
 */
#include "frontend/pb_containers.h"

namespace korvex {

namespace {

constexpr const char* kContainerObjects[] = {
    "source/runtime/c_hlib/c_hlib_common.o",   "source/runtime/c_hlib/c_hlib_arr.o",
    "source/runtime/c_hlib/c_hlib_stk.o",      "source/runtime/c_hlib/c_hlib_que.o",
    "source/runtime/c_hlib/c_hlib_lst.o",      "source/runtime/c_hlib/c_hlib_str.o",
    "source/runtime/c_hlib/c_hlib_2d.o",       "source/runtime/c_hlib/c_hlib_hsh.o",
    "source/runtime/c_hlib/c_hlib_tre.o",      "source/runtime/c_hlib/c_hlib_dtre.o",
    "source/runtime/c_hlib/c_hlib_tri.o",      "source/runtime/c_hlib/c_hlib_heap.o",
    "source/runtime/c_hlib/c_hlib_deque.o",    "source/runtime/c_hlib/c_hlib_set.o",
    "source/runtime/c_hlib/c_hlib_graph.o",    "source/runtime/c_hlib/c_hlib_multiset.o",
    "source/runtime/c_hlib/c_hlib_unionfind.o", "source/runtime/c_hlib/c_hlib_lru.o",
    "source/runtime/c_hlib/c_hlib_ring.o",     "source/runtime/c_hlib/c_hlib_skiplist.o",
    "source/runtime/c_hlib/c_hlib_bptree.o",   "source/runtime/c_hlib/c_hlib_quadtree.o",
    "source/runtime/c_hlib/c_hlib_bloom.o",    "source/runtime/c_hlib/c_hlib_safe.o",
};

}  // namespace

i32 pb_container_object_count() { return static_cast<i32>(sizeof kContainerObjects / sizeof kContainerObjects[0]); }

// With the 24 rows above, index 23 gives the last path and 24 gives null. The pointers refer to
// string literals, so they stay valid for the whole run.
const char* pb_container_object_path(i32 index) {
  if (index < 0 || index >= pb_container_object_count()) return nullptr;
  return kContainerObjects[index];
}

}  // namespace korvex
