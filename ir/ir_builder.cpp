/*
 * Builds IR instructions one at a time at the end of a current block, working from a builder that
 * holds the module, function, block, next temp id and first recorded failure. A caller initialises
 * the builder, sets a function and then a block, and calls the emit functions, which fill an
 * opcode, result type, span and operands and append them. Emitters that yield a value return a
 * temp, or a zero value when nothing was produced, with a failed append kept in the builder;
 * stores, returns and branches report through a status instead. Branches also record the control
 * flow edges between blocks, and phis start empty and get their incoming pairs later.
 */
#include "ir/ir_builder.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "support/heap.h"

namespace korvex {

comp_status ir_builder_init(comp_status* status, ir_builder* builder, ir_module* module) {
  if (!builder || !module) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "ir_builder_init");
  *builder = ir_builder{};
  builder->module = module;
  // Temp ids start at 1 because 0 means no result: void instructions from ir_builder_emit_values
  // get 0, and ir_builder_phi_add_incoming refuses to match it.
  builder->next_temp_id = 1;
  return comp_status_ok(status);
}

// Clears the block, so value emitters return zero and status emitters fail until
// ir_builder_set_block is called. Ids restart at 1, which makes a temp id unique within one
// function and not across the module. A failure noted earlier stays in the builder.
void ir_builder_set_function(ir_builder* builder, ir_function* function) {
  if (!builder) return;
  builder->function = function;
  builder->block = nullptr;
  builder->next_temp_id = 1;
}

// The id counter is left alone here, so temps keep distinct ids while the caller moves between
// blocks of the same function. A null block is accepted and puts the builder back into the state
// where nothing can be emitted.
void ir_builder_set_block(ir_builder* builder, ir_basic_block* block) {
  if (builder) builder->block = block;
}

// Resets the fields, including the noted failure, and frees nothing: the module, function and
// blocks are plain pointers that the builder does not own.
void ir_builder_dispose(ir_builder* builder) {
  if (builder) *builder = ir_builder{};
}

// The result for every path that yields no value. It is written to out when the caller gave one
// and also returned, so callers may use either.
static ir_value ir_builder_zero(ir_value* out) {
  ir_value v{};
  if (out) *out = v;
  return v;
}

// The builder makes its operands on the stack and hands them to the block in
// one step, so each instruction costs one operand allocation.
static ir_operand ir_builder_value_operand(const ir_value* value) {
  ir_operand operand{};
  operand.kind = IR_OPERAND_VALUE;
  operand.value = *value;
  return operand;
}

// Makes an instruction without operands; they travel beside it to ir_builder_emit_operands. A null
// type or span leaves that field at its default.
static ir_instruction ir_builder_header(ir_opcode opcode, const ir_type* type, const text_span* span, u32 aux = 0) {
  ir_instruction header{};
  header.opcode = opcode;
  if (type) header.result_type = *type;
  if (span) header.span = *span;
  header.aux = aux;
  return header;
}

// Notes the first failed emit; the zero value the emit returns says no more.
static ir_value ir_builder_failed(ir_value* out, ir_builder* builder, const comp_status& cause) {
  if (comp_status_is_ok(builder->failure)) builder->failure = cause;
  return ir_builder_zero(out);
}

// Appends the instruction; a non-void one gets the next temp id, which is
// returned as its value.
static ir_value ir_builder_emit_operands(ir_value* out, ir_builder* builder, ir_instruction* header,
                                        const ir_operand* operands, u64 count) {
  // The result type alone decides whether a temp is made. A void instruction keeps the result_id
  // it arrived with and uses up no number.
  bool has_result = header->result_type.kind != IR_TYPE_VOID;
  if (has_result) header->result_id = builder->next_temp_id++;
  comp_status s;
  if (!comp_status_is_ok(ir_block_append_operands(&s, builder->block, header, operands, count)))
    return ir_builder_failed(out, builder, s);
  if (!has_result) return ir_builder_zero(out);
  return ir_value_make_temp(out, header->result_id, &header->result_type);
}

// Emits an instruction the caller has filled in, operands included. The new id is written into the
// caller's instruction as well, so emitting the same object twice overwrites the first id.
ir_value ir_builder_emit(ir_value* out, ir_builder* builder, ir_instruction* instruction) {
  if (!builder || !builder->block || !instruction) return ir_builder_zero(out);
  return ir_builder_emit_operands(out, builder, instruction, static_cast<const ir_operand*>(instruction->operands.data),
                                  instruction->operands.count);
}

