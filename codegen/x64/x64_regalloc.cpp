/*
 * Gives each virtual register of a machine function a physical register or a stack slot, then has
 * the function rewritten. A run clears its maps and chooses by size: ordinary functions go to the
 * range-based allocator, huge ones get one interval per value and a linear scan, once per register
 * class. Before that scan, intervals are built from instruction positions, widened over loops, and
 * marked with the calls they cross and the physical registers they collide with. Results live both
 * in pair lists and in arrays indexed by virtual register, and the two must change together.
 */
#include "codegen/x64/x64_regalloc.h"

#include "codegen/x64/x64_regalloc_internal.h"
#include "support/heap.h"
#include "support/vector.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <cstdlib>
#include <new>
#include <optional>
#include <vector>

namespace korvex {

// Grows the interval of `vreg` to take in `position`. An entry whose vreg is still 0 has not been
// touched, so the array must be zeroed before a walk and vreg 0 can have no interval. Touches at
// 7, 3 and 12 give [3, 12]; both ends are inclusive.
static void regalloc_interval_touch(live_interval* intervals, u32 vreg, u32 position) {
  live_interval* it = &intervals[vreg];
  if (it->vreg == 0) {
    it->vreg = vreg;
    it->start = position;
    it->end = position;
    return;
  }
  if (position < it->start) it->start = position;
  if (position > it->end) it->end = position;
}

namespace {

// The walk of regalloc_scan_function, with the use/def sets and access
// lists (kSets) or without them, and with the extents of the values
// (kIntervals: `intervals` is given) or without. Everything the loop reads of `live` is
// held in locals: the access lists are written through u32 pointers, which
// could otherwise alias the counts and force them to be read again.
template <bool kSets, bool kIntervals>
void regalloc_scan_blocks(const machine_function* function, regalloc_liveness* live, live_interval* intervals,
                          const regalloc_scan_extras& extras) {
  const u32 blocks = live->blocks;
  const u32 vregs = live->vregs;
  const u32 words = live->words;
  // The access lists are sized once for the whole function (an operand
  // names at most two virtual registers) and only grow from function to
  // function; the entries past the function's own are stale.
  u32* accesses = nullptr;
  u32* access_start = nullptr;
  u32 access_count = 0;
  if constexpr (kSets) {
    u64 instructions = regalloc_count_instructions(function);
    u64 most = 2 * MACHINE_MAX_OPERANDS * instructions;
    if (live->accesses.size() < most) live->accesses.resize(most);
    // One entry more than there are instructions: the last one closes the access list of the final
    // instruction, so each list runs from its own start to the next entry's.
    if (live->access_start.size() < instructions + 1) live->access_start.resize(instructions + 1);
    accesses = live->accesses.data();
    access_start = live->access_start.data();
  }
  // Built only when fixed ranges were asked for; the walk then feeds it the same reads and writes
  // that regalloc_collect_fixed_ranges would gather in a walk of its own.
  std::optional<regalloc_fixed_builder> fixed;
  if (extras.fixed) fixed.emplace(extras.fixed);
  u8* float_class = extras.float_class;
  const u64 next_vreg = function->next_vreg;
  u8 names_float = 0;
  u32 position = 0;
  for (u32 b = 0; b < blocks; ++b) {
    // Bounds and successor start are set before the null test, so a missing or empty block still
    // has valid entries: start and end both name the position the next instruction will get.
    live->block_start[b] = position;
    live->block_end[b] = position;
    live->successor_start[b] = static_cast<u32>(live->successor_list.size());
    machine_block* block = machine_function_block(function, b);
    if (!block) continue;
    bool ends = false;
    const u64 n = block->instructions.count;
    // The end is inclusive: three instructions from position 10 on give 10 to 12.
    if (n) live->block_end[b] = position + static_cast<u32>(n) - 1;
    if (fixed && n) fixed->begin_block(b, position);
    u64* use_row = nullptr;
    u64* def_row = nullptr;
    if constexpr (kSets) {
      use_row = live->use.data() + static_cast<u64>(b) * words;
      def_row = live->def.data() + static_cast<u64>(b) * words;
    }
    u64 named = 0;  // registers the block's instructions name or use unnamed
    auto* instrs = static_cast<machine_instruction*>(block->instructions.data);
    for (u64 i = 0; i < n; ++i, ++position) {
      machine_instruction* instr = &instrs[i];
      const u32 opcode = instr->opcode;
      const machine_op_info& info = machine_op(opcode);
      // Positions only rise during the walk, so the list of calls comes out sorted, which the
      // binary search in regalloc_run_body depends on.
      if (opcode == MACHINE_OP_CALL) live->calls.push_back(position);
      if (info.flow != MACHINE_FLOW_NEXT) {
        // Successors: the jump targets in order, then the fall-through.
        machine_for_each_jump_label(function, instr, [&](string_view label) {
          if (!label.data) return;
          u32 found = machine_find_label(live->labels, label);
          if (found != machine_label_index::kNoBlock) live->successor_list.push_back(found);
        });
        // A jmp without its label is malformed; it does not end the block.
        if (machine_op_ends_flow(opcode) && (instr->operand_count > 0 || opcode == MACHINE_OP_RET)) ends = true;
      }
      // Reads of an instruction happen before its write. A memory
      // operand's base and index are read; a register operand as its
      // opcode says.
      auto vreg_access = [&](u32 v, u32 how) {
        // One unsigned comparison covers both cases: for v = 0 the subtraction wraps to the
        // largest u32 and fails the test just as a number at or past `vregs` does.
        if (v - 1 >= vregs - 1) return;  // 0, or past the function's count
        if constexpr (kIntervals) regalloc_interval_touch(intervals, v, position);
        if constexpr (kSets) {
          const u64 bit = u64{1} << (v % 64);
          // Only a read with no earlier definition in the same block counts as a use, since only
          // such a value must come in from outside. A later read of a value defined here leaves
          // the use row alone.
          if ((how & regalloc_liveness::kAccessUse) && !(def_row[v / 64] & bit)) use_row[v / 64] |= bit;
          // Packs the register above two bits that say how it is accessed, so a reader gets the
          // register back with a shift by 2. An access that neither reads nor writes is left out
          // here, though it has already stretched the interval.
          if (how) accesses[access_count++] = v << 2 | how;
        }
      };
      if constexpr (kSets) {
        access_start[position] = access_count;
        // The move is kept by pointer into the block's instruction array, so the entry holds only
        // while that array is neither moved nor compacted.
        if (opcode == MACHINE_OP_MOV && instr->operand_count >= 2) live->moves.push_back({instr, b});
      }
      const u32 reads = info.reads;
      // Marking the definition at once would hide reads in the same instruction: in an add whose
      // operands are both v5, the second read would seem to come after the write, and v5 would be
      // missing from the use row if only that operand read it.
      u32 written = 0;  // the vreg operand 0 writes, marked defined once every operand is read
      const u64 count = instr->operand_count;
      for (u64 k = 0; k < count; ++k) {
        const machine_operand* op = &instr->operands[k];
        switch (op->kind) {
          case MACHINE_OPERAND_VREG: {
            names_float |= op->is_xmm;
            if (float_class && op->is_xmm && op->value > 0 && static_cast<u64>(op->value) < next_vreg)
              float_class[op->value] = 1;
            const u32 v = static_cast<u32>(op->value);
            // Operand 0 may be read as well as written, as in an add; both flags then go into a
            // single access entry.
            const bool writes = k == 0 && info.writes_dst;
            if (writes) written = v;
            vreg_access(v, ((reads >> k) & 1 ? regalloc_liveness::kAccessUse : 0) |
                               (writes ? regalloc_liveness::kAccessDef : 0));
            break;
          }
          case MACHINE_OPERAND_REG:
            names_float |= op->is_xmm;
            named |= machine_register_bit(static_cast<u32>(op->value));
            // Only reads are reported here. A write to a physical register is left to
            // after_operands, so that the old value's range is extended before the new value's
            // range begins.
            if (fixed && regalloc_is_allocatable(static_cast<u32>(op->value)) && ((reads >> k) & 1))
              fixed->read(static_cast<u32>(op->value), position);
            break;
          case MACHINE_OPERAND_MEM_INDIRECT:
            if (op->base_is_vreg) {
              vreg_access(op->base, regalloc_liveness::kAccessUse);
            } else {
              named |= machine_register_bit(op->base);
              if (fixed && regalloc_is_allocatable(op->base)) fixed->read(op->base, position);
            }
            [[fallthrough]];
          case MACHINE_OPERAND_STACK_SLOT:
            // A scale of 0 means there is no index, and the index field must then not be taken for
            // a register.
            if (op->scale == 0) break;
            if (op->index_is_vreg) {
              vreg_access(op->index, regalloc_liveness::kAccessUse);
            } else {
              named |= machine_register_bit(op->index);
              if (fixed && regalloc_is_allocatable(op->index)) fixed->read(op->index, position);
            }
            break;
          default: break;
        }
      }
      // regalloc_implicit_reads, from the row already read.
      const u64 implicit_reads =
          opcode == MACHINE_OP_RET ? machine_implicit_reads(function, opcode) : info.implicit_reads;
      // Registers the opcode uses without naming them must still count as named, or a block could
      // be taken for one that leaves the scratch registers alone.
      const u64 unnamed = implicit_reads | info.implicit_writes;
      named |= unnamed;
      if (fixed) fixed->after_operands(function, instr, info, unnamed, position);
      // Only operand 0 is ever written.
      if constexpr (kSets) {
        // The bound is tested again because `written` was noted before vreg_access could reject
        // the number; without it an out-of-range register would write past the row.
        if (written != 0 && written < vregs) def_row[written / 64] |= u64{1} << (written % 64);
      }
    }
    live->names_scratch[b] = (named & kScratchMask) != 0;
    // A block that ends in a conditional jump, or in no jump, also runs on into the next one. The
    // last block has no next block to fall into.
    if (!ends && b + 1 < blocks) live->successor_list.push_back(b + 1);
  }
  // The closing entry gives the last block's successor list its end, as each other list ends where
  // the next begins.
  live->successor_start[blocks] = static_cast<u32>(live->successor_list.size());
  live->names_float = names_float != 0;
  if constexpr (kSets) access_start[position] = access_count;
}

}  // namespace

// Walks the function once: block bounds, successors, calls, back edges, use/def sets
// (unless `with_sets` is false) and (when given) the position extent of every
// virtual register. The sets are a blocks-by-vregs bit matrix; the linear
// interval builder never reads them, and on a huge function that matrix alone
// would cost memory and time growing with the square of the function's size.
void regalloc_scan_function(const machine_function* function, regalloc_liveness* live, live_interval* intervals,
                            bool with_sets, const regalloc_scan_extras& extras) {
  live->blocks = static_cast<u32>(function->blocks.count);
  // At least 1 even when the function has no virtual registers, so that there is one word per row
  // and later divisions by the count are possible.
  live->vregs = function->next_vreg ? function->next_vreg : 1;
  // Rounds up to whole 64-bit words: 64 registers take one word, 65 take two.
  live->words = (live->vregs + 63) / 64;
  u64 cells = with_sets ? static_cast<u64>(live->blocks) * live->words : 0;
  live->use.assign(cells, 0);
  live->def.assign(cells, 0);
  live->block_start.assign(live->blocks, 0);
  live->block_end.assign(live->blocks, 0);
  live->calls.clear();
  live->back_edges.clear();
  // Labels must be indexed before the walk, which resolves jump targets to blocks that may lie
  // further on.
  machine_index_labels(&live->labels, function);
  live->successor_start.assign(live->blocks + 1, 0);
  live->successor_list.clear();
  live->names_scratch.assign(live->blocks, 0);
  live->moves.clear();
  // The two choices become template arguments, so the per-operand loop carries no run-time tests
  // for them.
  if (with_sets && intervals)
    regalloc_scan_blocks<true, true>(function, live, intervals, extras);
  else if (with_sets)
    regalloc_scan_blocks<true, false>(function, live, intervals, extras);
  else if (intervals)
    regalloc_scan_blocks<false, true>(function, live, intervals, extras);
  else
    regalloc_scan_blocks<false, false>(function, live, intervals, extras);
  // A successor at or before its own block closes a loop, and a block jumping to itself counts.
  // The pair runs from the target's first position to the source's last: a jump from a block
  // ending at 30 back to one starting at 8 records {8, 30}. This relies on the order of blocks
  // alone, not on dominance.
  for (u32 b = 0; b < live->blocks; ++b) {
    machine_block* block = machine_function_block(function, b);
    if (!block) continue;
    for (u32 s : live->successors(b))
      if (s <= b) live->back_edges.push_back({live->block_start[s], live->block_end[b]});
  }
}

// Solves live-out as the union of the successors' live-in, and live-in as use | (live-out & ~def),
// repeating until a full round changes nothing. Bits are only ever added, so the rounds must end.
// The use and def rows have to come from a scan made with sets; without them the matrices are
// empty.
void regalloc_solve_liveness(regalloc_liveness* live) {
  u64 cells = static_cast<u64>(live->blocks) * live->words;
  live->live_in.assign(cells, 0);
  live->live_out.assign(cells, 0);
  bool changed = true;
  while (changed) {
    changed = false;
    // Liveness flows backwards, so going from the last block to the first lets one round carry a
    // value through a straight run of blocks. Loops need further rounds. The decrement inside the
    // test keeps the unsigned counter from wrapping within the body.
    for (u32 b = live->blocks; b-- > 0;) {
      u64* out = live->row(live->live_out, b);
      u64* in = live->row(live->live_in, b);
      const u64* use = live->row(live->use, b);
      const u64* def = live->row(live->def, b);
      for (u32 w = 0; w < live->words; ++w) {
        u64 o = out[w];
        // Reads live-in in place, so rows already updated in this round count at once; that speeds
        // up the settling without changing the result.
        for (u32 s : live->successors(b)) o |= live->live_in[static_cast<u64>(s) * live->words + w];
        u64 i = use[w] | (o & ~def[w]);
        if (o != out[w] || i != in[w]) {
          out[w] = o;
          in[w] = i;
          changed = true;
        }
      }
    }
  }
}

// One operand marked as xmm is enough to put its register in the float class for the whole
// function. Entries are only ever set, so the caller must pass zeroed storage with next_vreg
// entries.
void regalloc_mark_float_class(const machine_function* function, u8* float_class) {
  regalloc_for_each_instruction(function, [&](u32, machine_instruction* instr, u32) {
    for (u64 k = 0; k < instr->operand_count; ++k) {
      const machine_operand* op = &instr->operands[k];
      if (op->kind == MACHINE_OPERAND_VREG && op->is_xmm && op->value > 0 &&
          static_cast<u64>(op->value) < function->next_vreg)
        float_class[op->value] = 1;
    }
  });
}

// Searches in block order and returns the first match, so with duplicate labels the earliest block
// wins. -1 stands for both a null function and an unknown label. Each call walks the blocks, where
// the label index answers repeated questions without that.
i64 regalloc_find_block_by_label(const machine_function* function, string_view label) {
  if (!function) return -1;
  for (u64 b = 0; b < function->blocks.count; ++b) {
    machine_block* block = machine_function_block(function, b);
    if (block && sv_equal(block->label, label)) return static_cast<i64>(b);
  }
  return -1;
}

u64 regalloc_count_instructions(const machine_function* function) {
  if (!function) return 0;
  u64 total = 0;
  for (u64 b = 0; b < function->blocks.count; ++b) {
    machine_block* block = machine_function_block(function, b);
    if (block) total += block->instructions.count;
  }
  return total;
}

// Decides whether the bit matrices of the exact analysis would grow too large. Exceeding any
// single limit is enough, and a value exactly at a limit still gets the exact analysis.
bool regalloc_should_use_fast_linear_intervals(const machine_function* function) {
  if (!function) return false;
  u64 blocks = function->blocks.count;
  u64 vregs = function->next_vreg ? function->next_vreg : 1;
  u64 instructions = regalloc_count_instructions(function);
  if (blocks > kLivenessMaxBlocks || vregs > kLivenessMaxVregs || instructions > kLivenessMaxInstructions) return true;
  // Tests blocks * vregs against the limit without forming the product. With a limit of 100 and 30
  // registers the quotient is 3, so 4 blocks (120) exceed it while 3 blocks (90) do not.
  if (blocks > 0 && kLivenessMaxBlocksTimesVregs / vregs < blocks) return true;
  // The same test for blocks * blocks. Here `blocks` is the divisor, so the check for zero is
  // needed.
  if (blocks > 0 && kLivenessMaxBlocksSquared / blocks < blocks) return true;
  return false;
}

// Renames in place. The tests are independent rather than exclusive because a memory operand can
// hold `from` as both base and index. 0 means no register, so it is accepted neither as the old
// name nor as the new one.
void regalloc_replace_vreg_in_operand(machine_operand* operand, u32 from, u32 to) {
  if (!operand || from == 0 || to == 0 || from == to) return;
  if (operand->kind == MACHINE_OPERAND_VREG && operand->value == from) operand->value = to;
  if (operand->kind == MACHINE_OPERAND_MEM_INDIRECT && operand->base_is_vreg && operand->base == from)
    operand->base = to;
  if (machine_operand_has_index(operand) && operand->index_is_vreg && operand->index == from) operand->index = to;
}

// Renames every mention in the function, but touches no interval, map or liveness row; anything
// computed under the old name has to be brought up to date by the caller.
void regalloc_replace_vreg_in_function(machine_function* function, u32 from, u32 to) {
  if (!function || from == 0 || to == 0 || from == to) return;
  regalloc_for_each_instruction(function, [&](u32, machine_instruction* instr, u32) {
    for (u64 k = 0; k < instr->operand_count; ++k)
      regalloc_replace_vreg_in_operand(machine_instruction_operand(instr, k), from, to);
  });
}

// Fills `intervals`, which must hold next_vreg zeroed entries, and hands back the call positions
// in rising order in a heap array that the caller frees. The outputs are written only on success,
// so after a failure there is nothing to free.
comp_status regalloc_build_linear_live_intervals(comp_status* status, machine_function* function,
                                                 live_interval* intervals, u32** calls, u64* calls_capacity,
                                                 u64* calls_count) {
  if (!function || !intervals || !calls || !calls_capacity || !calls_count)
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "regalloc_build_linear_live_intervals");
  regalloc_liveness live;
  // No use/def matrix is asked for: avoiding its size is the reason for taking this route.
  regalloc_scan_function(function, &live, intervals, false);
  // Positions alone miss values carried around a loop: a value read at the
  // top of a loop and last written further down is still needed when the back
  // edge is taken. Every interval that meets a loop's position range is
  // widened over the whole range. Overlapping loop ranges are merged first;
  // widening an interval inside one merged region never makes it meet another
  // region it did not already meet, so one pass suffices.
  std::vector<std::pair<u32, u32>> regions = live.back_edges;
  // Sorting by start lets one sweep merge the regions, since a region can then only meet the last
  // one merged.
  std::sort(regions.begin(), regions.end());
  std::vector<std::pair<u32, u32>> merged;
  for (const auto& r : regions) {
    // Regions that share even one position are joined: {2, 10} and {8, 15} become {2, 15}, while
    // {20, 30} stays apart. The maximum is needed because an inner loop may end before the outer
    // one already merged.
    if (!merged.empty() && r.first <= merged.back().second)
      merged.back().second = std::max(merged.back().second, r.second);
    else
      merged.push_back(r);
  }
  if (!merged.empty()) {
    for (u32 v = 1; v < function->next_vreg; ++v) {
      live_interval* it = &intervals[v];
      if (it->vreg == 0) continue;
      // The extent is copied so that the search and the loop test work on the original bounds
      // while the interval itself is being widened.
      u32 start = it->start, end = it->end;
      // First region that ends at or after the interval's start.
      auto region = std::lower_bound(merged.begin(), merged.end(), start,
                                     [](const std::pair<u32, u32>& r, u32 value) { return r.second < value; });
      // Takes in each region the interval meets. For [12, 18] and the regions {2, 14} and {16,
      // 30}, both overlap and the result is [2, 30].
      for (; region != merged.end() && region->first <= end; ++region) {
        it->start = std::min(it->start, region->first);
        it->end = std::max(it->end, region->second);
      }
    }
  }
  // Starts at 4 and doubles, so a function without calls still gets a real allocation and a null
  // result can only mean failure. Five calls give a capacity of 8.
  u64 capacity = 4;
  while (capacity < live.calls.size()) capacity *= 2;
  u32* out = static_cast<u32*>(heap_calloc(capacity, sizeof(u32)));
  if (!out) return comp_status_fail(status, STATUS_NO_MEMORY, "regalloc_build_linear_live_intervals");
  std::copy(live.calls.begin(), live.calls.end(), out);
  *calls = out;
  *calls_capacity = capacity;
  *calls_count = live.calls.size();
  return comp_status_ok(status);
}

