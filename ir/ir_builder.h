// The builder through which every front end writes instructions: a current
// function and block, per-function temp numbering from 1, and control-flow
// edges recorded when a branch is appended.
#pragma once

#include "ir/ir.h"

namespace korvex {

struct ir_builder {
  ir_module* module;
  ir_function* function;
  ir_basic_block* block;  // where emits append; null = none
  u32 next_temp_id;
  // The first failure of an emit that returns no status (a value-producing
  // one, or a call of void result, whose zero value cannot tell): ok while
  // every such emit appended its instruction. Kept until ir_builder_init, so
  // a caller may test it once after a run of emits.
  comp_status failure;
};

comp_status ir_builder_init(comp_status* status, ir_builder* builder, ir_module* module);
void ir_builder_set_function(ir_builder* builder, ir_function* function);
void ir_builder_set_block(ir_builder* builder, ir_basic_block* block);
void ir_builder_dispose(ir_builder* builder);

// Appends a copy of `instruction` to the current block, giving it the next
// temp id when its result type is not void (the caller's record receives the
// id). Returns the result temp, or the zero value.
ir_value ir_builder_emit(ir_value* out, ir_builder* builder, ir_instruction* instruction);

// Value-producing emits: return the result temp, or the zero value (id 0)
// when nothing was appended. The opcode of emit_binary is one of add .. shr,
// that of emit_cmp one of cmp_eq .. cmp_ge (front ends compute them as
// numbers); any other stops the compile as an internal error.
// `aux` carries the instruction's flags (IR_AUX_NO_SIGNED_WRAP).
ir_value ir_builder_emit_binary(ir_value* out, ir_builder* builder, u32 opcode, const ir_type* result_type,
                                const ir_value* lhs, const ir_value* rhs, const text_span* span, u32 aux = 0);
ir_value ir_builder_emit_cmp(ir_value* out, ir_builder* builder, u32 opcode, const ir_value* lhs,
                             const ir_value* rhs, const text_span* span);
ir_value ir_builder_emit_const_int(ir_value* out, ir_builder* builder, const ir_type* type, i64 value,
                                   const text_span* span);
ir_value ir_builder_emit_const_float(ir_value* out, ir_builder* builder, const ir_type* type, double value,
                                     const text_span* span);
ir_value ir_builder_emit_load(ir_value* out, ir_builder* builder, const ir_value* address,
                              const ir_type* result_type, const text_span* span);
// A load of a volatile object: a load carrying IR_AUX_VOLATILE.
ir_value ir_builder_emit_volatile_load(ir_value* out, ir_builder* builder, const ir_value* address,
                                       const ir_type* result_type, const text_span* span);
ir_value ir_builder_emit_alloca(ir_value* out, ir_builder* builder, const ir_type* slot_type,
                                const text_span* span);
ir_value ir_builder_emit_dynamic_alloca(ir_value* out, ir_builder* builder, const ir_value* size,
                                        const text_span* span);
ir_value ir_builder_emit_gep(ir_value* out, ir_builder* builder, const ir_value* base, const ir_value* offset,
                             const ir_type* result_type, const text_span* span);
// Converts by value: integers extend by the source's signedness or
// truncate, integer <-> float convert numerically, f32 <-> f64 convert.
ir_value ir_builder_emit_cast(ir_value* out, ir_builder* builder, const ir_value* value, const ir_type* target,
                              const text_span* span);
// Reinterprets the bits of `value` as `target` (same width), e.g. an f64 as
// its IEEE pattern in an i64. A cast carrying IR_AUX_BITCAST.
ir_value ir_builder_emit_bitcast(ir_value* out, ir_builder* builder, const ir_value* value, const ir_type* target,
                                 const text_span* span);
ir_value ir_builder_emit_call(ir_value* out, ir_builder* builder, const string_view* callee,
                              const ir_type* return_type, const ir_value* arguments, u64 argument_count,
                              const text_span* span);
ir_value ir_builder_emit_call_value(ir_value* out, ir_builder* builder, const ir_value* callee,
                                    const ir_type* return_type, const ir_value* arguments, u64 argument_count,
                                    const text_span* span);
ir_value ir_builder_emit_arg(ir_value* out, ir_builder* builder, u32 index, const ir_type* type,
                             const text_span* span);
ir_value ir_builder_emit_phi(ir_value* out, ir_builder* builder, const ir_type* type, const text_span* span);

// Status-returning emits for instructions without a result.
comp_status ir_builder_emit_store(comp_status* status, ir_builder* builder, const ir_value* address,
                                  const ir_value* value, const text_span* span);
// A store to a volatile object: a store carrying IR_AUX_VOLATILE.
comp_status ir_builder_emit_volatile_store(comp_status* status, ir_builder* builder, const ir_value* address,
                                           const ir_value* value, const text_span* span);
// lifetime.start or lifetime.end (`opcode`) of the slot at `address`.
comp_status ir_builder_emit_lifetime(comp_status* status, ir_builder* builder, ir_opcode opcode,
                                     const ir_value* address, const text_span* span);
comp_status ir_builder_emit_stack_free(comp_status* status, ir_builder* builder, const ir_value* size,
                                       const text_span* span);
comp_status ir_builder_emit_return(comp_status* status, ir_builder* builder, u8 has_value, const ir_value* value,
                                   const text_span* span);
comp_status ir_builder_emit_branch(comp_status* status, ir_builder* builder, ir_basic_block* target,
                                   const text_span* span);
comp_status ir_builder_emit_cond_branch(comp_status* status, ir_builder* builder, const ir_value* condition,
                                        ir_basic_block* then_block, ir_basic_block* else_block,
                                        const text_span* span);
// Adds (incoming, predecessor) to the phi of the current block whose result
// id is phi->id. Records no edge.
comp_status ir_builder_phi_add_incoming(comp_status* status, ir_builder* builder, const ir_value* phi,
                                        const ir_value* incoming, ir_basic_block* predecessor);

}  // namespace korvex
