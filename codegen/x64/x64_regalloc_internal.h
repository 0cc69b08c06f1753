// Pieces that the register allocator's files share: the allocatable
// registers, the walk over a function's instructions, block liveness, and
// the ranges where selection itself holds an allocatable register.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "codegen/x64/x64_regalloc.h"

namespace korvex {

// Past any of these sizes a function is allocated from position-only
// intervals. The liveness builder keeps a blocks-by-vregs bit matrix per
// fact and solves it by passes over every block's successors, so its memory
// grows with blocks * vregs and its time with that times the passes; for a
// huge function that costs far more than the better allocation saves.
inline constexpr u64 kLivenessMaxBlocks = 384;
inline constexpr u64 kLivenessMaxVregs = 4096;
inline constexpr u64 kLivenessMaxInstructions = 12000;
inline constexpr u64 kLivenessMaxBlocksTimesVregs = 1200000;  // about 150 KB per matrix
inline constexpr u64 kLivenessMaxBlocksSquared = 350000;      // implied by kLivenessMaxBlocks today

// Tried in this order by the position-only allocator of huge functions.
// rcx and rdx are allocatable too: where selection itself uses them (call
// arguments, parameters at entry, shift counts, the high half of divisions
// and wide multiplications) they are fixed ranges that values avoid.
inline constexpr u32 kAllocatableCount = 11;
inline constexpr u32 kAllocatable[kAllocatableCount] = {X64_REG_RBX, X64_REG_RSI, X64_REG_RDI, X64_REG_R8,
                                                        X64_REG_R9,  X64_REG_R12, X64_REG_R13, X64_REG_R14,
                                                        X64_REG_R15, X64_REG_RCX, X64_REG_RDX};

// Float values: xmm0..xmm3 (which carry arguments and results and are lost
// in calls) and xmm6..xmm15 (which calls keep, and a function using them
// saves). xmm4 and xmm5 are left out: the spill code of float values uses
// them as scratch registers.
inline constexpr u32 kXmmAllocatableCount = 14;
inline constexpr u32 kXmmAllocatable[kXmmAllocatableCount] = {
    X64_REG_XMM0,  X64_REG_XMM1,  X64_REG_XMM2,  X64_REG_XMM3,  X64_REG_XMM6,  X64_REG_XMM7,  X64_REG_XMM8,
    X64_REG_XMM9,  X64_REG_XMM10, X64_REG_XMM11, X64_REG_XMM12, X64_REG_XMM13, X64_REG_XMM14, X64_REG_XMM15};
inline constexpr u32 kXmmScratch[2] = {X64_REG_XMM4, X64_REG_XMM5};
// The general-purpose registers that spill code takes as scratch.
inline constexpr u64 kScratchMask =
    machine_register_bit(X64_REG_RAX) | machine_register_bit(X64_REG_R10) | machine_register_bit(X64_REG_R11);

inline bool regalloc_is_xmm_reg(u32 reg) { return reg >= X64_REG_XMM0 && reg <= X64_REG_XMM15; }

// Windows x64 keeps rbx, rsi, rdi, r12..r15 and xmm6..xmm15 across a call;
// of the allocatable registers rcx, rdx, r8, r9 and xmm0..xmm3 are lost.
inline bool regalloc_is_call_crossing_reg(u32 reg) {
  return reg == X64_REG_RBX || reg == X64_REG_RSI || reg == X64_REG_RDI || (reg >= X64_REG_R12 && reg <= X64_REG_R15) ||
         (reg >= X64_REG_XMM6 && reg <= X64_REG_XMM15);
}

inline constexpr u64 regalloc_register_mask(const u32* regs, u32 count) {
  u64 mask = 0;
  for (u32 i = 0; i < count; ++i) mask |= machine_register_bit(regs[i]);
  return mask;
}
inline constexpr u64 kAllocatableMask =
    regalloc_register_mask(kAllocatable, kAllocatableCount) | regalloc_register_mask(kXmmAllocatable, kXmmAllocatableCount);

inline bool regalloc_is_allocatable(u32 reg) { return (kAllocatableMask & machine_register_bit(reg)) != 0; }

// The registers an instruction reads without naming them: its opcode's
// column, which only a `ret` (reading its function's result register)
// departs from, so the call is left for that one.
inline u64 regalloc_implicit_reads(const machine_function* function, const machine_instruction* instr) {
  return instr->opcode == MACHINE_OP_RET ? machine_implicit_reads(function, instr->opcode)
                                         : machine_op(instr->opcode).implicit_reads;
}

// Marks in `float_class` (function->next_vreg entries, zeroed) every vreg
// that an operand names as a float value.
void regalloc_mark_float_class(const machine_function* function, u8* float_class);

// The virtual register an operand names: a vreg operand, or the vreg base of
// a memory operand. 0 for anything else. Inline: the allocator asks it of
// every operand in several walks.
inline u32 regalloc_operand_vreg(const machine_operand* op) {
  if (!op) return 0;
  if (op->kind == MACHINE_OPERAND_VREG) return static_cast<u32>(op->value);
  if (op->kind == MACHINE_OPERAND_MEM_INDIRECT && op->base_is_vreg) return op->base;
  return 0;
}
// The virtual register of a memory operand's index, or 0.
inline u32 regalloc_operand_index_vreg(const machine_operand* op) {
  return machine_operand_has_index(op) && op->index_is_vreg ? op->index : 0;
}

// Calls fn(block index, instruction, position) for every instruction, with
// positions counted over the blocks in order.
template <typename Fn>
void regalloc_for_each_instruction(const machine_function* function, Fn&& fn) {
  u32 position = 0;
  for (u64 b = 0; b < function->blocks.count; ++b) {
    machine_block* block = machine_function_block(function, b);
    if (!block) continue;
    for (u64 i = 0; i < block->instructions.count; ++i)
      fn(static_cast<u32>(b), vector_get<machine_instruction>(&block->instructions, i), position++);
  }
}


// The positions of a run of blocks, for range-for.
struct regalloc_block_run {
  const u32* first;
  const u32* last;
  const u32* begin() const { return first; }
  const u32* end() const { return last; }
};

// Bit matrices of liveness facts, one row of W words per block.
struct regalloc_liveness {
  u32 blocks = 0;
  u32 vregs = 0;
  u32 words = 0;
  // The successors of block b are successor_list[successor_start[b] ..
  // successor_start[b + 1]), jump targets in instruction order, then the
  // fall-through.
  std::vector<u32> successor_start, successor_list;
  machine_label_index labels;  // jump targets
  std::vector<u32> block_start, block_end;
  std::vector<u64> use, def, live_in, live_out;
  std::vector<u32> calls;
  std::vector<std::pair<u32, u32>> back_edges;  // (target block start, jump position)
  // With the sets: every virtual register an instruction names, as
  // (vreg << 2) | kAccessUse | kAccessDef, those of position p at
  // accesses[access_start[p] .. access_start[p + 1]) (both lists may run on
  // past the function's last position; only operand 0 is ever written, so
  // only the first access of an instruction may have kAccessDef); and every mov of two
  // or more operands with its block, in instruction order.
  static constexpr u32 kAccessUse = 1, kAccessDef = 2;
  std::vector<u32> accesses, access_start;
  std::vector<std::pair<machine_instruction*, u32>> moves;
  // Per block: 1 when an instruction names rax, r10 or r11, as an operand,
  // an address register or a register it reads or writes unnamed.
  std::vector<u8> names_scratch;
  // Whether an operand names an XMM register or a float value anywhere in
  // the function; when not, rewriting asks no instruction about floats.
  bool names_float = true;

