// The optimizer: the pass lists of the optimisation levels, and the
// function passes with the helpers they share.
//
// Passes rewrite in place: an instruction that goes away becomes `nop` (or
// `const`), its result id is mapped to the replacing value, and uses are
// rewritten at the end of the pass. Only dead-code elimination deletes
// instructions. New temps are numbered from the largest result id plus 1.
#pragma once

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "ir/ir.h"
#include "ir/pass_manager.h"

namespace korvex {

struct optimizer {
  korvex::pass_manager* pass_manager;
  u32 level;
};

comp_status optimizer_init(comp_status* status, optimizer* opt, pass_manager* manager, u32 level);
// Registers the built-in passes of the level (level 0: none; above 3: -O3).
comp_status optimizer_build_default(comp_status* status, optimizer* opt);
comp_status optimizer_run(comp_status* status, optimizer* opt, ir_module* module);
void optimizer_dispose(optimizer* opt);

// Whether a pass of that name is in the pass list of some level.
bool optimizer_has_pass(string_view name);
// The names of the passes of every level, each once, in run order and
// joined by ", ".
std::string optimizer_pass_names();

// Prints "KORVEX optimization pipeline (-O<level>):" and the pass list of
// the level to `stream` (standard output when null), as "--print-pipeline"
// shows it.
comp_status optimizer_print_pipeline_for_level(comp_status* status, u32 level, FILE* stream);

// ---- function passes (context is ignored; null function is a no-op) -------

comp_status optimizer_constant_fold_function(comp_status* status, void* context, ir_function* function);
comp_status optimizer_cfg_simplify_function(comp_status* status, void* context, ir_function* function);
comp_status optimizer_sccp_light_function(comp_status* status, void* context, ir_function* function);
comp_status optimizer_sroa_light_function(comp_status* status, void* context, ir_function* function);
comp_status optimizer_mem2reg_function(comp_status* status, void* context, ir_function* function);
comp_status optimizer_split_critical_edges_function(comp_status* status, void* context, ir_function* function);
comp_status optimizer_gvn_function(comp_status* status, void* context, ir_function* function);
comp_status optimizer_licm_function(comp_status* status, void* context, ir_function* function);
comp_status optimizer_loop_strength_reduction_function(comp_status* status, void* context, ir_function* function);
comp_status optimizer_instcombine_function(comp_status* status, void* context, ir_function* function);
comp_status optimizer_local_cse_function(comp_status* status, void* context, ir_function* function);
comp_status optimizer_strength_reduction_function(comp_status* status, void* context, ir_function* function);
comp_status optimizer_dse_light_function(comp_status* status, void* context, ir_function* function);
comp_status optimizer_dce_function(comp_status* status, void* context, ir_function* function);

// ---- replacement maps -----------------------------------------------------

struct optimizer_value_replacement {
  u32 id;  // result id of the temp being replaced
  ir_value value;
};

// A replacement map: entries in insertion order (lookups take the first
// entry of an id), with an index by id so that a lookup is one load.
struct optimizer_replacement_map {
  vector entries;  // optimizer_value_replacement
  std::vector<u64> first;  // by id: position of its first entry + 1; 0 = none
};

comp_status optimizer_map_init(comp_status* status, optimizer_replacement_map* map, u64 capacity);
comp_status optimizer_map_add(comp_status* status, optimizer_replacement_map* map, u32 id, const ir_value* value);
const optimizer_value_replacement* optimizer_map_find(const optimizer_replacement_map* map, u32 id);
void optimizer_map_dispose(optimizer_replacement_map* map);

// One step, no chains: every temp operand with an entry takes the entry's value.
void optimizer_replace_uses_in_function(ir_function* function, const optimizer_replacement_map* map);
// Follows chains (at most 256 steps, so a cyclic map cannot hang).
ir_value optimizer_resolve_replacement_value(const optimizer_replacement_map* map, ir_value value);
void optimizer_apply_replacements_to_instruction(ir_instruction* instruction, const optimizer_replacement_map* map);
// Every use in the function, following chains: what the passes apply at
// their end, so that no use is left naming a temp whose own replacement was
// recorded later (definitions need not come before uses in block order).
void optimizer_replace_uses_resolved(ir_function* function, const optimizer_replacement_map* map);

// Replacement during a pass that visits every instruction once and adds
// entries only for the result of the instruction it visits: each visit
// applies the map, and keeps the instruction for the end when one of its
// uses names a temp not visited yet (its entry may come later) or a chain
// cut short. Every other use is final, so the end rewrites only those kept,
// not the whole function again.
struct optimizer_replacement_walk {
  std::vector<u8> visited;  // by result id
  std::vector<ir_instruction*> pending;