// Overwrites *ra without releasing anything, so it suits a fresh object or one already disposed
// of. The maps stay unallocated until the first run, and until then assignments and bindings are
// found by search.
comp_status x64_regalloc_init(comp_status* status, x64_regalloc* ra, arena* allocator) {
  if (!ra) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "x64_regalloc_init");
  *ra = x64_regalloc{};
  ra->allocator = allocator;
  KX_TRY(vector_init(status, &ra->spill_bindings, allocator, sizeof(regalloc_pair), 16));
  return vector_init(status, &ra->assignments, allocator, sizeof(regalloc_pair), 16);
}

// Frees the maps, the tree and the workspace, which outlive a single run so that later functions
// can use them again. The reset at the end leaves no pointer to freed memory.
void x64_regalloc_dispose(x64_regalloc* ra) {
  if (!ra) return;
  std::free(ra->slot_map);
  std::free(ra->reg_map);
  std::free(ra->assignment_index);
  std::free(ra->binding_index);
  std::free(ra->float_class);
  std::free(ra->free_slot_tree);
  delete ra->work;
  vector_dispose(&ra->spill_bindings);
  vector_dispose(&ra->assignments);
  *ra = x64_regalloc{};
}

// A linear search, meant for registers the maps do not cover. The pointer leads into the vector's
// storage, so it must not be kept across a push.
regalloc_pair* regalloc_find_assignment(x64_regalloc* ra, u32 vreg) {
  if (!ra) return nullptr;
  for (u64 i = 0; i < ra->assignments.count; ++i) {
    auto* pair = vector_get<regalloc_pair>(&ra->assignments, i);
    if (pair->vreg == vreg) return pair;
  }
  return nullptr;
}

