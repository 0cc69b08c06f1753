#include "ir/ir_builder.h"

#include <cstdlib>
#include <cstring>

namespace korvex {

static bool ir_builder_ok(const comp_status& s) { return s.code == STATUS_OK; }

comp_status ir_builder_init(comp_status* status, ir_builder* builder, ir_module* module) {
  if (!builder || !module) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "ir_builder_init");
  *builder = ir_builder{};
  builder->module = module;
  builder->next_temp_id = 1;
  return comp_status_ok(status);
}

void ir_builder_set_function(ir_builder* builder, ir_function* function) {
  if (!builder) return;
  builder->function = function;
  builder->block = nullptr;
  builder->next_temp_id = 1;
}

void ir_builder_set_block(ir_builder* builder, ir_basic_block* block) {
  if (builder) builder->block = block;
}

void ir_builder_dispose(ir_builder* builder) {
  if (builder) *builder = ir_builder{};
}

static ir_value ir_builder_zero(ir_value* out) {
  ir_value v{};
  if (out) *out = v;
  return v;
}

ir_value ir_builder_emit(ir_value* out, ir_builder* builder, ir_instruction* instruction) {
  if (!builder || !builder->block || !instruction) return ir_builder_zero(out);
  bool has_result = instruction->result_type.kind != IR_TYPE_VOID;
  if (has_result) instruction->result_id = builder->next_temp_id++;
  comp_status s;
  if (!ir_builder_ok(ir_block_append(&s, builder->block, instruction)) || !has_result) return ir_builder_zero(out);
  return ir_value_make_temp(out, instruction->result_id, &instruction->result_type);
}

static comp_status ir_builder_push_value_operand(comp_status* status, ir_instruction* instruction,
                                                 const ir_value* value) {
  return ir_instruction_add_value_operand(status, instruction, value);
}

static comp_status ir_builder_push_block_operand(comp_status* status, ir_instruction* instruction,
                                                 ir_basic_block* block) {
  return ir_instruction_add_block_operand(status, instruction, block);
}

// The callee name of a direct call: a NUL-terminated copy with the name's
// exact length. It lives in the module arena, so copies of the instruction
// can share it and nothing has to free it one by one.
static comp_status ir_builder_push_symbol_operand(comp_status* status, ir_builder* builder,
                                                  ir_instruction* instruction, const string_view* name) {
  u64 length = name ? name->length : 0;
  char* copy = nullptr;
  if (builder->module && builder->module->arena)
    copy = static_cast<char*>(arena_alloc(builder->module->arena, length + 1, 1));
  else
    copy = static_cast<char*>(std::malloc(length + 1));  // a module without arena: the copy outlives it
  if (!copy) return comp_status_fail(status, STATUS_NO_MEMORY, "symbol_operand");
  if (length) std::memcpy(copy, name->data, length);
  copy[length] = '\0';
  string_view symbol{copy, length};
  return ir_instruction_add_symbol_operand(status, instruction, &symbol);
}

// Emits an instruction with up to two value operands.
static ir_value ir_builder_emit_values(ir_value* out, ir_builder* builder, u32 opcode, const ir_type* type,
                                       const ir_value* a, const ir_value* b, const text_span* span, u32 aux = 0) {
  if (!builder || !builder->block) return ir_builder_zero(out);
  ir_instruction instruction;
  ir_instruction_make(&instruction, opcode, type, span);
  instruction.aux = aux;
  comp_status s;
  bool ok = true;
  if (a) ok = ir_builder_ok(ir_builder_push_value_operand(&s, &instruction, a));
  if (ok && b) ok = ir_builder_ok(ir_builder_push_value_operand(&s, &instruction, b));
  ir_value result = ok ? ir_builder_emit(out, builder, &instruction) : ir_builder_zero(out);
  ir_instruction_dispose(&instruction);
  return result;
}

ir_value ir_builder_emit_binary(ir_value* out, ir_builder* builder, u32 opcode, const ir_type* result_type,
                                const ir_value* lhs, const ir_value* rhs, const text_span* span) {
  ir_value zero{};
  return ir_builder_emit_values(out, builder, opcode, result_type, lhs ? lhs : &zero, rhs ? rhs : &zero, span);
}

ir_value ir_builder_emit_cmp(ir_value* out, ir_builder* builder, u32 opcode, const ir_value* lhs,
                             const ir_value* rhs, const text_span* span) {
  ir_type b = ir_type_bool();
  return ir_builder_emit_binary(out, builder, opcode, &b, lhs, rhs, span);
}

ir_value ir_builder_emit_const_int(ir_value* out, ir_builder* builder, const ir_type* type, i64 value,
                                   const text_span* span) {
  ir_value c;
  ir_value_make_const_int(&c, type, value);
  return ir_builder_emit_values(out, builder, IR_OP_CONST, type, &c, nullptr, span);
}