// This and the next helper extend an instruction that is already in a block, as needed for phis.
// The other emitters know their operand count before they append.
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
static bool ir_builder_symbol_copy(ir_builder* builder, const string_view* name, string_view* out) {
  // A null name is treated as an empty one. The name "add" has length 3 and takes 4 bytes, the
  // last for the NUL, while the view handed back still says 3.
  u64 length = name ? name->length : 0;
  char* copy = nullptr;
  if (builder->module && builder->module->arena)
    copy = static_cast<char*>(arena_alloc(builder->module->arena, length + 1, 1));
  else
    copy = static_cast<char*>(heap_alloc(length + 1));  // a module without arena: the copy outlives it
  if (!copy) return false;
  // An empty name may come with a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (length) std::memcpy(copy, name->data, length);
  copy[length] = '\0';
  *out = string_view{copy, length};
  return true;
}

// Fills a value operand in place, as ir_builder_value_operand makes it.
static void ir_builder_put_value_operand(ir_operand* slot, const ir_value* value) {
  *slot = ir_operand{};
  slot->kind = IR_OPERAND_VALUE;
  slot->value = *value;
}

// Appends an instruction with up to two value operands (a, then b) straight
// into the block's room; null when it could not be appended.
static ir_instruction* ir_builder_append_values(comp_status* status, ir_builder* builder, ir_opcode opcode,
                                                const ir_type* type, const ir_value* a, const ir_value* b,
                                                const text_span* span, u32 aux) {
  // The room asked for must equal the number of slots written below, so both count the same
  // non-null pointers. A null operand is left out altogether and not stored as an empty one.
  ir_instruction* instruction = ir_block_append_room(status, builder->block, (a ? 1 : 0) + (b ? 1 : 0));
  if (!instruction) return nullptr;
  instruction->opcode = opcode;
  if (type) instruction->result_type = *type;
  if (span) instruction->span = *span;
  instruction->aux = aux;
  auto* operands = static_cast<ir_operand*>(instruction->operands.data);
  // The running count packs the operands: with a and b they land in slots 0 and 1, with b alone it
  // lands in slot 0. Callers that need fixed positions therefore pass a zero value in place of
  // null.
  u64 count = 0;
  if (a) ir_builder_put_value_operand(&operands[count++], a);
  if (b) ir_builder_put_value_operand(&operands[count++], b);
  return instruction;
}

// Emits an instruction with up to two value operands; a non-void one gets
// the next temp id, which is returned as its value.
static ir_value ir_builder_emit_values(ir_value* out, ir_builder* builder, ir_opcode opcode, const ir_type* type,
                                       const ir_value* a, const ir_value* b, const text_span* span, u32 aux = 0) {
  if (!builder || !builder->block) return ir_builder_zero(out);
  // A missing type counts as void here, so the instruction is appended but yields no temp.
  const bool has_result = type && type->kind != IR_TYPE_VOID;
  // The id is taken before the append and not given back if that fails, so ids can have gaps but
  // are not reused within a function. If the counter is 5 and the append fails, the next result is
  // 6.
  const u32 id = has_result ? builder->next_temp_id++ : 0;
  comp_status s;
  ir_instruction* instruction = ir_builder_append_values(&s, builder, opcode, type, a, b, span, aux);
  if (!instruction) return ir_builder_failed(out, builder, s);
  instruction->result_id = id;
  if (!has_result) return ir_builder_zero(out);
  return ir_value_make_temp(out, id, type);
}

// Front ends compute these opcodes as numbers; one of another family is a
// fault of the caller, which must not turn into some other instruction.
static ir_opcode ir_builder_checked_opcode(u32 opcode, bool belongs, const char* function) {
  if (!belongs) internal_error(function, "opcode %u (%s) does not belong here", opcode, ir_opcode_name(opcode));
  return static_cast<ir_opcode>(opcode);
}

// Accepts compares too, because ir_builder_emit_cmp comes through here. A null operand becomes a
// zero value, which keeps lhs in slot 0 and rhs in slot 1.
ir_value ir_builder_emit_binary(ir_value* out, ir_builder* builder, u32 opcode, const ir_type* result_type,
                                const ir_value* lhs, const ir_value* rhs, const text_span* span, u32 aux) {
  ir_opcode op = ir_builder_checked_opcode(opcode, ir_opcode_is_binary(opcode) || ir_opcode_is_compare(opcode),
                                           "ir_builder_emit_binary");
  ir_value zero{};
  return ir_builder_emit_values(out, builder, op, result_type, lhs ? lhs : &zero, rhs ? rhs : &zero, span, aux);
}