regalloc_pair* regalloc_find_binding(vector* bindings, u32 vreg) {
  if (!bindings) return nullptr;
  for (u64 i = 0; i < bindings->count; ++i) {
    auto* pair = vector_get<regalloc_pair>(bindings, i);
    if (pair->vreg == vreg) return pair;
  }
  return nullptr;
}

// Sets the value of vreg's pair, or appends {vreg, value}; `index` holds
// 1 + the position of each vreg's pair (0: none) and is kept up to date.
static comp_status regalloc_set_indexed_pair(comp_status* status, vector* pairs, u32* index, u32 vreg, u32 value) {
  // Position + 1 is stored so that a zeroed index means no pair: the first pair appended gets
  // index 1 and is read back from element 0.
  if (index[vreg]) {
    vector_get<regalloc_pair>(pairs, index[vreg] - 1)->value = value;
    return comp_status_ok(status);
  }
  regalloc_pair pair{vreg, value};
  const comp_status pushed = vector_push(status, pairs, &pair);
  // The index changes only after the push succeeded; otherwise it would name an element that does
  // not exist. The count already includes the new pair, which makes it the position + 1.
  if (comp_status_is_ok(pushed)) index[vreg] = static_cast<u32>(pairs->count);
  return pushed;
}

// Records `reg` for `vreg`, replacing an earlier choice. Register 0 means none: the linear scan
// stores it when it takes a register away from a value it spills.
comp_status x64_regalloc_assign(comp_status* status, x64_regalloc* ra, u32 vreg, u32 reg) {
  if (!ra) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "x64_regalloc_assign");
  // slot_map_length is the valid length of all the maps, not just the slot map. It is 0 while a
  // run is setting them up, which sends calls to the search below.
  if (ra->reg_map && ra->assignment_index && vreg < ra->slot_map_length) {
    // The maps mirror the pairs, so allocation never searches them.
    ra->reg_map[vreg] = reg;
    return regalloc_set_indexed_pair(status, &ra->assignments, ra->assignment_index, vreg, reg);
  }
  regalloc_pair* existing = regalloc_find_assignment(ra, vreg);
  if (existing) {
    existing->value = reg;
    return comp_status_ok(status);
  }
  regalloc_pair pair{vreg, reg};
  return vector_push(status, &ra->assignments, &pair);
}

