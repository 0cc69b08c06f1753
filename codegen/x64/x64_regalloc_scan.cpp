// Register allocation for functions of ordinary size. Every virtual register
// gets live ranges with holes, built from block liveness; copies whose two
// values never live at the same time are merged away; then a linear scan
// over the ranges gives each value one register for its whole life or
// spills it, spilling the values used least often (uses inside loops count
// many times over) when registers run out.
//
// Positions: instruction p reads its operands at 2p and writes its result at
// 2p + 1, so a value whose last read is at p and one written at p may share
// a register (`mov d, s` with s dying becomes a copy onto itself).
#include <algorithm>
#include <bit>
#include <cstdlib>
#include <numeric>
#include <vector>

#include "codegen/x64/x64_regalloc_internal.h"

namespace korvex {

namespace {

struct live_range {
  u32 start;
  u32 end;  // inclusive
};

using range_list = std::vector<live_range>;  // sorted, disjoint

struct value_ranges {
  range_list ranges;
  double weight = 0;  // uses and definitions, each counted by its block's frequency
  u32 reg = 0;
  u32 hint = 0;  // an allocatable register a copy moves the value from or to
  bool spilled = false;
  bool crosses_call = false;
  u32 start() const { return ranges.front().start; }
  u32 end() const { return ranges.back().end; }
};

// Empties a value's record for the next function or a merge, keeping the
// room of its range list.
void reset_value(value_ranges& value) {
  range_list keep = std::move(value.ranges);
  keep.clear();
  value = value_ranges{std::move(keep)};
}

// A use inside a loop counts this many times more than one outside it, per
// loop level, so spilling picks values of the outer code first; levels past
// the cap count no more (deeper nests are rare, and the weights stay far
// from overflowing a double).
constexpr double kLoopUseWeight = 10.0;
constexpr i32 kLoopDepthCap = 6;

// Preference orders: a value that lives across a call needs a register the
// call keeps; otherwise the four that need no saving come first.
constexpr u32 kFreeFirst[kAllocatableCount] = {X64_REG_R8,  X64_REG_R9,  X64_REG_RCX, X64_REG_RDX,
                                               X64_REG_RBX, X64_REG_RSI, X64_REG_RDI, X64_REG_R12,
                                               X64_REG_R13, X64_REG_R14, X64_REG_R15};
constexpr u32 kKeptByCalls[7] = {X64_REG_RBX, X64_REG_RSI, X64_REG_RDI, X64_REG_R12, X64_REG_R13, X64_REG_R14, X64_REG_R15};
// The same orders for float values.
constexpr const u32* kXmmFreeFirst = kXmmAllocatable;
constexpr u32 kXmmKeptByCalls[10] = {X64_REG_XMM6,  X64_REG_XMM7,  X64_REG_XMM8,  X64_REG_XMM9,  X64_REG_XMM10,
                                     X64_REG_XMM11, X64_REG_XMM12, X64_REG_XMM13, X64_REG_XMM14, X64_REG_XMM15};

bool ranges_cover(const range_list& list, u32 position) {
  auto it = std::upper_bound(list.begin(), list.end(), position,
                             [](u32 p, const live_range& r) { return p < r.start; });
  return it != list.begin() && (it - 1)->end >= position;
}

// The first position that both lists cover, or UINT32_MAX.
u32 first_intersection(const range_list& a, const range_list& b) {
  if (a.empty() || b.empty() || a.back().end < b.front().start || b.back().end < a.front().start) return UINT32_MAX;
  u64 i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    u32 start = std::max(a[i].start, b[j].start);
    if (start <= std::min(a[i].end, b[j].end)) return start;
    if (a[i].end < b[j].end)
      ++i;
    else
      ++j;
  }
  return UINT32_MAX;
}

// Appends r to a list sorted by start, joining it to the last range when
// they overlap or touch.
void append_joined(range_list& out, const live_range& r) {
  if (!out.empty() && r.start <= out.back().end + 1)
    out.back().end = std::max(out.back().end, r.end);
  else
    out.push_back(r);
}

// The union of a and b into `out` (emptied first).
void merge_ranges(const range_list& a, const range_list& b, range_list& out) {
  out.clear();
  u64 i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    // Equal starts take a's range first, as a stable merge does.
    if (j == b.size() || (i < a.size() && !(b[j].start < a[i].start)))
      append_joined(out, a[i++]);
    else
      append_joined(out, b[j++]);
  }
}