// Narrows the check to compares before handing on, since the binary emitter would also accept
// arithmetic opcodes. The result type is fixed to bool whatever the operand types are.
ir_value ir_builder_emit_cmp(ir_value* out, ir_builder* builder, u32 opcode, const ir_value* lhs,
                             const ir_value* rhs, const text_span* span) {
  ir_opcode op = ir_builder_checked_opcode(opcode, ir_opcode_is_compare(opcode), "ir_builder_emit_cmp");
  ir_type b = ir_type_bool();
  return ir_builder_emit_binary(out, builder, op, &b, lhs, rhs, span);
}

// A constant becomes an instruction of its own: the literal is its single operand and the caller
// gets a temp, so later code handles it like any other computed value.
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

// Uses the same opcode as a plain load; only the aux flag tells them apart. Code that copies or
// rewrites a load has to carry aux along, or the access loses its volatile mark.
ir_value ir_builder_emit_volatile_load(ir_value* out, ir_builder* builder, const ir_value* address,
                                       const ir_type* result_type, const text_span* span) {
  ir_value zero{};
  return ir_builder_emit_values(out, builder, IR_OP_LOAD, result_type, address ? address : &zero, nullptr, span,
                                IR_AUX_VOLATILE);
}

// The slot type is used as the result type, so the returned temp is given the type of what is
// stored and not a pointer type. The dynamic form below has no slot type and gives its temp ptr.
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

// The base is operand 0 and the offset operand 1. The offset is passed on as given, with no
// scaling by the result type.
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

// Shares its opcode with the ordinary cast and differs by IR_AUX_BITCAST, so code that handles
// casts must look at aux before it treats one as a value conversion.
ir_value ir_builder_emit_bitcast(ir_value* out, ir_builder* builder, const ir_value* value, const ir_type* target,
                                 const text_span* span) {
  ir_value zero{};
  return ir_builder_emit_values(out, builder, IR_OP_CAST, target, value ? value : &zero, nullptr, span,
                                IR_AUX_BITCAST);
}

// Both kinds of call end up here. A non-null callee means a call through a value; a null one means
// a direct call by name. Either way the callee is operand 0 and argument i is operand i + 1.
static ir_value ir_builder_emit_call_common(ir_value* out, ir_builder* builder, const string_view* name,
                                            const ir_value* callee, const ir_type* return_type,
                                            const ir_value* arguments, u64 argument_count,
                                            const text_span* span) {
  if (!builder || !builder->block) return ir_builder_zero(out);
  // A count without an array is turned down before a symbol is copied or an id taken, so the
  // builder stays as it was.
  if (argument_count && !arguments) return ir_builder_zero(out);
  // Most calls take a few arguments: their operands stay on the stack.
  ir_operand local[8];
  std::vector<ir_operand> spill;
  ir_operand* operands = local;
  // The callee needs a slot too, so seven arguments fill the local array exactly (7 + 1 = 8) and
  // eight need nine slots and go to the vector. The vector is declared outside this branch because
  // operands points into it until the emit is done.
  if (argument_count + 1 > 8) {
    spill.resize(argument_count + 1);
    operands = spill.data();
  }
  if (callee) {
    operands[0] = ir_builder_value_operand(callee);
  } else {
    string_view symbol;
    // The copy is made before the emit takes an id, so running out of memory here leaves the
    // numbering untouched. It is noted in the builder in the same way as a failed append.
    if (!ir_builder_symbol_copy(builder, name, &symbol)) {
      comp_status cause;
      return ir_builder_failed(out, builder, comp_status_fail(&cause, STATUS_NO_MEMORY, "symbol_operand"));
    }
    operands[0] = ir_operand{};
    operands[0].kind = IR_OPERAND_SYMBOL;
    operands[0].symbol = symbol;
  }
  for (u64 i = 0; i < argument_count; ++i) operands[i + 1] = ir_builder_value_operand(&arguments[i]);
  ir_instruction header = ir_builder_header(IR_OP_CALL, return_type, span);
  return ir_builder_emit_operands(out, builder, &header, operands, argument_count + 1);
}