  regalloc_block_run successors(u32 b) const {
    return {successor_list.data() + successor_start[b], successor_list.data() + successor_start[b + 1]};
  }
  u64* row(std::vector<u64>& m, u32 b) { return m.data() + static_cast<u64>(b) * words; }
  bool test(const std::vector<u64>& m, u32 b, u32 v) const {
    return (m[static_cast<u64>(b) * words + v / 64] >> (v % 64)) & 1;
  }
  void set(std::vector<u64>& m, u32 b, u32 v) { m[static_cast<u64>(b) * words + v / 64] |= u64{1} << (v % 64); }
};

// Positions where selection itself uses an allocatable register (argument
// registers set up for a call, parameters read from r8/r9 at entry): an
// interval overlapping such a range must not receive that register.
struct regalloc_fixed_ranges {
  std::vector<std::pair<u32, u32>> ranges[X64_REG_LAST + 1];
  std::vector<u32> prefix_max_end[X64_REG_LAST + 1];
  // Bit r: ranges[r] may be non-empty. Most functions use few fixed
  // registers, so clearing, sorting and converting visit these alone.
  u64 used = 0;
};

// Gathers the fixed ranges instruction by instruction, so that a walk over
// the function made for other facts collects them on the way. The ranges
// come out unsorted; `regalloc_finish_fixed_ranges` sorts them.
class regalloc_fixed_builder {
 public:
  explicit regalloc_fixed_builder(regalloc_fixed_ranges* fixed);
  void begin_block(u32 block, u32 position) {
    open_mask_ = 0;
    block_start_ = position;
    entry_block_ = block == 0;
  }
  // A read of allocatable register `reg` at `position`.
  void read(u32 reg, u32 position) {
    if (open_mask_ & (u64{1} << reg))
      fixed_->ranges[reg][open_[reg]].second = position;
    else
      open_range(reg, position);
  }
  // The reads of an instruction's operands; then, once the caller has
  // walked them, what the instruction reads and writes besides.
  void operands(const machine_instruction* instr, u32 position);
  // `unnamed` holds the registers the instruction reads or writes without
  // naming them (regalloc_implicit_reads and the opcode's implicit writes).
  void after_operands(const machine_function* function, const machine_instruction* instr,
                      const machine_op_info& info, u64 unnamed, u32 position) {
    // Most instructions neither call, nor use an allocatable register
    // without naming it, nor write a register operand.
    if (instr->opcode != MACHINE_OP_CALL && !(unnamed & kAllocatableMask) &&
        !(instr->operand_count > 0 && instr->operands[0].kind == MACHINE_OPERAND_REG))
      return;
    calls_and_writes(function, instr, info, position);
  }