// What std::stable_sort gives, for a list that arrives nearly in order
// (values are numbered about in the order of their first positions; most
// copies lie outside loops, so few outrank the ones before them): an
// insertion sort, which hands over to std::stable_sort once it has moved
// more than a few entries per element. It only moves an entry past greater
// ones, so equal entries keep their order and the hand-over ends the same.
template <typename T, typename Less>
void stable_sort_nearly_sorted(std::vector<T>& list, Less less) {
  u64 budget = 4 * list.size() + 16;
  for (u64 i = 1; i < list.size(); ++i) {
    T x = list[i];
    u64 j = i;
    for (; j > 0 && less(x, list[j - 1]) && budget > 0; --j, --budget) list[j] = list[j - 1];
    list[j] = x;
    if (budget == 0) {
      std::stable_sort(list.begin(), list.end(), less);
      return;
    }
  }
}

}  // namespace

// The allocator's state for one function. It lives in the workspace and
// serves function after function: every list keeps its storage, `values`
// included (it only grows, and `vregs` of its entries are in use).
struct regalloc_range_allocator {
  struct copy {
    machine_instruction* instr;
    u32 dst, src;
    double frequency;
  };
  machine_function* function;
  const u8* float_class;  // by vreg
  regalloc_liveness* live_facts;
  regalloc_fixed_ranges* fixed_positions;
  u32 vregs = 0;  // entries of `values` and `parent` in use
  std::vector<u32> first;  // first position of each block
  std::vector<u32> count;  // instructions of each block
  std::vector<double> frequency;
  std::vector<i32> depth_change;
  std::vector<value_ranges> values;  // by vreg
  std::vector<u32> parent;           // merged copies: union-find over vregs
  std::vector<u8> live_now;
  std::vector<copy> copies;
  std::vector<u32> order, active, inactive, slot_of;
  range_list merged;  // working list of coalescing
  range_list fixed[X64_REG_LAST + 1];
  u64 fixed_used = 0;  // bit r: fixed[r] may be non-empty

  u32 find(u32 v) {
    while (parent[v] != v) v = parent[v] = parent[parent[v]];
    return v;
  }

  void measure_blocks() {
    u32 blocks = static_cast<u32>(function->blocks.count);
    first.assign(blocks, 0);
    count.assign(blocks, 0);
    u32 position = 0;
    for (u32 b = 0; b < blocks; ++b) {
      machine_block* block = machine_function_block(function, b);
      first[b] = position;
      count[b] = block ? static_cast<u32>(block->instructions.count) : 0;
      position += count[b];
    }
    // Loop depth from the jumps back to a block at or before the jump: the
    // blocks between a loop's head and its latch run once per iteration.
    depth_change.assign(blocks + 1, 0);
    for (u32 b = 0; b < blocks; ++b)
      for (u32 s : live_facts->successors(b))
        if (s <= b) {
          ++depth_change[s];
          --depth_change[b + 1];
        }
    frequency.assign(blocks, 1.0);
    i32 depth = 0;
    for (u32 b = 0; b < blocks; ++b) {
      depth += depth_change[b];
      for (i32 d = 0; d < std::min(depth, kLoopDepthCap); ++d) frequency[b] *= kLoopUseWeight;
    }
  }