ir_value ir_builder_emit_const_float(ir_value* out, ir_builder* builder, const ir_type* type, double value,
                                     const text_span* span) {
  ir_value c;
  ir_value_make_const_float(&c, type, value);
  return ir_builder_emit_values(out, builder, IR_OP_CONST, type, &c, nullptr, span);
}

ir_value ir_builder_emit_load(ir_value* out, ir_builder* builder, const ir_value* address,
                              const ir_type* result_type, const text_span* span) {
  ir_value zero{};
  return ir_builder_emit_values(out, builder, IR_OP_LOAD, result_type, address ? address : &zero, nullptr, span);
}

ir_value ir_builder_emit_alloca(ir_value* out, ir_builder* builder, const ir_type* slot_type,
                                const text_span* span) {
  return ir_builder_emit_values(out, builder, IR_OP_ALLOCA, slot_type, nullptr, nullptr, span);
}

ir_value ir_builder_emit_dynamic_alloca(ir_value* out, ir_builder* builder, const ir_value* size,
                                        const text_span* span) {
  ir_type p = ir_type_ptr();
  ir_value zero{};
  return ir_builder_emit_values(out, builder, IR_OP_ALLOCA_DYNAMIC, &p, size ? size : &zero, nullptr, span);
}

ir_value ir_builder_emit_gep(ir_value* out, ir_builder* builder, const ir_value* base, const ir_value* offset,
                             const ir_type* result_type, const text_span* span) {
  ir_value zero{};
  return ir_builder_emit_values(out, builder, IR_OP_GEP, result_type, base ? base : &zero,
                                offset ? offset : &zero, span);
}

ir_value ir_builder_emit_cast(ir_value* out, ir_builder* builder, const ir_value* value, const ir_type* target,
                              const text_span* span) {
  ir_value zero{};
  return ir_builder_emit_values(out, builder, IR_OP_CAST, target, value ? value : &zero, nullptr, span);
}

ir_value ir_builder_emit_bitcast(ir_value* out, ir_builder* builder, const ir_value* value, const ir_type* target,
                                 const text_span* span) {
  ir_value zero{};
  return ir_builder_emit_values(out, builder, IR_OP_CAST, target, value ? value : &zero, nullptr, span,
                                IR_AUX_BITCAST);
}

static ir_value ir_builder_emit_call_common(ir_value* out, ir_builder* builder, const string_view* name,
                                            const ir_value* callee, const ir_type* return_type,
                                            const ir_value* arguments, u64 argument_count,
                                            const text_span* span) {
  if (!builder || !builder->block) return ir_builder_zero(out);
  ir_instruction instruction;
  ir_instruction_make(&instruction, IR_OP_CALL, return_type, span);
  comp_status s;
  bool ok = callee ? ir_builder_ok(ir_builder_push_value_operand(&s, &instruction, callee))
                   : ir_builder_ok(ir_builder_push_symbol_operand(&s, builder, &instruction, name));
  for (u64 i = 0; ok && i < argument_count; ++i)
    ok = arguments && ir_builder_ok(ir_builder_push_value_operand(&s, &instruction, &arguments[i]));
  ir_value result = ok ? ir_builder_emit(out, builder, &instruction) : ir_builder_zero(out);
  ir_instruction_dispose(&instruction);
  return result;
}

ir_value ir_builder_emit_call(ir_value* out, ir_builder* builder, const string_view* callee,
                              const ir_type* return_type, const ir_value* arguments, u64 argument_count,
                              const text_span* span) {
  return ir_builder_emit_call_common(out, builder, callee, nullptr, return_type, arguments, argument_count, span);
}

ir_value ir_builder_emit_call_value(ir_value* out, ir_builder* builder, const ir_value* callee,
                                    const ir_type* return_type, const ir_value* arguments, u64 argument_count,
                                    const text_span* span) {
  ir_value zero{};
  return ir_builder_emit_call_common(out, builder, nullptr, callee ? callee : &zero, return_type, arguments,
                                     argument_count, span);
}

ir_value ir_builder_emit_arg(ir_value* out, ir_builder* builder, u32 index, const ir_type* type,
                             const text_span* span) {
  ir_type i64_type = ir_type_i64();
  ir_value position;
  ir_value_make_const_int(&position, &i64_type, index);
  return ir_builder_emit_values(out, builder, IR_OP_ARG, type, &position, nullptr, span);
}

ir_value ir_builder_emit_phi(ir_value* out, ir_builder* builder, const ir_type* type, const text_span* span) {
  return ir_builder_emit_values(out, builder, IR_OP_PHI, type, nullptr, nullptr, span);
}