// Ties `vreg` to `slot` in the pair list and, where they cover it, in the map. Several registers
// may be tied to one slot, as happens when their intervals do not overlap.
comp_status regalloc_bind_spill_slot(comp_status* status, x64_regalloc* ra, u32 vreg, u32 slot) {
  if (!ra) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "regalloc_bind_spill_slot");
  if (ra->slot_map && vreg < ra->slot_map_length) ra->slot_map[vreg] = slot;
  if (ra->binding_index && vreg < ra->slot_map_length)  // the index mirrors the pairs: no search
    return regalloc_set_indexed_pair(status, &ra->spill_bindings, ra->binding_index, vreg, slot);
  regalloc_pair* existing = regalloc_find_binding(&ra->spill_bindings, vreg);
  if (existing) {
    existing->value = slot;
    return comp_status_ok(status);
  }
  regalloc_pair pair{vreg, slot};
  return vector_push(status, &ra->spill_bindings, &pair);
}

// Returns the slot `vreg` already has, or adds one to the function and binds it, so repeated calls
// for one register give the same slot. Slot 0 is read as no slot yet.
comp_status regalloc_ensure_spill_slot(comp_status* status, x64_regalloc* ra, machine_function* function, u32 vreg,
                                       u32* out_slot) {
  if (!ra || !function) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "regalloc_ensure_spill_slot");
  u32 slot = 0;
  if (ra->slot_map && vreg < ra->slot_map_length) slot = ra->slot_map[vreg];
  if (slot == 0) {
    // Outside the map (or before the run) the bindings are searched.
    bool mapped = ra->slot_map && vreg < ra->slot_map_length;
    // For a mapped register the zero just read is the full answer, because binding writes map and
    // list together; the search would only cost time.
    regalloc_pair* binding = mapped ? nullptr : regalloc_find_binding(&ra->spill_bindings, vreg);
    if (binding) {
      slot = binding->value;
    } else {
      KX_TRY(machine_function_add_stack_slot(status, function, 8, 8, 1, &slot));
      KX_TRY(regalloc_bind_spill_slot(status, ra, vreg, slot));
    }
  }
  if (out_slot) *out_slot = slot;
  return comp_status_ok(status);
}