  // Ranges from the live-out sets and a backward walk over each block.
  // Without `cross_block` no value lives into a block (every read follows a
  // write in its own block), so the live-out sets are empty and not read.
  void build_ranges(bool cross_block) {
    regalloc_liveness& live = *live_facts;
    vregs = live.vregs;
    if (values.size() < vregs) values.resize(vregs);
    for (u32 v = 0; v < vregs; ++v) reset_value(values[v]);
    live_now.assign(vregs, 0);
    // Ranges are added from the last position down, each below or joining
    // the one added before, and reversed at the end.
    auto add = [&](u32 v, u32 start, u32 end) {
      range_list& list = values[v].ranges;
      if (!list.empty() && end + 1 >= list.back().start) {
        list.back().start = std::min(list.back().start, start);
        list.back().end = std::max(list.back().end, end);
      } else {
        list.push_back({start, end});
      }
    };
    // live_now is all clear as each block's walk begins: the walk ends with
    // the block's live-in set in it, which is cleared (none without
    // `cross_block`).
    for (u32 b = static_cast<u32>(first.size()); b-- > 0;) {
      machine_block* block = machine_function_block(function, b);
      if (!block || count[b] == 0) continue;
      u32 block_start = 2 * first[b], block_end = 2 * (first[b] + count[b] - 1) + 1;
      if (cross_block) {
        const u64* out = live.row(live.live_out, b);
        for (u32 w = 0; w < live.words; ++w) {
          u64 bits = out[w];
          while (bits) {
            u32 v = w * 64 + static_cast<u32>(__builtin_ctzll(bits));
            bits &= bits - 1;
            if (v == 0 || v >= vregs) continue;
            live_now[v] = 1;
            add(v, block_start, block_end);
          }
        }
      }
      for (u32 i = count[b]; i-- > 0;) {
        u32 p = first[b] + i;
        // The instruction's write ends (going backwards: begins) a range
        // before its reads open them. Only operand 0 is written, so the
        // write, when there is one, is the first access listed.
        const u32* begin = live.accesses.data() + live.access_start[p];
        const u32* end = live.accesses.data() + live.access_start[p + 1];
        for (const u32* a = begin; a != end; ++a) {
          u32 v = *a >> 2;
          if (*a & regalloc_liveness::kAccessDef) {
            values[v].weight += frequency[b];
            if (live_now[v]) {
              values[v].ranges.back().start = 2 * p + 1;
            } else {
              add(v, 2 * p + 1, 2 * p + 1);  // written and never read
            }
            live_now[v] = 0;
          }
          if (*a & regalloc_liveness::kAccessUse) {
            values[v].weight += frequency[b];
            add(v, block_start, 2 * p);
            live_now[v] = 1;
          }
        }
      }
      if (cross_block) {
        const u64* in = live.row(live.live_in, b);
        for (u32 w = 0; w < live.words; ++w)
          for (u64 bits = in[w]; bits; bits &= bits - 1) live_now[w * 64 + static_cast<u32>(__builtin_ctzll(bits))] = 0;
      }
    }
    for (u32 v = 0; v < vregs; ++v) std::reverse(values[v].ranges.begin(), values[v].ranges.end());
  }

  // The fixed ranges that regalloc_scan_function gathered, at doubled
  // positions.
  // Only the registers that have ranges are visited: those of this function
  // (fixed_positions->used, all allocatable) and of the one before.
  void convert_fixed_ranges() {
    for (u64 mask = fixed_used; mask; mask &= mask - 1) fixed[std::countr_zero(mask)].clear();
    fixed_used = fixed_positions->used & kAllocatableMask;
    for (u64 mask = fixed_used; mask; mask &= mask - 1) {
      const u32 reg = static_cast<u32>(std::countr_zero(mask));
      for (const auto& [start, end] : fixed_positions->ranges[reg]) append_joined(fixed[reg], {2 * start, 2 * end});
    }
  }

