// Shared state and helpers of the instruction-selection files.
#pragma once

#include <map>
#include <span>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "codegen/x64/isel.h"
#include "ir/loop_forest.h"

namespace korvex {

// One use of a temp: the instruction and the operand position.
struct isel_use {
  const ir_instruction* user;
  u32 operand;
  u32 block;  // IR block position of the user
};

// A chain of equality tests of one value against constants, dispatched by
// one range check and a jump through a table.
struct isel_switch_table {
  const ir_value* selector;
  i64 low;                  // the smallest constant; entry i stands for low + i
  std::vector<u64> targets;  // IR block position of each entry
  u64 otherwise;             // where values without an entry go
};

// A set of IR result ids of one function, one flag per id (ids are dense
// within a function): no hashing, and a set reused for the next function
// keeps its storage.
struct isel_id_set {
  std::vector<u8> member;
  void reset(u64 ids) { member.assign(ids, 0); }
  bool count(u32 id) const { return id < member.size() && member[id] != 0; }
  void insert(u32 id) {
    if (id >= member.size()) member.resize(u64{id} + 1, 0);
    member[id] = 1;
  }
  void erase(u32 id) {
    if (id < member.size()) member[id] = 0;
  }
};

// IR result id -> an instruction, dense like isel_id_set; null for none.
struct isel_id_instructions {
  std::vector<const ir_instruction*> at;
  void reset(u64 ids) { at.assign(ids, nullptr); }
  const ir_instruction* find(u32 id) const { return id < at.size() ? at[id] : nullptr; }
  bool count(u32 id) const { return find(id) != nullptr; }
  // The first instruction given for an id stays.
  void emplace(u32 id, const ir_instruction* instr) {
    if (id >= at.size()) at.resize(u64{id} + 1, nullptr);
    if (!at[id]) at[id] = instr;
  }
};

// A loop of the function: its head, the loop around it, and the block that
// enters it (kept while selecting, which forms invariant addresses there).
struct isel_loop {
  u32 head;       // IR block position
  u32 parent;     // the innermost loop holding this one, UINT32_MAX for none
  u32 preheader;  // the one block outside that jumps to the head, and only there; UINT32_MAX for none
  u32 enter, leave;  // numbers of a walk of the loop tree: a holds b when a.enter <= b.enter and b.leave <= a.leave
  bool natural;   // the head dominates every block of the loop
};

// An address that moves by the same amount on every turn of a loop:
// `base + scale * (counter * factor + offset)` with the counter a phi of the
// loop's head that steps by a constant, and base, factor and offset known
// before the loop (`b[k][j]`'s row `b + 1200 * k`, or `y + 8 * (k * n + j)`
// where C's signed arithmetic does not wrap). It lives in a register of its
// own, formed in the preheader and advanced at the head on every entry, so
// the turn computes nothing: the register always holds the address for the
// counter's current value, wherever in or after the loop it is read.
// How many invariant values an index of a stepped address may add or
// subtract, and the most instructions it is made of (a scale, a widening,
// the additions and a product).
constexpr u32 kMaxIndexOffsets = 2;
constexpr u32 kMaxIndexSteps = kMaxIndexOffsets + 3;

struct isel_stepped_address {
  const ir_instruction* gep;      // base + the index's bytes; bound to `pointer` instead of being selected
  const ir_value* base;
  const ir_instruction* counter;  // the phi in the loop's head
  const ir_value* start;          // the counter's value entering from the preheader
  const ir_value* factor;         // the counter's multiplier in the index when a value; null for a constant
  const ir_value* offsets[kMaxIndexOffsets];  // added to the counter's product in the index; null for none
  bool subtracts[kMaxIndexOffsets];           // that offset is subtracted instead
  i64 scale;                      // bytes per unit of the index
  i64 stride;                     // bytes per unit of the counter, when the factor is a constant
  i64 counter_step;               // what the counter adds on a turn
  u32 preheader, head;            // IR block positions
  // The index's steps from the gep down to the counter's product, each
  // left unselected when only stepped addresses read it.
  const ir_instruction* steps[kMaxIndexSteps];
  machine_operand pointer;        // made when selection starts
  machine_operand step;           // bytes per turn: an immediate, or a register made in the preheader
};

struct isel_loop_nest {
  std::vector<isel_loop> loops;  // each parent before its children
  std::vector<u32> innermost;    // by IR block position: its innermost loop, UINT32_MAX for none
};

// The selector's whole view of one function: its analysis, made before any
// instruction is selected (definitions and uses, loops, fused compares,
// folded addresses, values left unextended), and what selection records as
// it goes (the value of each IR result, phi copies, shared quotients).
struct isel_function_state {
  // The value map: the machine operand of each IR result.
  std::vector<value_binding> bindings;
  // By result id: position in bindings plus one, 0 when not bound.
  std::vector<u32> index;
  std::vector<phi_copy> phi_copies;
  ir_function* function;
  // Incoming parameters, copied out of their registers or stack cells at
  // entry; parameter i is parameters[i].
  std::vector<machine_operand> parameters;
  // Compares whose only use is the conditional branch ending their block:
  // result id -> the compare. The branch sets the flags itself and jumps on
  // them, so the compare's value is never materialised.
  isel_id_instructions fused_compares;
  // The function moves rsp itself (dynamic allocation): each call then
  // reserves its own argument area below rsp instead of using the frame's.
  bool moves_stack_pointer = false;
  // The loops are looked for and invariant address arithmetic moved before
  // them (x64_isel::hoist_invariants).
  bool hoist_invariants = true;
  // x64_isel::loops_as_forest.
  bool loops_as_forest = false;
  // By IR block position: whether the block lies in a loop, and how many
  // loops hold it.
  std::vector<u8> block_in_loop;
  std::vector<u32> loop_depth;
  isel_loop_nest loops;
  // Loop-invariant address arithmetic selected before its loop: by result
  // id, the IR block position whose closing branch it is selected before
  // (UINT32_MAX: selected in its own block; empty when nothing moves); the
  // moved instructions of block b are hoist_list[hoist_start[b] ..
  // hoist_start[b + 1]), in selection order.
  std::vector<u32> hoisted_to;
  std::vector<u32> hoist_start;
  std::vector<const ir_instruction*> hoist_list;
  // Addresses stepped beside their loop's counter, in the order of their
  // preheaders; by result id, those geps and the products only they read,
  // which are not selected.
  std::vector<isel_stepped_address> stepped;
  std::vector<u32> stepped_by_head;  // positions in `stepped`, in the order of the heads
  isel_id_set stepped_skipped;
  // By IR block position: the block's one predecessor, or UINT32_MAX when it
  // has none or several (a chain of these leads up to a dominating branch).
  std::vector<u32> sole_predecessor;
  // By IR block position: the block's immediate dominator, UINT32_MAX for
  // the entry and for blocks never reached.
  std::vector<u32> immediate_dominator;
  // By temp id (ids are dense within a function): the defining instruction,
  // the number of uses, and the uses themselves, those of temp t being
  // use_list[use_start[t] .. use_start[t + 1]).
  std::vector<const ir_instruction*> defs;
  std::vector<u32> uses;
  std::vector<u32> use_start;
  std::vector<isel_use> use_list;
  // Address arithmetic folded into memory operands ([base + index * scale
  // + displacement]): geps used only as load and store addresses (or as the
  // base of such geps), and the shifts, small multiplications and constant
  // additions that only form gep offsets. Neither is selected on its own.
  isel_id_set folded_geps;
  isel_id_set absorbed_offsets;
  // Globals whose address several geps start from: loaded once at entry
  // into a register that the function keeps.
  std::unordered_map<std::string_view, machine_operand> symbol_registers;
  // Narrow results of add, sub, mul, shl and narrowing casts (and phis of
  // them) whose every use reads only their low bits: they are left
  // unextended.
  isel_id_set unextended;
  // Narrowing casts of a value known to fit the narrow type (a counter
  // stepped by a constant from a value bounded by a branch on the way): the
  // source's register already holds the value extended, by result id.
  isel_id_set fitting_narrowings;
  // Widening casts whose result is read only in the source's own bits (it
  // feeds 64-bit additions, subtractions, products, logic and left shifts
  // whose results are narrowed back, as `x++` on an int is): they read no
  // upper bit of their source, which may then stay unextended, and take the
  // source's register as it is, by result id.
  isel_id_set low_widenings;
  // Loads whose only use is an operand of an arithmetic instruction later in
  // their block, with no store or call between: the operation reads the
  // memory itself (`mulsd x, [m]`, `imul r32, [m]`), by result id. Float
  // add, sub, mul and div read their right operand so; integer add, sub and
  // mul of 32 or 64 bits, and 64-bit and, or and xor, either operand of
  // those that commute.
  isel_id_instructions folded_loads;
  // Remainders by a power of two and `and`s whose every use is a test of
  // equality with 0: not selected; each test reads the bits they keep
  // itself (`test x, 2^k - 1`, `test x, y`), by result id.
  isel_id_instructions zero_tested;
  // Quotients by constants computed with a magic multiplier, by machine
  // block, dividend (value kind and id), divisor and signedness: a division
  // and a remainder of the same operands in one block share one quotient.
  std::map<std::tuple<const machine_block*, u32, u32, i64, bool>, machine_operand> quotients;
  // Switches dispatched through a table, by the IR block position of the
  // chain's first test; by IR block position, the later tests of those
  // chains, which the table replaces and which are not selected.
  std::unordered_map<u64, isel_switch_table> switch_tables;
  std::vector<u8> switch_skipped;
  // Working lists of the planning passes, by result id, kept here so their
  // storage serves the next function too.
  std::vector<u32> load_era;
  std::vector<u32> use_fill;
  // What the scan's one walk over the function finds for the planning
  // passes, in the order of the function: each instruction with its IR block
  // position, and for an arithmetic instruction the operands that are loads
  // of its block with no write since (kLoadedRight, kLoadedLeft).
  struct noted_instruction {
    const ir_instruction* instr;
    u32 block;
    u32 loaded;
  };
  static constexpr u32 kLoadedRight = 1, kLoadedLeft = 2;
  // The geps, shl, mul and add instructions (address folding looks at no
  // other); the add, sub, mul, shl, phi, arg, call and cast instructions
  // (extension planning looks at no other); the arithmetic instructions that
  // may read an operand from memory.
  std::vector<noted_instruction> address_candidates, extension_candidates, memory_candidates;
  // The rem and and instructions (zero-test planning looks at no other).
  std::vector<const ir_instruction*> zero_test_candidates;
  // Each use of a temp in the order of the function, before the uses are
  // grouped by temp.
  struct noted_use {
    u32 id;
    isel_use use;
  };
  std::vector<noted_use> noted_uses;
  // The function's `arg` instructions, and the parameter ids named as
  // values (one entry per naming), found by the scan before selection.
  std::vector<const ir_instruction*> arguments;
  std::vector<u32> named_parameters;
  // Working lists of the block walks (selection order, predecessors, loops,
  // switch chains) and of the extension planning, refilled for each function
  // and kept so their storage serves the next one.
  struct order_visit {
    u64 block;
    u64 next;  // the block's successor to look at next
  };
  // The working list a block is selected into: lent to each block in turn
  // and kept with the state, so a function's first block finds it grown.
  struct isel_block_list {
    vector list{nullptr, sizeof(machine_instruction), 0, 0, nullptr};
    isel_block_list() = default;
    isel_block_list(const isel_block_list&) = delete;
    isel_block_list& operator=(const isel_block_list&) = delete;
    ~isel_block_list() { vector_dispose(&list); }
  };
  struct {
    std::vector<u64> order, postorder, rank, predecessor_start, predecessor_list, fill, stamp, work;
    // The blocks each block's terminator jumps to, in operand order: those
    // of block b are successor_list[successor_start[b] .. successor_start[b + 1]).
    std::vector<u64> successor_start, successor_list;
    std::vector<order_visit> stack;
    std::vector<std::pair<u64, u64>> back_edges;
    // The dominator tree: children of block b are dominator_children[
    // dominator_first[b] .. dominator_first[b + 1]), with walk numbers and depths
    // (once isel_number_dominators has run for the function), and the
    // searches' working room.
    bool dominators_numbered = false;
    std::vector<u32> dominator_first, dominator_children, dominator_in, dominator_out, dominator_depth, dominator_work;
    // The loops as a forest, when loop_forest is set; by head, the loop's
    // depth and its number in the loop nest.
    bool loop_forest = false;
    korvex::loop_forest loops;
    // Set when the loops are neither few enough to walk one by one nor a
    // forest: loop_depth is then an estimate from the selection order
    // (loop_depth_change is its working room) and no loop nest is made.
    bool loops_estimated = false;
    std::vector<i32> loop_depth_change;
    std::vector<u32> loop_head_depth, loop_id_of_head;
    std::vector<std::pair<u64, u64>> loop_heads;
    std::vector<u8> seen, claimed, in_chain;
    std::vector<u32> incoming_copies, def_block, candidates, place, hoist_fill, stepped_per_loop;
    std::vector<u8> kept;
    isel_id_set read_at_stepped_start;  // values read in forming stepped addresses
    std::vector<const ir_instruction*> moved;
    std::vector<const ir_instruction*> widenings;
    std::vector<u64> chain, targets;
    std::vector<std::pair<i64, u64>> cases;
    isel_block_list selection;
  } scratch;
};

struct isel_context {
  arena* allocator;  // for names of blocks made by selection
  machine_function* function;
  machine_block* block;
  isel_function_state* state;
  text_span span;
};

// The position of an IR block in its function's list (the block's own
// index), or UINT64_MAX for a null block or one the function does not hold.
inline u64 isel_block_position(const ir_function* function, const ir_basic_block* block) {
  if (!block || block->index >= ir_function_block_count(function) || ir_function_block_at(function, block->index) != block)
    return UINT64_MAX;
  return block->index;
}

// The instructions of a block and the operands of an instruction, both
// held in place in their lists.
inline std::span<const ir_instruction> isel_instructions(const ir_basic_block* block) {
  if (!block || !block->instructions.count) return {};
  return {static_cast<const ir_instruction*>(block->instructions.data), block->instructions.count};
}
inline std::span<const ir_operand> isel_operands(const ir_instruction* instr) {
  if (!instr || !instr->operands.count) return {};
  return {static_cast<const ir_operand*>(instr->operands.data), instr->operands.count};
}

// The value of operand `index` of an instruction, or null when it is none.
inline const ir_value* isel_value_operand(const ir_instruction* instr, u64 index) {
  const ir_operand* op = ir_instruction_operand_at(instr, index);
  return op && op->kind == IR_OPERAND_VALUE ? &op->value : nullptr;
}

// The defining instruction of a temp (null when none) and its uses. These
// and the small tests below run for nearly every operand, so they are inline.
inline const ir_instruction* isel_def(const isel_function_state* state, u32 id) {
  return id < state->defs.size() ? state->defs[id] : nullptr;
}
std::span<const isel_use> isel_users(const isel_function_state* state, u32 id);

inline const value_binding* isel_find_value(const isel_function_state* state, u32 id) {
  if (id >= state->index.size() || state->index[id] == 0) return nullptr;
  return &state->bindings[state->index[id] - 1];
}
void isel_bind_value_ex(isel_function_state* state, u32 id, const machine_operand* operand, u8 is_address);
void isel_bind_value(isel_function_state* state, u32 id, const machine_operand* operand);

// The operand standing for an IR value as selected so far (a temp not yet
// bound gets a fresh virtual register). May be a stack slot or symbol.
machine_operand isel_map_ir_value(isel_context* c, const ir_value* value);
bool isel_ir_value_is_address(const isel_function_state* state, const ir_value* value);

// The IR value as data in a register or an encodable immediate: addresses
// are materialised with lea, wide immediates moved into a register.
comp_status isel_value_in_reg_or_imm(comp_status* status, isel_context* c, const ir_value* value,
                                     machine_operand* out);
// The IR value as data in a register (immediates too).
comp_status isel_value_in_reg(comp_status* status, isel_context* c, const ir_value* value, machine_operand* out);

machine_operand isel_new_vreg(isel_context* c);
// A virtual register of the float class (an XMM register once allocated);
// width 32 for single precision.
machine_operand isel_new_xmm_vreg(isel_context* c, u32 width);
// A fresh virtual register of the class a value of `type` lives in.
machine_operand isel_new_vreg_for(isel_context* c, const ir_type* type);
inline u32 isel_float_width(const ir_type* type) { return type && type->kind == IR_TYPE_F32 ? 32 : 64; }
machine_operand isel_make_reg(u32 id);
machine_operand isel_make_xmm_reg(u32 id, u32 width);
inline bool isel_is_float_type(const ir_type* type) {
  return type && (type->kind == IR_TYPE_F32 || type->kind == IR_TYPE_F64);
}
bool isel_ir_type_is_unsigned(const ir_type* type);
bool isel_ir_operand_is_unsigned(const ir_operand* operand);
inline u32 isel_type_width(const ir_type* type) { return !type || type->bits == 0 ? 64 : type->bits; }
// An integer constant extended from its type's width by the type's signedness.
i64 isel_normalized_int(const ir_value* value);

comp_status isel_emit(comp_status* status, isel_context* c, machine_opcode opcode, const machine_operand* a,
                      const machine_operand* b, u32 cond = 0);
comp_status isel_emit_mov(comp_status* status, isel_context* c, const machine_operand* dst,
                          const machine_operand* src);
// Re-extends a 64-bit register holding a value of `type` from the type's width
// by its signedness (movsx, movzx, movsxd or a 32-bit mov); nothing for
// 64-bit, float, void and bool types.
comp_status isel_normalize(comp_status* status, isel_context* c, const machine_operand* reg, const ir_type* type);

// Whether a compare can be fused with a conditional branch: its relation is
// one condition code on the flags it sets.
bool isel_compare_fuses_with_branch(const ir_instruction* compare);
// An integer compare of two 32-bit values: it reads only their low halves.
bool isel_compare_is_32_bit(const ir_instruction* compare);
// A cast of an integer to a narrower one (not a bit-cast).
bool isel_cast_is_narrowing(const ir_instruction* cast);
// Whether a value is known to be 0 or 1 (a compare result, a conversion of
// one, a constant 0 or 1, or a phi of such values).
bool isel_value_is_zero_or_one(const isel_function_state& state, const ir_value* value);
// Emits the cmp (or ucomis) of a compare and gives the condition code under
// which the compare holds.
comp_status isel_emit_compare_flags(comp_status* status, isel_context* c, const ir_instruction* compare, u32* cond);

// Multipliers for division by a constant d (|d| >= 2, not a power of two)
// of `width`-bit values (32 or 64). Signed: q = high(x * multiplier), plus x
// when d > 0 and the multiplier is negative, minus x when d < 0 and it is
// positive, shifted right arithmetically by `shift`, plus 1 when negative.
// Unsigned: t = high(x * multiplier); q = t >> shift, or with `add` (the
// multiplier needed width + 1 bits) ((x - t) / 2 + t) >> (shift - 1).
struct isel_signed_magic {
  i64 multiplier;  // sign-extended from the width
  u32 shift;
};
struct isel_unsigned_magic {
  u64 multiplier;
  bool add;
  u32 shift;
};
isel_signed_magic isel_signed_magic_for(i64 d, u32 width);
isel_unsigned_magic isel_unsigned_magic_for(u64 d, u32 width);

// div or rem whose divisor is an integer constant other than 0, selected
// without a divide instruction; *selected says whether it was.
comp_status isel_select_divide_by_constant(comp_status* status, isel_context* c, const ir_instruction* instr,
                                           bool* selected);

comp_status isel_select_arith_op(comp_status* status, isel_context* c, const ir_instruction* instr);
comp_status isel_select_control_op(comp_status* status, isel_context* c, const ir_instruction* instr);
comp_status isel_select_float_op(comp_status* status, isel_context* c, const ir_instruction* instr);
comp_status isel_select_mem_op(comp_status* status, isel_context* c, const ir_instruction* instr);

// Immediate dominators, and the loops each block lies in (block_in_loop,
// loop_depth), from the successors and selection order already found.
void isel_mark_loop_blocks(ir_function* function, const std::vector<u64>& order, isel_function_state* state);
// The loops of the function, nested, with their preheaders (the loops'
// blocks, predecessors, back edges and dominators must be known); none when
// isel_mark_loop_blocks only estimated them.
void isel_find_loop_nest(ir_function* function, isel_function_state* state);
// Numbers the dominator tree of the function being selected, once, for
// isel_block_dominates: whether IR block a dominates IR block b (a block
// never reached dominates none and is dominated by none).
void isel_number_dominators(isel_function_state* state);
bool isel_block_dominates(const isel_function_state* state, u64 a, u64 b);
// Finds the loop-invariant address arithmetic to select before its loop,
// and moves the blocks the scan noted for it (uses must be known; before
// the other planning).
void isel_plan_invariants(ir_function* function, isel_function_state* state);
// Whether the instruction is selected before the loop it stands in.
inline bool isel_is_hoisted(const isel_function_state* state, u32 id) {
  return id < state->hoisted_to.size() && state->hoisted_to[id] != UINT32_MAX;
}
// Finds the addresses to step beside a loop counter (after the extensions
// are planned, whose fitting narrowings tell counters that do not wrap).
void isel_plan_stepped_addresses(ir_function* function, isel_function_state* state);
// The first value of the stepped addresses of the loops that block
// `preheader` enters, before its closing branch, and their step at the start
// of loop head `head`.
bool isel_starts_stepped_addresses(const isel_function_state* state, u64 preheader);
comp_status isel_start_stepped_addresses(comp_status* status, isel_context* c, u64 preheader);
comp_status isel_advance_stepped_addresses(comp_status* status, isel_context* c, u64 head);
// Finds the folded geps, absorbed offsets and globals to keep in registers
// among the address candidates the scan noted (defs and users must be known).
void isel_plan_addresses(isel_function_state* state);
// Loads the addresses of the kept globals at the function's entry.
comp_status isel_load_symbol_registers(comp_status* status, isel_context* c);
// A value left unextended (only its low bits are kept) is extended into a
// register of its own, for a use that reads it whole; `value` is its
// register and becomes the extended one.
comp_status isel_extend_if_unextended(comp_status* status, isel_context* c, const ir_value* source,
                                      machine_operand* value);
// Finds the chains of equality tests dense enough for a table (compares
// must be fused already); `order` is the selection order.
void isel_plan_switch_tables(ir_function* function, const std::vector<u64>& order, isel_function_state* state);
// The range check and table jump that end the chain's first block, in place
// of its conditional branch.
comp_status isel_select_switch_table(comp_status* status, isel_context* c, const isel_switch_table& table);
// Finds the narrow results that may stay unextended among the extension
// candidates the scan noted (users must be known).
void isel_plan_extensions(isel_function_state* state);
// Finds the loads that their one user reads from memory directly among the
// memory candidates the scan noted (uses must be known).
void isel_plan_memory_operands(isel_function_state* state);
// Finds the remainders and `and`s that only tests against 0 read, among the
// candidates the scan noted (after the memory operands are planned).
void isel_plan_zero_tests(isel_function_state* state);
// The memory operand a folded load reads.
comp_status isel_folded_load_operand(comp_status* status, isel_context* c, const ir_instruction* load,
                                     machine_operand* out);

// A float value in a float-class virtual register: its own when it has one,
// else its bits (a constant, or a register holding them) moved over.
comp_status isel_float_in_xmm(comp_status* status, isel_context* c, const ir_value* value, machine_operand* out);
// Copies a float value into a given XMM register.
comp_status isel_load_float_operand(comp_status* status, isel_context* c, const machine_operand* xmm,
                                    const ir_value* value);

}  // namespace korvex