namespace {

// Writes one leaf and recomputes the minimum in each node above it, up to the root at 1. With 8
// leaves, index 5 is node 13, and nodes 6, 3 and 1 follow. The children of node n are 2n and 2n +
// 1.
void free_slot_tree_set(x64_regalloc* ra, u64 index, u32 end) {
  u64 node = ra->free_slot_tree_leaves + index;
  ra->free_slot_tree[node] = end;
  for (node /= 2; node >= 1; node /= 2)
    ra->free_slot_tree[node] = std::min(ra->free_slot_tree[2 * node], ra->free_slot_tree[2 * node + 1]);
}

// Makes the tree mirror `list` with room for one more entry; false when
// memory is exhausted (the caller then walks the list).
bool free_slot_tree_sync(x64_regalloc* ra, const regalloc_free_slot* list, u64 count) {
  // The tree counts as current when the list's address and length both match. A change to an
  // entry's end alters neither, so whoever changes one must update the tree too.
  if (ra->free_slot_tree && ra->free_slot_tree_list == list && ra->free_slot_tree_count == count &&
      count < ra->free_slot_tree_leaves)
    return true;
  // The smallest power of two above `count`, which leaves at least one leaf spare: 8 entries get
  // 16 leaves. The descent needs a power of two so that all leaves lie on one level.
  u64 leaves = 8;
  while (leaves <= count) leaves *= 2;
  std::free(ra->free_slot_tree);
  ra->free_slot_tree = static_cast<u32*>(heap_alloc(2 * leaves * sizeof(u32)));
  if (!ra->free_slot_tree) {
    // With the pointer null and no leaves, the next call tries to build the tree again instead of
    // using a stale one.
    ra->free_slot_tree_leaves = 0;
    return false;
  }
  // Unused leaves hold the largest u32. No start exceeds it, so the descent can never end on a
  // slot that does not exist.
  std::fill(ra->free_slot_tree, ra->free_slot_tree + 2 * leaves, UINT32_MAX);
  ra->free_slot_tree_leaves = leaves;
  for (u64 i = 0; i < count; ++i) ra->free_slot_tree[leaves + i] = list[i].end;
  // Runs from the last inner node down to the root, as each minimum needs both its children
  // finished first.
  for (u64 node = leaves - 1; node >= 1; --node)
    ra->free_slot_tree[node] = std::min(ra->free_slot_tree[2 * node], ra->free_slot_tree[2 * node + 1]);
  ra->free_slot_tree_list = list;
  ra->free_slot_tree_count = count;
  return true;
}

// Index of the first entry whose end lies before `start`, or `count`.
u64 first_free_slot(x64_regalloc* ra, const regalloc_free_slot* list, u64 count, u32 start) {
  // The walk without a tree returns the same lowest index, so running short of memory here changes
  // the speed but not the slots chosen.
  if (!free_slot_tree_sync(ra, list, count)) {
    for (u64 i = 0; i < count; ++i)
      if (list[i].end < start) return i;
    return count;
  }
  const u32* tree = ra->free_slot_tree;
  // The root is the smallest end of all. If even that slot is busy at `start`, none is free.
  if (tree[1] >= start) return count;
  // Goes left whenever the left half holds an end before `start`, which leads to the lowest
  // fitting index. With ends 9, 4, 6, 2 in the first leaves and start 5, it passes over 9 and
  // stops at index 1.
  u64 node = 1;
  while (node < ra->free_slot_tree_leaves) node = tree[2 * node] < start ? 2 * node : 2 * node + 1;
  return node - ra->free_slot_tree_leaves;
}

}  // namespace

