// Loops as a forest, found in one step per block: shared by instruction
// selection (the loops holding each block) and mem2reg (where a value
// lives, a loop at a time).
#pragma once

#include <vector>

#include "support/types.h"

namespace korvex {

inline constexpr u32 kLoopNone = UINT32_MAX;

// The result of loop_forest_find, with its working lists, kept by the
// caller from function to function.
struct loop_forest {
  std::vector<u32> loop_of;  // by block: the head of its innermost loop; kLoopNone for none
  std::vector<u32> parent;   // by head: the head of the loop around its loop; kLoopNone for none
  std::vector<u32> up;       // by head, while finding: towards the outermost loop found around it
  std::vector<u64> work;
};

// A loop is a head and every block that reaches one of the blocks jumping
// back to it (its latches) without passing the head. `loops` gives the
// heads, each once and a head inside another's loop before that one:
// count(), head(k) and for_each_latch(k, visit); and the graph:
// for_each_predecessor(b, visit), dominates(a, b) and reached(b) (the entry
// reaches b). Each loop's walk steps over a loop inside it found before at
// once, from that loop's head to the blocks that jump to it from outside.
// That holds when every head dominates its latches and no block in a loop
// found before lies in another unless the entry reaches it: false when the
// graph is not of that kind, and `forest` is then of no use.
template <typename Loops>
bool loop_forest_find(loop_forest* forest, u64 blocks, const Loops& loops) {
  std::vector<u32>& loop_of = forest->loop_of;
  std::vector<u32>& up = forest->up;
  std::vector<u32>& parent = forest->parent;
  loop_of.assign(blocks, kLoopNone);
  up.resize(blocks);  // these two are read only for heads, which set them first
  parent.resize(blocks);
  auto outermost = [&](u32 h) {
    while (up[h] != h) h = up[h] = up[up[h]];
    return h;
  };
  std::vector<u64>& work = forest->work;
  bool usable = true;
  for (u64 k = 0, count = loops.count(); k < count; ++k) {
    const u32 head = static_cast<u32>(loops.head(k));
    if (loop_of[head] != kLoopNone) return false;  // inside a loop found before: loops overlap
    loop_of[head] = up[head] = head;
    parent[head] = kLoopNone;
    work.clear();
    loops.for_each_latch(k, [&](u64 latch) {
      usable = usable && loops.dominates(head, latch);
      work.push_back(latch);
    });
    if (!usable) return false;
    while (!work.empty()) {
      const u64 b = work.back();
      work.pop_back();
      if (loop_of[b] == kLoopNone) {
        loop_of[b] = head;
        loops.for_each_predecessor(b, [&](u64 p) { work.push_back(p); });
        continue;
      }
      const u32 inner = outermost(loop_of[b]);
      if (inner == head) continue;
      // A loop whose head dominates its latches holds only blocks its head
      // reaches; not so for one reached from outside the function's reach.
      if (!loops.reached(b)) return false;
      up[inner] = parent[inner] = head;
      loops.for_each_predecessor(inner, [&](u64 p) { work.push_back(p); });
    }
  }
  return true;
}

}  // namespace korvex