  // Merges the two sides of every copy whose values never live at once,
  // copies in the most frequent blocks first. The copy becomes a nop.
  void coalesce_copies() {
    copies.clear();
    for (const auto& [instr, b] : live_facts->moves) {
      const machine_operand* dst = machine_instruction_operand(instr, 0);
      const machine_operand* src = machine_instruction_operand(instr, 1);
      if (dst->kind != MACHINE_OPERAND_VREG || src->kind != MACHINE_OPERAND_VREG) continue;
      u32 d = static_cast<u32>(dst->value), s = static_cast<u32>(src->value);
      if (d == 0 || s == 0 || d >= vregs || s >= vregs) continue;
      if (float_class[d] != float_class[s]) continue;  // a move between register classes stays
      copies.push_back({instr, d, s, frequency[b]});
    }
    stable_sort_nearly_sorted(copies, [](const copy& a, const copy& b) { return a.frequency > b.frequency; });
    for (const copy& c : copies) {
      u32 d = find(c.dst), s = find(c.src);
      if (d != s) {
        if (values[d].ranges.empty() || values[s].ranges.empty()) continue;
        if (first_intersection(values[d].ranges, values[s].ranges) != UINT32_MAX) continue;
        merge_ranges(values[s].ranges, values[d].ranges, merged);
        std::swap(values[s].ranges, merged);
        values[s].weight += values[d].weight;
        reset_value(values[d]);
        parent[d] = s;
      }
      c.instr->opcode = MACHINE_OP_NOP;
      c.instr->operand_count = 0;
    }
  }

  bool usable(const value_ranges& value, u32 reg) const {
    if (value.crosses_call && !regalloc_is_call_crossing_reg(reg)) return false;
    return !(fixed_used & machine_register_bit(reg)) || first_intersection(fixed[reg], value.ranges) == UINT32_MAX;
  }

  // A value copied from or into an allocatable register (a parameter at
  // entry, an argument) would rather live there: the copy then goes.
  void note_copy_hints() {
    // Coalescing has made some of the moves nops since they were gathered.
    for (const auto& [instr, block] : live_facts->moves) {
      if (instr->opcode != MACHINE_OP_MOV || instr->operand_count != 2) continue;
      const machine_operand* a = machine_instruction_operand(instr, 0);
      const machine_operand* b = machine_instruction_operand(instr, 1);
      if (b->kind == MACHINE_OPERAND_VREG) std::swap(a, b);
      if (a->kind != MACHINE_OPERAND_VREG || b->kind != MACHINE_OPERAND_REG ||
          !regalloc_is_allocatable(static_cast<u32>(b->value)) || a->value <= 0 ||
          static_cast<u64>(a->value) >= vregs)
        continue;
      if (regalloc_is_xmm_reg(static_cast<u32>(b->value)) != (float_class[a->value] != 0)) continue;
      value_ranges& value = values[find(static_cast<u32>(a->value))];
      if (!value.hint) value.hint = static_cast<u32>(b->value);
    }
  }