  void visit(ir_instruction* instruction, const optimizer_replacement_map* map);
  // An operand added to an instruction already visited.
  void revisit(ir_instruction* instruction) { pending.push_back(instruction); }
  // Applies the map `rounds` times to each kept instruction (once each), as
  // that many walks of the whole function would.
  void finish(const optimizer_replacement_map* map, u32 rounds);
};

// Every instruction of a pass goes through here, so it is inline.
inline void optimizer_replacement_walk::visit(ir_instruction* instruction, const optimizer_replacement_map* map) {
  auto* operands = static_cast<ir_operand*>(instruction->operands.data);
  const u64 known = map->first.size();
  const u64 seen = visited.size();
  bool keep = false;
  for (u64 k = 0; k < instruction->operands.count; ++k) {
    ir_operand* op = &operands[k];
    if (op->kind != IR_OPERAND_VALUE || op->value.kind != IR_VALUE_TEMP || op->value.id == 0) continue;
    u32 id = op->value.id;
    if (id < known && map->first[id] != 0) {
      op->value = optimizer_resolve_replacement_value(map, op->value);
      if (op->value.kind != IR_VALUE_TEMP || op->value.id == 0) continue;
      id = op->value.id;
      keep |= id < known && map->first[id] != 0;
    }
    keep |= id >= seen || !visited[id];
  }
  if (keep) pending.push_back(instruction);
  if (const u32 id = instruction->result_id; id != 0) {
    if (id >= seen) visited.resize(std::max<u64>(u64{id} + 1, 2 * seen), 0);
    visited[id] = 1;
  }
}

// ---- classes, constants, types --------------------------------------------

// The opcode classes are asked of every instruction by most passes, so they
// are inline; an opcode outside the table still stops in ir_op.
inline const ir_op_info& optimizer_op(u32 opcode) { return opcode < IR_OP_COUNT ? kIrOps[opcode] : ir_op(opcode); }
inline bool optimizer_instr_is_terminator(const ir_instruction* instruction) {
  return instruction && ir_opcode_is_terminator(instruction->opcode);
}
// A volatile load counts as one: it stays even when nothing uses its value.
inline bool optimizer_instr_has_side_effects(const ir_instruction* instruction) {
  return instruction && (optimizer_op(instruction->opcode).has_side_effects || ir_instruction_is_volatile(instruction));
}
bool optimizer_operand_is_const_int(const ir_operand* operand, i64* out);
// Passes keep tables indexed by result id; ids beyond this bound (never made
// by the builder, which numbers from 1) fail the pass with status 7 instead
// of asking for gigabytes.
inline constexpr u32 OPTIMIZER_MAX_TABLE_ID = 1u << 26;
comp_status optimizer_check_id_range(comp_status* status, u32 max_id);
bool optimizer_ir_type_equal(const ir_type* a, const ir_type* b);
bool optimizer_ir_type_is_promotable_scalar(const ir_type* type);
bool optimizer_ir_type_is_integer_or_ptr(const ir_type* type);
bool optimizer_value_can_coerce_to_type(const ir_value* value, const ir_type* type);
ir_value optimizer_coerce_value_to_type(const ir_value* value, const ir_type* type);
ir_value optimizer_zero_value_for_type(const ir_type* type);
// The i64 payload reduced to the width of `type`: sign-extended from that
// width when signed, zero-extended otherwise (bool and ptr are unsigned).
i64 optimizer_normalize_int(const ir_type* type, i64 value);
// Division, shifts and compares on the type are unsigned: a pointer, a bool,
// or an integer type not marked signed.
bool optimizer_type_is_unsigned(const ir_type* type);

bool optimizer_value_equal(const ir_value* a, const ir_value* b);
bool optimizer_operand_equal(const ir_operand* a, const ir_operand* b);
inline bool optimizer_opcode_is_commutative(u32 opcode) { return optimizer_op(opcode).is_commutative; }
inline bool optimizer_cse_is_candidate(const ir_instruction* instruction) {
  return instruction && instruction->result_id != 0 && optimizer_op(instruction->opcode).is_pure;
}
bool optimizer_instr_same_expression(const ir_instruction* a, const ir_instruction* b);
inline bool optimizer_opcode_may_write_memory(u32 opcode) { return optimizer_op(opcode).writes_memory; }

// Folds a two-constant-operand instruction to the constant of its result
// type (truncated to the result width). False when it does not fold.
bool optimizer_try_fold_instruction(const ir_instruction* instruction, i64* out);
// Evaluates a cast (or bitcast) of a constant; false when it cannot.
bool optimizer_cast_const_value(const ir_instruction* cast, const ir_value* value, ir_value* out);

// ---- instruction and block editing ----------------------------------------

void optimizer_make_nop(ir_instruction* instruction);
comp_status optimizer_rewrite_instr_to_const(comp_status* status, ir_instruction* instruction,
                                             const ir_value* value);
// Inserts a by-value copy that takes over the instruction's operand storage.
comp_status optimizer_block_insert_instruction_at(comp_status* status, ir_basic_block* block, u64 index,
                                                  const ir_instruction* instruction);
// Inserts a deep copy (new operand list).
comp_status optimizer_block_insert_instruction_clone_at(comp_status* status, ir_basic_block* block, u64 index,
                                                        const ir_instruction* instruction);
u64 optimizer_phi_insert_index(const ir_basic_block* block);
bool optimizer_vector_contains_block(const vector* blocks, const ir_basic_block* block);
comp_status optimizer_vector_push_block_unique(comp_status* status, vector* blocks, ir_basic_block* block);

// ---- edges kept in the IR -------------------------------------------------

void optimizer_cfg_clear_edges(ir_function* function);
comp_status optimizer_cfg_add_edge(comp_status* status, ir_basic_block* from, ir_basic_block* to);
// Recomputes every block's predecessor and successor lists from the
// terminators (no duplicate entries).
comp_status optimizer_cfg_rebuild(comp_status* status, ir_function* function);
// The same on a pass's entry, skipped when the pass manager vouches that the
// passes before left the edges current.
comp_status optimizer_cfg_rebuild_on_entry(comp_status* status, ir_function* function);
u64 optimizer_block_index(const ir_function* function, const ir_basic_block* block);

}  // namespace korvex