 private:
  void open_range(u32 reg, u32 position);
  void calls_and_writes(const machine_function* function, const machine_instruction* instr,
                        const machine_op_info& info, u32 position);
  void write(u32 reg, u32 position);
  regalloc_fixed_ranges* fixed_;
  u64 open_mask_ = 0;  // registers whose last range in this block is still open
  u64 written_ = 0;    // registers written anywhere so far
  u32 open_[X64_REG_LAST + 1];  // index of the open range, valid where open_mask_ has the bit
  u32 block_start_ = 0;
  bool entry_block_ = false;
};

// Sorts every register's ranges and, when `with_prefix`, fills
// `prefix_max_end` for regalloc_fixed_overlaps.
void regalloc_finish_fixed_ranges(regalloc_fixed_ranges* fixed, bool with_prefix);

// What a walk of regalloc_scan_function gathers besides liveness facts.
struct regalloc_scan_extras {
  regalloc_fixed_ranges* fixed = nullptr;  // the fixed ranges, unsorted
  u8* float_class = nullptr;               // marks as regalloc_mark_float_class does
};

// One walk over the function: block bounds, successors (by jump labels and
// fall-through), calls, back edges, use/def sets
// (unless `with_sets` is false), when given, the position extent of
// every virtual register, and the extras asked for.
void regalloc_scan_function(const machine_function* function, regalloc_liveness* live, live_interval* intervals,
                            bool with_sets = true, const regalloc_scan_extras& extras = {});
void regalloc_solve_liveness(regalloc_liveness* live);

void regalloc_collect_fixed_ranges(const machine_function* function, regalloc_fixed_ranges* fixed);
bool regalloc_fixed_overlaps(const regalloc_fixed_ranges* fixed, u32 reg, u32 start, u32 end);

// Buffers of the allocation, kept from function to function so that an
// ordinary function allocates nothing on the heap once the first functions
// have sized them.
struct regalloc_range_allocator;  // x64_regalloc_scan.cpp
struct regalloc_workspace {
  regalloc_liveness live;
  regalloc_fixed_ranges fixed;
  std::unique_ptr<regalloc_range_allocator> ranges;
  std::vector<u32> held;  // rewriting: the held scratch registers of each instruction of a block
  vector rewritten{};     // rewriting: machine_instruction, the working list of a block
  ~regalloc_workspace();
};
// The allocator's workspace, made on first use.
regalloc_workspace* regalloc_workspace_of(x64_regalloc* ra);

// Allocation for functions of ordinary size: live ranges with holes from
// block liveness, copies coalesced where their values never live at once,
// and a linear scan over the ranges that spills by use frequency.
comp_status regalloc_allocate_by_ranges(comp_status* status, x64_regalloc* ra, machine_function* function);

}  // namespace korvex