// Gives a spilled interval a stack slot, sharing one whose last user ended strictly before this
// interval starts, and adding a new slot otherwise. The list keeps only the latest end per slot.
// The caller owns the list and frees it, also after a failure.
comp_status regalloc_allocate_spill_slot_colored(comp_status* status, x64_regalloc* ra, machine_function* function,
                                                 regalloc_free_slot** list, u64* count, u64* capacity,
                                                 live_interval* interval) {
  if (!ra || !function || !list || !count || !capacity || !interval)
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "regalloc_allocate_spill_slot_colored");
  u64 reuse = first_free_slot(ra, *list, *count, interval->start);
  if (reuse < *count) {
    regalloc_free_slot* entry = &(*list)[reuse];
    // The new end lies after the old one, because the interval starts beyond it; the stored end
    // therefore still covers every interval placed in this slot so far.
    entry->end = interval->end;
    // The search has just brought the tree in line with the list, so a tree that exists is current
    // and needs only this one leaf changed.
    if (ra->free_slot_tree) free_slot_tree_set(ra, reuse, interval->end);
    interval->spill_slot = entry->slot;
    return regalloc_bind_spill_slot(status, ra, interval->vreg, entry->slot);
  }
  u32 slot = 0;
  KX_TRY(regalloc_ensure_spill_slot(status, ra, function, interval->vreg, &slot));
  if (*count == *capacity) {
    // The list is replaced only once the larger block exists; on failure the old one is still
    // valid and still the caller's to free.
    u64 grown = vector_next_capacity(*capacity ? *capacity : 8, *count + 1);
    auto* bigger = static_cast<regalloc_free_slot*>(heap_realloc(*list, grown * sizeof(regalloc_free_slot)));
    if (!bigger) return comp_status_fail(status, STATUS_NO_MEMORY, "regalloc_allocate_spill_slot_colored");
    *list = bigger;
    *capacity = grown;
  }
  (*list)[(*count)++] = regalloc_free_slot{slot, interval->end};
  // When growth moved the list, the addresses differ and the tree is left alone: the next search
  // sees the mismatch and rebuilds it. Otherwise one leaf and the count keep it current.
  if (ra->free_slot_tree && ra->free_slot_tree_list == *list && *count - 1 < ra->free_slot_tree_leaves) {
    free_slot_tree_set(ra, *count - 1, interval->end);
    ra->free_slot_tree_count = *count;
  }
  interval->spill_slot = slot;
  return comp_status_ok(status);
}

// Clears only the lists the previous function used, keeping their storage. Each step takes the
// lowest set bit as a register number and then drops that bit.
regalloc_fixed_builder::regalloc_fixed_builder(regalloc_fixed_ranges* fixed) : fixed_(fixed) {
  for (u64 mask = fixed->used; mask; mask &= mask - 1) fixed->ranges[std::countr_zero(mask)].clear();
  fixed->used = 0;
}

void regalloc_fixed_builder::open_range(u32 reg, u32 position) {
  const u64 bit = u64{1} << reg;
  // Read with no write before it in this block: held since the block
  // began, or since function entry for a parameter register.
  u32 low = (entry_block_ && !(written_ & bit)) ? 0 : block_start_;
  // The range's index is remembered, not its address, since a later push may move the list. Later
  // reads can then extend this range instead of opening another.
  fixed_->ranges[reg].push_back({low, position});
  fixed_->used |= bit;
  open_[reg] = static_cast<u32>(fixed_->ranges[reg].size() - 1);
  open_mask_ |= bit;
}

// A write starts a new range of a single position, so even a value nobody reads keeps its register
// blocked there. If rcx is written at 4 and a call at 9 reads it, the range becomes {4, 9};
// between that read and the next write the register is free.
void regalloc_fixed_builder::write(u32 reg, u32 position) {
  fixed_->ranges[reg].push_back({position, position});
  open_[reg] = static_cast<u32>(fixed_->ranges[reg].size() - 1);
  const u64 bit = u64{1} << reg;
  fixed_->used |= bit;
  open_mask_ |= bit;
  written_ |= bit;
}

// Records the reads an instruction names. Base and index count as read even when the memory
// operand is the destination, as they form the address. Writes are left to calls_and_writes, which
// has to come afterwards.
void regalloc_fixed_builder::operands(const machine_instruction* instr, u32 p) {
  for (u64 k = 0; k < instr->operand_count; ++k) {
    const machine_operand* op = &instr->operands[k];
    if (op->kind == MACHINE_OPERAND_MEM_INDIRECT && !op->base_is_vreg && regalloc_is_allocatable(op->base))
      read(op->base, p);
    if (machine_operand_has_index(op) && !op->index_is_vreg && regalloc_is_allocatable(op->index))
      read(op->index, p);
    if (op->kind != MACHINE_OPERAND_REG) continue;
    u32 reg = static_cast<u32>(op->value);
    if (!regalloc_is_allocatable(reg)) continue;
    if (machine_op_reads(instr->opcode, k)) read(reg, p);
  }
}

void regalloc_fixed_builder::calls_and_writes(const machine_function* function, const machine_instruction* instr,
                                              const machine_op_info& info, u32 p) {
  if (instr->opcode == MACHINE_OP_CALL) {
    // The call reads the argument registers set up before it, then
    // clobbers every volatile register.
    for (u64 mask = MACHINE_REGS_CALL_READ & open_mask_; mask; mask &= mask - 1) {
      u32 reg = static_cast<u32>(std::countr_zero(mask));
      fixed_->ranges[reg][open_[reg]].second = p;
    }
    // No range stays open past a call. A register read later in the block without a new write gets
    // a range reaching back to the block's start at least, and so across the call.
    open_mask_ = 0;
  } else {
    // Registers used without being named (rdx of division, cqo and the
    // widening multiplies, xmm0 of a return): reads first, then writes,
    // lowest register first.
    for (u64 mask = regalloc_implicit_reads(function, instr) & kAllocatableMask; mask; mask &= mask - 1)
      read(static_cast<u32>(std::countr_zero(mask)), p);
    for (u64 mask = info.implicit_writes & kAllocatableMask; mask; mask &= mask - 1)
      write(static_cast<u32>(std::countr_zero(mask)), p);
  }
  // The named write comes last. An instruction that both reads and writes a register thus ends the
  // old value's range and starts the new one at the same position.
  const machine_operand* op0 = machine_instruction_operand(instr, 0);
  if (op0 && op0->kind == MACHINE_OPERAND_REG && regalloc_is_allocatable(static_cast<u32>(op0->value)) &&
      info.writes_dst)
    write(static_cast<u32>(op0->value), p);
}