  comp_status scan(comp_status* status, x64_regalloc* ra) {
    note_copy_hints();
    order.clear();
    for (u32 v = 1; v < vregs; ++v) {
      if (find(v) != v || values[v].ranges.empty()) continue;
      value_ranges& value = values[v];
      const std::vector<u32>& calls = live_facts->calls;
      auto call = std::lower_bound(calls.begin(), calls.end(), value.start() / 2);
      for (; call != calls.end() && 2 * *call + 1 <= value.end() && !value.crosses_call; ++call)
        value.crosses_call = ranges_cover(value.ranges, 2 * *call + 1);
      order.push_back(v);
    }
    stable_sort_nearly_sorted(order, [&](u32 a, u32 b) { return values[a].start() < values[b].start(); });
    active.clear();
    inactive.clear();
    u64 saved = 0;  // bit r: register r is saved by the function already
    for (u32 v : order) {
      value_ranges& cur = values[v];
      u32 position = cur.start();
      auto retire = [&](std::vector<u32>& from, std::vector<u32>& to, bool want_cover) {
        for (u64 i = 0; i < from.size();) {
          value_ranges& other = values[from[i]];
          bool done = other.end() < position;
          // A value of one range that has not ended covers the position
          // once it has begun.
          if (done || (other.ranges.size() == 1 ? other.ranges[0].start <= position
                                                 : ranges_cover(other.ranges, position)) == want_cover) {
            if (!done) to.push_back(from[i]);
            from[i] = from.back();
            from.pop_back();
          } else {
            ++i;
          }
        }
      };
      retire(active, inactive, false);
      retire(inactive, active, true);
      // A register is free for cur when no active value holds it and no
      // inactive value holding it meets cur's ranges.
      u64 taken = 0;  // bit r: register r is held for cur
      for (u32 a : active) taken |= machine_register_bit(values[a].reg);
      for (u32 a : inactive)
        if (!(taken & machine_register_bit(values[a].reg)) &&
            first_intersection(values[a].ranges, cur.ranges) != UINT32_MAX)
          taken |= machine_register_bit(values[a].reg);
      const u32* prefs = cur.crosses_call ? kKeptByCalls : kFreeFirst;
      u32 pref_count = cur.crosses_call ? 7 : kAllocatableCount;
      if (float_class[v]) {
        prefs = cur.crosses_call ? kXmmKeptByCalls : kXmmFreeFirst;
        pref_count = cur.crosses_call ? 10 : kXmmAllocatableCount;
      }
      u32 chosen = 0;
      if (cur.hint && !(taken & machine_register_bit(cur.hint)) && usable(cur, cur.hint) &&
          (!regalloc_is_call_crossing_reg(cur.hint) || (saved & machine_register_bit(cur.hint))))
        chosen = cur.hint;
      for (u32 pass = 0; pass < 2 && !chosen; ++pass)
        for (u32 i = 0; i < pref_count && !chosen; ++i) {
          u32 reg = prefs[i];
          // First pass: registers that cost nothing more (no save, or saved
          // already); second pass: any.
          bool cheap = !regalloc_is_call_crossing_reg(reg) || (saved & machine_register_bit(reg));
          if ((pass == 0 && !cheap) || (taken & machine_register_bit(reg)) || !usable(cur, reg)) continue;
          chosen = reg;
        }
      if (!chosen) {
        // Every register is held: free the one whose holders cost least,
        // when they cost less than cur itself.
        double best_cost = cur.weight;
        for (u32 i = 0; i < pref_count; ++i) {
          u32 reg = prefs[i];
          if (!usable(cur, reg)) continue;
          double cost = 0;
          for (u32 a : active)
            if (values[a].reg == reg) cost += values[a].weight;
          for (u32 a : inactive)
            if (values[a].reg == reg && first_intersection(values[a].ranges, cur.ranges) != UINT32_MAX)
              cost += values[a].weight;
          if (cost < best_cost) {
            best_cost = cost;
            chosen = reg;
          }
        }
        if (chosen) {
          auto evict = [&](std::vector<u32>& list, bool only_meeting) {
            for (u64 i = 0; i < list.size();) {
              value_ranges& other = values[list[i]];
              if (other.reg == chosen &&
                  (!only_meeting || first_intersection(other.ranges, cur.ranges) != UINT32_MAX)) {
                other.reg = 0;
                other.spilled = true;
                list[i] = list.back();
                list.pop_back();
              } else {
                ++i;
              }
            }
          };
          evict(active, false);
          evict(inactive, true);
        }
      }
      if (!chosen) {
        cur.spilled = true;
        continue;
      }
      cur.reg = chosen;
      if (regalloc_is_call_crossing_reg(chosen)) saved |= machine_register_bit(chosen);
      active.push_back(v);
    }
    return assign(status, ra, order);
  }