// Appends a void instruction with the given operands straight to the block.
static comp_status ir_builder_append_void(comp_status* status, ir_builder* builder, u32 opcode,
                                          const ir_value* a, const ir_value* b, const text_span* span) {
  ir_instruction instruction;
  ir_type v = ir_type_void();
  ir_instruction_make(&instruction, opcode, &v, span);
  comp_status s = comp_status_ok(status);
  if (a) s = ir_builder_push_value_operand(status, &instruction, a);
  if (ir_builder_ok(s) && b) s = ir_builder_push_value_operand(status, &instruction, b);
  if (ir_builder_ok(s)) s = ir_block_append(status, builder->block, &instruction);
  ir_instruction_dispose(&instruction);
  return s;
}

comp_status ir_builder_emit_store(comp_status* status, ir_builder* builder, const ir_value* address,
                                  const ir_value* value, const text_span* span) {
  if (!builder || !builder->block) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "ir_builder_emit_store");
  ir_value zero{};
  return ir_builder_append_void(status, builder, IR_OP_STORE, address ? address : &zero, value ? value : &zero,
                                span);
}

comp_status ir_builder_emit_stack_free(comp_status* status, ir_builder* builder, const ir_value* size,
                                       const text_span* span) {
  if (!builder || !builder->block)
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "ir_builder_emit_stack_free");
  ir_value zero{};
  return ir_builder_append_void(status, builder, IR_OP_STACK_FREE, size ? size : &zero, nullptr, span);
}

comp_status ir_builder_emit_return(comp_status* status, ir_builder* builder, u8 has_value, const ir_value* value,
                                   const text_span* span) {
  if (!builder || !builder->block) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "ir_builder_emit_return");
  ir_value zero{};
  return ir_builder_append_void(status, builder, IR_OP_RET, has_value ? (value ? value : &zero) : nullptr, nullptr,
                                span);
}

// Appends a branch with an optional condition and its targets, then records
// the edges: all successors first, then the predecessor entries in the same
// order. Duplicates are kept (a brcond with equal targets lists both).
static comp_status ir_builder_append_branch(comp_status* status, ir_builder* builder, u32 opcode,
                                            const ir_value* condition, ir_basic_block* const* targets,
                                            u32 target_count, const text_span* span) {
  ir_instruction instruction;
  ir_type v = ir_type_void();
  ir_instruction_make(&instruction, opcode, &v, span);
  comp_status s = comp_status_ok(status);
  if (condition) s = ir_builder_push_value_operand(status, &instruction, condition);
  for (u32 i = 0; ir_builder_ok(s) && i < target_count; ++i)
    s = ir_builder_push_block_operand(status, &instruction, targets[i]);
  if (ir_builder_ok(s)) s = ir_block_append(status, builder->block, &instruction);
  ir_instruction_dispose(&instruction);
  if (!ir_builder_ok(s)) return s;
  ir_basic_block* from = builder->block;
  for (u32 i = 0; i < target_count; ++i)
    if (!ir_builder_ok(vector_push(status, &from->successors, &targets[i]))) return *status;
  for (u32 i = 0; i < target_count; ++i)
    if (!ir_builder_ok(vector_push(status, &targets[i]->predecessors, &from))) return *status;
  return comp_status_ok(status);
}

comp_status ir_builder_emit_branch(comp_status* status, ir_builder* builder, ir_basic_block* target,
                                   const text_span* span) {
  if (!builder || !builder->block || !target)
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "ir_builder_emit_branch");
  ir_basic_block* targets[1] = {target};
  return ir_builder_append_branch(status, builder, IR_OP_BR, nullptr, targets, 1, span);
}

comp_status ir_builder_emit_cond_branch(comp_status* status, ir_builder* builder, const ir_value* condition,
                                        ir_basic_block* then_block, ir_basic_block* else_block,
                                        const text_span* span) {
  if (!builder || !builder->block || !then_block || !else_block)
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "ir_builder_emit_cond_branch");
  ir_basic_block* targets[2] = {then_block, else_block};
  ir_value zero{};
  return ir_builder_append_branch(status, builder, IR_OP_BRCOND, condition ? condition : &zero, targets, 2, span);
}

comp_status ir_builder_phi_add_incoming(comp_status* status, ir_builder* builder, const ir_value* phi,
                                        const ir_value* incoming, ir_basic_block* predecessor) {
  if (!builder || !builder->block || !predecessor || !phi)
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "ir_builder_phi_add_incoming");
  ir_basic_block* block = builder->block;
  for (u64 i = block->instructions.count; i-- > 0;) {
    ir_instruction* instruction = vector_get<ir_instruction>(&block->instructions, i);
    if (phi->id == 0 || instruction->result_id != phi->id) continue;
    ir_value zero{};
    if (!ir_builder_ok(ir_builder_push_value_operand(status, instruction, incoming ? incoming : &zero)))
      return *status;
    return ir_builder_push_block_operand(status, instruction, predecessor);
  }
  return comp_status_fail(status, STATUS_NOT_FOUND, "phi instruction not found in current block");
}

}  // namespace korvex