ir_value ir_builder_emit_call(ir_value* out, ir_builder* builder, const string_view* callee,
                              const ir_type* return_type, const ir_value* arguments, u64 argument_count,
                              const text_span* span) {
  return ir_builder_emit_call_common(out, builder, callee, nullptr, return_type, arguments, argument_count, span);
}

// A null callee must be replaced before the shared code sees it, because there a null would select
// the direct call by name.
ir_value ir_builder_emit_call_value(ir_value* out, ir_builder* builder, const ir_value* callee,
                                    const ir_type* return_type, const ir_value* arguments, u64 argument_count,
                                    const text_span* span) {
  ir_value zero{};
  return ir_builder_emit_call_common(out, builder, nullptr, callee ? callee : &zero, return_type, arguments,
                                     argument_count, span);
}

// The parameter index travels as a constant i64 operand and not in aux: index 2 gives an IR_OP_ARG
// whose only operand is the constant 2. The type is that of the parameter and becomes the type of
// the temp.
ir_value ir_builder_emit_arg(ir_value* out, ir_builder* builder, u32 index, const ir_type* type,
                             const text_span* span) {
  ir_type i64_type = ir_type_i64();
  ir_value position;
  ir_value_make_const_int(&position, &i64_type, index);
  return ir_builder_emit_values(out, builder, IR_OP_ARG, type, &position, nullptr, span);
}

// Starts without operands, because an incoming value from a loop's back edge may not exist yet.
// Keep the returned temp: ir_builder_phi_add_incoming finds the phi by its id.
ir_value ir_builder_emit_phi(ir_value* out, ir_builder* builder, const ir_type* type, const text_span* span) {
  return ir_builder_emit_values(out, builder, IR_OP_PHI, type, nullptr, nullptr, span);
}

// Appends a void instruction with the given operands straight to the block.
static comp_status ir_builder_append_void(comp_status* status, ir_builder* builder, ir_opcode opcode,
                                          const ir_value* a, const ir_value* b, const text_span* span, u32 aux = 0) {
  ir_type v = ir_type_void();
  // The cause of a failed append is already in status and is read back from there, so status must
  // not be null. Unlike value emitters, this path leaves builder->failure unchanged, and the
  // caller has to check the result.
  if (!ir_builder_append_values(status, builder, opcode, &v, a, b, span, aux)) return *status;
  return comp_status_ok(status);
}

// The address is operand 0 and the stored value operand 1. Null for either becomes a zero value,
// so a store has two operands in that order.
comp_status ir_builder_emit_store(comp_status* status, ir_builder* builder, const ir_value* address,
                                  const ir_value* value, const text_span* span) {
  if (!builder || !builder->block) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "ir_builder_emit_store");
  ir_value zero{};
  return ir_builder_append_void(status, builder, IR_OP_STORE, address ? address : &zero, value ? value : &zero,
                                span);
}

// Differs from the plain store by the volatile flag in aux, matching the volatile load.
comp_status ir_builder_emit_volatile_store(comp_status* status, ir_builder* builder, const ir_value* address,
                                           const ir_value* value, const text_span* span) {
  if (!builder || !builder->block)
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "ir_builder_emit_volatile_store");
  ir_value zero{};
  return ir_builder_append_void(status, builder, IR_OP_STORE, address ? address : &zero, value ? value : &zero,
                                span, IR_AUX_VOLATILE);
}

comp_status ir_builder_emit_stack_free(comp_status* status, ir_builder* builder, const ir_value* size,
                                       const text_span* span) {
  if (!builder || !builder->block)
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "ir_builder_emit_stack_free");
  ir_value zero{};
  return ir_builder_append_void(status, builder, IR_OP_STACK_FREE, size ? size : &zero, nullptr, span);
}

// Stricter than the store: a null address is an error and not a zero value. A wrong opcode is
// reported through the status here, where the binary and compare emitters raise an internal error.
comp_status ir_builder_emit_lifetime(comp_status* status, ir_builder* builder, ir_opcode opcode,
                                     const ir_value* address, const text_span* span) {
  if (!builder || !builder->block || !address || !ir_opcode_is_lifetime_marker(opcode))
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "ir_builder_emit_lifetime");
  return ir_builder_append_void(status, builder, opcode, address, nullptr, span);
}