  // x64_regalloc_assign for a vreg inside the maps, with the pair written in
  // place while the list has room.
  static comp_status assign_register(comp_status* status, x64_regalloc* ra, u32 v, u32 reg) {
    vector* pairs = &ra->assignments;
    if (ra->assignment_index[v] || pairs->count == pairs->capacity) return x64_regalloc_assign(status, ra, v, reg);
    ra->reg_map[v] = reg;
    static_cast<regalloc_pair*>(pairs->data)[pairs->count++] = regalloc_pair{v, reg};
    ra->assignment_index[v] = static_cast<u32>(pairs->count);
    return comp_status_ok(status);
  }

  // Registers for every virtual register of a merged class, and one spill
  // slot per spilled class; slots are shared between classes whose extents
  // do not meet.
  comp_status assign(comp_status* status, x64_regalloc* ra, const std::vector<u32>& order) {
    comp_status result = comp_status_ok(status);
    regalloc_free_slot* slots = nullptr;
    u64 slot_count = 0, slot_capacity = 0;
    slot_of.assign(vregs, 0);
    for (u32 v : order) {
      if (!values[v].spilled) continue;
      live_interval extent{};
      extent.vreg = v;
      extent.start = values[v].start();
      extent.end = values[v].end();
      result = regalloc_allocate_spill_slot_colored(status, ra, function, &slots, &slot_count, &slot_capacity, &extent);
      if (!comp_status_is_ok(result)) break;
      slot_of[v] = extent.spill_slot;
    }
    std::free(slots);
    for (u32 v = 1; v < vregs && comp_status_is_ok(result); ++v) {
      u32 rep = find(v);
      if (values[rep].ranges.empty()) continue;
      if (values[rep].spilled) {
        if (v != rep) result = regalloc_bind_spill_slot(status, ra, v, slot_of[rep]);
      } else {
        result = assign_register(status, ra, v, values[rep].reg);
      }
    }
    return result;
  }
};

regalloc_workspace::~regalloc_workspace() { vector_dispose(&rewritten); }

regalloc_workspace* regalloc_workspace_of(x64_regalloc* ra) {
  if (!ra->work) ra->work = new regalloc_workspace;
  return ra->work;
}

comp_status regalloc_allocate_by_ranges(comp_status* status, x64_regalloc* ra, machine_function* function) {
  regalloc_workspace* work = regalloc_workspace_of(ra);
  if (!work->ranges) work->ranges = std::make_unique<regalloc_range_allocator>();
  regalloc_range_allocator& allocator = *work->ranges;
  allocator.function = function;
  allocator.float_class = ra->float_class;
  allocator.live_facts = &work->live;
  allocator.fixed_positions = &work->fixed;
  regalloc_scan_extras extras;
  extras.fixed = &work->fixed;
  extras.float_class = ra->float_class;
  regalloc_scan_function(function, &work->live, nullptr, true, extras);
  regalloc_finish_fixed_ranges(&work->fixed, false);
  // A value read in a block before any write there lives into it; where no
  // block has one (most -O0 code: values are made and used within a
  // statement) nothing lives across blocks and the sets need no solving.
  const regalloc_liveness& live = work->live;
  const u64 cells = static_cast<u64>(live.blocks) * live.words;
  const bool cross_block =
      std::any_of(live.use.begin(), live.use.begin() + static_cast<std::ptrdiff_t>(cells), [](u64 w) { return w != 0; });
  if (cross_block) regalloc_solve_liveness(&work->live);
  allocator.measure_blocks();
  allocator.build_ranges(cross_block);
  allocator.parent.resize(allocator.vregs);
  std::iota(allocator.parent.begin(), allocator.parent.end(), 0u);
  allocator.coalesce_copies();
  allocator.convert_fixed_ranges();
  return allocator.scan(status, ra);
}

}  // namespace korvex