void regalloc_finish_fixed_ranges(regalloc_fixed_ranges* fixed, bool with_prefix) {
  // Only the registers in `used` have ranges; the others' prefix lists are
  // never read (regalloc_fixed_overlaps looks at an empty list first).
  for (u64 mask = fixed->used; mask; mask &= mask - 1) {
    const u32 reg = static_cast<u32>(std::countr_zero(mask));
    auto& list = fixed->ranges[reg];
    // Ranges are not always added in order of their start: a read after a call can open one at the
    // block's start, behind ranges already listed.
    if (list.size() > 1) std::sort(list.begin(), list.end());
    if (!with_prefix) continue;
    // Entry i holds the largest end among ranges 0 to i. The ranges {2, 9}, {3, 4}, {12, 15} give
    // 9, 9, 15, so a long early range is not hidden by a short later one.
    fixed->prefix_max_end[reg].resize(list.size());
    u32 best = 0;
    for (u64 i = 0; i < list.size(); ++i) {
      best = std::max(best, list[i].second);
      fixed->prefix_max_end[reg][i] = best;
    }
  }
}

void regalloc_collect_fixed_ranges(const machine_function* function, regalloc_fixed_ranges* fixed) {
  regalloc_fixed_builder builder(fixed);
  // No block has this number, so the first instruction also begins its block.
  u32 current_block = ~0u;
  regalloc_for_each_instruction(function, [&](u32 b, machine_instruction* instr, u32 p) {
    if (b != current_block) {
      current_block = b;
      builder.begin_block(b, p);
    }
    builder.operands(instr, p);
    const machine_op_info& info = machine_op(instr->opcode);
    builder.after_operands(function, instr, info, regalloc_implicit_reads(function, instr) | info.implicit_writes, p);
  });
  regalloc_finish_fixed_ranges(fixed, true);
}

// Tells whether `reg` is in use anywhere in [start, end], both inclusive. The ranges must have
// been finished with their prefix maxima. For {2, 9}, {3, 4}, {12, 15} and the query [6, 8], the
// last range starting by 8 is {3, 4}; its prefix maximum 9 reaches 6, so they overlap.
bool regalloc_fixed_overlaps(const regalloc_fixed_ranges* fixed, u32 reg, u32 start, u32 end) {
  const auto& list = fixed->ranges[reg];
  if (list.empty()) return false;
  // Last range beginning at or before `end`; any range up to it that reaches
  // `start` overlaps.
  auto it = std::upper_bound(list.begin(), list.end(), std::pair<u32, u32>{end, ~0u});
  if (it == list.begin()) return false;
  u64 index = static_cast<u64>(it - list.begin()) - 1;
  return fixed->prefix_max_end[reg][index] >= start;
}