// has_value decides the shape, not the pointer. When it is 0 the return has no operands even if a
// value was passed; when it is set and value is null, the return carries a zero value.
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
static comp_status ir_builder_append_branch(comp_status* status, ir_builder* builder, ir_opcode opcode,
                                            const ir_value* condition, ir_basic_block* const* targets,
                                            u32 target_count, const text_span* span) {
  // This check comes before anything is appended, so a rejected call leaves both the block and the
  // edges unchanged.
  if (target_count > 2) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "ir_builder_append_branch");
  ir_type v = ir_type_void();
  // A plain branch asks for 1 slot and a conditional one for 3: the condition in slot 0, the then
  // target in slot 1 and the else target in slot 2.
  ir_instruction* instruction = ir_block_append_room(status, builder->block, (condition ? 1 : 0) + target_count);
  if (!instruction) return *status;
  instruction->opcode = opcode;
  instruction->result_type = v;
  if (span) instruction->span = *span;
  auto* operands = static_cast<ir_operand*>(instruction->operands.data);
  u64 count = 0;
  if (condition) ir_builder_put_value_operand(&operands[count++], condition);
  for (u32 i = 0; i < target_count; ++i) {
    operands[count] = ir_operand{};
    operands[count].kind = IR_OPERAND_BLOCK;
    operands[count].block = targets[i];
    ++count;
  }
  // The edges are written once the instruction is in the block, so a failed append leaves no edge
  // behind. If both targets of a brcond are block B, B gets this block twice among its
  // predecessors, which matches the two entries in the successors.
  ir_basic_block* from = builder->block;
  for (u32 i = 0; i < target_count; ++i) KX_TRY(vector_push(status, &from->successors, &targets[i]));
  for (u32 i = 0; i < target_count; ++i) KX_TRY(vector_push(status, &targets[i]->predecessors, &from));
  return comp_status_ok(status);
}

comp_status ir_builder_emit_branch(comp_status* status, ir_builder* builder, ir_basic_block* target,
                                   const text_span* span) {
  if (!builder || !builder->block || !target)
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "ir_builder_emit_branch");
  ir_basic_block* targets[1] = {target};
  return ir_builder_append_branch(status, builder, IR_OP_BR, nullptr, targets, 1, span);
}

// The order of the targets carries meaning: then comes before else in the operands and in the
// successor list alike. A null condition becomes a zero value, but a missing target is an error
// because there would be no block to link.
comp_status ir_builder_emit_cond_branch(comp_status* status, ir_builder* builder, const ir_value* condition,
                                        ir_basic_block* then_block, ir_basic_block* else_block,
                                        const text_span* span) {
  if (!builder || !builder->block || !then_block || !else_block)
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "ir_builder_emit_cond_branch");
  ir_basic_block* targets[2] = {then_block, else_block};
  ir_value zero{};
  return ir_builder_append_branch(status, builder, IR_OP_BRCOND, condition ? condition : &zero, targets, 2, span);
}

// Adds one incoming pair to a phi emitted earlier. The current block must be the one holding the
// phi, not the predecessor, so a caller that has moved on has to set the block back first. Call it
// once for each incoming edge.
comp_status ir_builder_phi_add_incoming(comp_status* status, ir_builder* builder, const ir_value* phi,
                                        const ir_value* incoming, ir_basic_block* predecessor) {
  if (!builder || !builder->block || !predecessor || !phi)
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "ir_builder_phi_add_incoming");
  ir_basic_block* block = builder->block;
  // Searches from the end of the block. The decrement sits in the condition because i is unsigned:
  // with 3 instructions it visits 2, 1 and 0, and with none the body is not entered.
  for (u64 i = block->instructions.count; i-- > 0;) {
    ir_instruction* instruction = vector_get<ir_instruction>(&block->instructions, i);
    // Id 0 must not match, as void instructions carry it too; without this test a zero value
    // passed as phi would pick up a store or a branch. Such a call ends in the not found error
    // instead.
    if (phi->id == 0 || instruction->result_id != phi->id) continue;
    ir_value zero{};
    // The value goes in before its block, so a phi's operands run value, block, value, block. Two
    // calls give four operands, with the second pair in slots 2 and 3.
    KX_TRY(ir_builder_push_value_operand(status, instruction, incoming ? incoming : &zero));
    return ir_builder_push_block_operand(status, instruction, predecessor);
  }
  return comp_status_fail(status, STATUS_NOT_FOUND, "phi instruction not found in current block");
}

}  // namespace korvex