namespace {

// Checks what is fixed for the whole interval: calls crossed and physical uses met. Whether
// another value holds the register at the moment is tracked separately, in free_reg.
bool regalloc_reg_fits(const live_interval* it, u32 reg) {
  if (it->crosses_call && !regalloc_is_call_crossing_reg(reg)) return false;
  return (it->blocked_mask & machine_register_bit(reg)) == 0;
}

// One register class: the vregs whose float_class entry is `float_values`,
// over the registers `regs` (kAllocatable or kXmmAllocatable).
comp_status regalloc_linear_scan(comp_status* status, x64_regalloc* ra, machine_function* function,
                                 std::vector<live_interval>& intervals, const u32* regs, u32 reg_count,
                                 u8 float_values) {
  // Intervals are placed by rising start. Each first releases registers of intervals already over,
  // then takes the first free register that fits; failing that, it takes one from an interval
  // ending later, or is spilled itself.
  std::vector<u32> order;
  for (u32 v = 1; v < intervals.size(); ++v)
    if (intervals[v].vreg != 0 && ra->float_class[v] == float_values) order.push_back(v);
  // The stable sort keeps equal starts in the order of their register numbers, so the same input
  // gives the same allocation.
  std::stable_sort(order.begin(), order.end(),
                   [&](u32 a, u32 b) { return intervals[a].start < intervals[b].start; });
  bool free_reg[kXmmAllocatableCount > kAllocatableCount ? kXmmAllocatableCount : kAllocatableCount];
  std::fill(std::begin(free_reg), std::end(free_reg), true);
  auto reg_index = [&](u32 reg) {
    for (u32 i = 0; i < reg_count; ++i)
      if (regs[i] == reg) return i;
    return 0u;
  };
  std::vector<u32> active;
  regalloc_free_slot* slots = nullptr;
  u64 slot_count = 0, slot_capacity = 0;
  comp_status result = comp_status_ok(status);
  for (u32 v : order) {
    live_interval* cur = &intervals[v];
    for (u64 i = 0; i < active.size();) {
      live_interval* a = &intervals[active[i]];
      // Strictly before: an interval ending at 10 still holds its register against one starting at
      // 10. The last entry fills the gap, so `i` stays put to look at it next.
      if (a->end < cur->start) {
        free_reg[reg_index(a->reg)] = true;
        active[i] = active.back();
        active.pop_back();
      } else {
        ++i;
      }
    }
    bool placed = false;
    // The order of `regs` is the order of preference, since the first one that fits is taken.
    for (u32 i = 0; i < reg_count && !placed; ++i) {
      if (!free_reg[i] || !regalloc_reg_fits(cur, regs[i])) continue;
      free_reg[i] = false;
      cur->reg = regs[i];
      active.push_back(v);
      result = x64_regalloc_assign(status, ra, v, cur->reg);
      placed = true;
    }
    if (!comp_status_is_ok(result)) break;
    if (placed) continue;
    // Victim: the active interval ending last (after the current one) whose
    // register the current interval may hold, so a value that crosses a call
    // never takes a register the call clobbers.
    u64 victim = active.size();
    for (u64 i = 0; i < active.size(); ++i) {
      live_interval* a = &intervals[active[i]];
      // Taking a register from an interval that ends no later would free it no longer than
      // spilling the current one does.
      if (a->end <= cur->end || !regalloc_reg_fits(cur, a->reg)) continue;
      if (victim == active.size() || a->end > intervals[active[victim]].end) victim = i;
    }
    if (victim < active.size()) {
      live_interval* a = &intervals[active[victim]];
      // The victim is spilled over its whole extent, including the part already passed, so its
      // slot must be free from its own start, not from the current position.
      result = regalloc_allocate_spill_slot_colored(status, ra, function, &slots, &slot_count, &slot_capacity, a);
      if (!comp_status_is_ok(result)) break;
      cur->reg = a->reg;
      a->reg = 0;
      // Replaces the register recorded when the victim was placed; left as it was, two overlapping
      // values would appear to share it.
      result = x64_regalloc_assign(status, ra, a->vreg, 0);
      if (!comp_status_is_ok(result)) break;
      // The register passes straight from one interval to the other, so it stays marked as taken
      // and the active entry is simply replaced.
      active[victim] = v;
      result = x64_regalloc_assign(status, ra, v, cur->reg);
      if (!comp_status_is_ok(result)) break;
    } else {
      // A spilled interval holds no register and does not join the active list, so nothing has to
      // be released when it ends.
      cur->reg = 0;
      result = regalloc_allocate_spill_slot_colored(status, ra, function, &slots, &slot_count, &slot_capacity, cur);
      if (!comp_status_is_ok(result)) break;
    }
  }
  // Each failure above leaves the loop by break, so the slot list is freed on those paths too. It
  // belongs to one class, and general and float values therefore share no slots in this scan.
  std::free(slots);
  return result;
}

comp_status regalloc_run_body(comp_status* status, x64_regalloc* ra, machine_function* function) {
  vector_clear(&ra->assignments);
  vector_clear(&ra->spill_bindings);
  // The tree describes a list that the earlier run has freed. A new list could get the same
  // address and length, so the match on those two must not be left to chance.
  std::free(ra->free_slot_tree);
  ra->free_slot_tree = nullptr;
  ra->free_slot_tree_leaves = 0;
  ra->free_slot_tree_list = nullptr;
  ra->free_slot_tree_count = 0;
  ra->slot_map_length = 0;
  u32 length = function->next_vreg ? function->next_vreg : 1;
  if (length > ra->map_capacity) {
    // Grown only: the maps serve the functions after this one too.
    u32 capacity = std::max(length, 2 * ra->map_capacity);
    for (u32** map : {&ra->slot_map, &ra->reg_map, &ra->assignment_index, &ra->binding_index}) {
      // The old contents are dropped rather than copied, because the maps are zeroed for each
      // function anyway. Growing to at least twice the old capacity keeps this rare: from 100, a
      // need for 120 gives 200.
      std::free(*map);
      *map = static_cast<u32*>(heap_alloc(capacity * sizeof(u32)));
    }
    std::free(ra->float_class);
    ra->float_class = static_cast<u8*>(heap_alloc(capacity));
    ra->map_capacity = capacity;
    if (!ra->slot_map || !ra->reg_map || !ra->assignment_index || !ra->binding_index || !ra->float_class) {
      // Some maps may have been allocated and others not. A capacity of 0 makes the next run
      // replace all of them.
      ra->map_capacity = 0;
      return comp_status_fail(status, STATUS_NO_MEMORY, "x64_regalloc_run");
    }
  }
  for (u32* map : {ra->slot_map, ra->reg_map, ra->assignment_index, ra->binding_index})
    std::memset(map, 0, length * sizeof(u32));
  std::memset(ra->float_class, 0, length);
  // From here on the maps are in use. It is set after the zeroing, so nothing can read entries
  // left by the previous function.
  ra->slot_map_length = length;

  if (!regalloc_should_use_fast_linear_intervals(function)) {
    // Marks the float values in its own walk over the function.
    KX_TRY(regalloc_allocate_by_ranges(status, ra, function));
    const regalloc_liveness& live = regalloc_workspace_of(ra)->live;
    return regalloc_rewrite_function(status, ra, function, live.names_scratch.data(), live.names_float);
  }
  // Must come before the scans, which pick their values by this class.
  regalloc_mark_float_class(function, ra->float_class);
  // A huge function: one interval per value from its positions alone.
  std::vector<live_interval> intervals(length);
  u32* calls = nullptr;
  u64 calls_capacity = 0, calls_count = 0;
  KX_TRY(
      regalloc_build_linear_live_intervals(status, function, intervals.data(), &calls, &calls_capacity, &calls_count));
  // A call at the first position counts when the interval goes on past it; a
  // call at the last position does not.
  for (live_interval& it : intervals) {
    if (it.vreg == 0) continue;
    // The first call at or after the start decides, as later ones lie further right. For [5, 9] a
    // call at 5 or 8 counts and one at 9 does not.
    const u32* first = std::lower_bound(calls, calls + calls_count, it.start);
    it.crosses_call = first != calls + calls_count && *first < it.end;
  }
  std::free(calls);

  regalloc_fixed_ranges fixed;
  regalloc_collect_fixed_ranges(function, &fixed);
  for (live_interval& it : intervals) {
    if (it.vreg == 0) continue;
    // Both register classes are entered in one mask, before either scan, so the fit test needs no
    // knowledge of the value's class.
    for (u32 reg : kAllocatable)
      if (regalloc_fixed_overlaps(&fixed, reg, it.start, it.end)) it.blocked_mask |= machine_register_bit(reg);
    for (u32 reg : kXmmAllocatable)
      if (regalloc_fixed_overlaps(&fixed, reg, it.start, it.end)) it.blocked_mask |= machine_register_bit(reg);
  }

  // The classes do not compete for registers, so each gets a scan of its own. Both add to the same
  // assignments and bindings, which the rewrite then reads.
  KX_TRY(regalloc_linear_scan(status, ra, function, intervals, kAllocatable, kAllocatableCount, 0));
  KX_TRY(regalloc_linear_scan(status, ra, function, intervals, kXmmAllocatable, kXmmAllocatableCount, 1));
  return regalloc_rewrite_function(status, ra, function);
}

}  // namespace

comp_status x64_regalloc_run(comp_status* status, x64_regalloc* ra, machine_function* function) {
  if (!ra || !function) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "x64_regalloc_run");
  // The standard containers used below report lack of memory by throwing; here it becomes the same
  // status that failed heap calls return, so callers see no exception for it.
  try {
    return regalloc_run_body(status, ra, function);
  } catch (const std::bad_alloc&) {
    return comp_status_fail(status, STATUS_NO_MEMORY, "x64_regalloc_run");
  }
}

}  // namespace korvex
