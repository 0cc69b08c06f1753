/*
 * Walks the IR and returns an error status for the first structural rule it finds broken. For each
 * function, one pass over the blocks records which result ids are defined and by which opcode,
 * refusing null blocks and repeated ids. A second pass then visits each block, checking every
 * instruction's operands first in general and then by opcode, and last the block's edge lists.
 * These checks share the id table through one context, so it must be complete before the first use
 * is looked at.
 */
#include "ir/ir_verifier.h"

#include <unordered_map>
#include <vector>

namespace korvex {

namespace {

// Facts about one function gathered before the checks: which ids are
// defined, by which opcode, and a fast block-membership test.
struct ir_verify_context {
  const ir_function* function;
  u64 id_limit;  // N: 1 + largest result id
  // Dense tables by id, or a map when the ids are far sparser than the
  // instructions (a stray huge id must not ask for gigabytes).
  bool sparse;
  // Both dense tables hold id_limit entries, with index 0 unused because id 0 means no result.
  // They stay empty when sparse is set, so every reader must test sparse first.
  std::vector<u8> defined;
  std::vector<u32> defining_opcode;
  std::unordered_map<u32, u32> sparse_opcode;

  // The range test must come before the lookup, since the dense table is indexed unchecked. With a
  // largest id of 5 the limit is 6: 0 and 6 are refused here, 1 to 5 go on to the table.
  bool is_defined(u64 id) const {
    if (id == 0 || id >= id_limit) return false;
    return sparse ? sparse_opcode.count(static_cast<u32>(id)) != 0 : defined[id] != 0;
  }
  // Call only after is_defined has said yes for the same id: the dense read has no bounds check,
  // and at() throws for a missing key.
  u32 opcode_of(u64 id) const {
    return sparse ? sparse_opcode.at(static_cast<u32>(id)) : defining_opcode[id];
  }
};

comp_status ir_verify_error(comp_status* status, const char* text) {
  return comp_status_fail(status, STATUS_FRONTEND, text);
}

// Tries the slot at the block's own index, then scans, so a member whose index is out of date is
// still found. It reads block->index, so a non-null pointer must refer to a live block even when
// that block belongs to another function.
bool ir_function_contains_block(const ir_function* function, const ir_basic_block* block) {
  if (!block) return false;
  // The index field equals the position for every block of the function;
  // a foreign block can still carry a matching index, so compare pointers.
  const auto* slot = vector_get<ir_basic_block*>(&function->blocks, block->index);
  if (slot && *slot == block) return true;
  for (u64 b = 0; b < function->blocks.count; ++b)
    if (*vector_get<ir_basic_block*>(&function->blocks, b) == block) return true;
  return false;
}

bool ir_block_list_contains(const vector* list, const ir_basic_block* block) {
  for (u64 i = 0; i < list->count; ++i)
    if (*vector_get<ir_basic_block*>(list, i) == block) return true;
  return false;
}

bool ir_block_has_predecessor(const ir_basic_block* block, const ir_basic_block* predecessor) {
  return ir_block_list_contains(&block->predecessors, predecessor);
}

bool ir_block_has_successor(const ir_basic_block* block, const ir_basic_block* successor) {
  return ir_block_list_contains(&block->successors, successor);
}

bool ir_terminator_targets_block(const ir_instruction* terminator, const ir_basic_block* block) {
  for (u64 i = 0; i < terminator->operands.count; ++i) {
    const ir_operand* op = vector_get<ir_operand>(&terminator->operands, i);
    if (op->kind == IR_OPERAND_BLOCK && op->block == block) return true;
  }
  return false;
}

const ir_operand* ir_operand_at(const ir_instruction* instruction, u64 index) {
  return vector_get<ir_operand>(&instruction->operands, index);
}

bool ir_is_value(const ir_operand* op) { return op && op->kind == IR_OPERAND_VALUE; }

// Pointer-like through the definition table rather than a search.
bool ir_verify_pointer_like(const ir_verify_context& ctx, const ir_value* value) {
  // The type tested is the one written on this use, and a plain i64 is accepted as an address. The
  // steps below matter only for a value of another type.
  if (value->type.kind == IR_TYPE_PTR || value->type.kind == IR_TYPE_I64) return true;
  if (value->kind == IR_VALUE_GLOBAL) return true;
  if (value->kind != IR_VALUE_TEMP || !ctx.is_defined(value->id)) return false;
  u32 op = ctx.opcode_of(value->id);
  return op == IR_OP_ALLOCA || op == IR_OP_ALLOCA_DYNAMIC || op == IR_OP_GEP;
}

comp_status ir_verify_value_use(comp_status* status, const ir_verify_context& ctx, const ir_value* value) {
  switch (value->kind) {
    case IR_VALUE_TEMP:
      // The table covers the whole function, so a definition in a later block counts too. That
      // lets a phi at a loop head take a value made in the loop body; the order of definition and
      // use is not examined here.
      if (!ctx.is_defined(value->id))
        return ir_verify_error(status, "IR verifier: use of undefined temporary");
      break;
    case IR_VALUE_PARAM:
      // For a parameter the id is its position from 0, not an entry in the temp table: with two
      // parameters, 0 and 1 pass and 2 fails.
      if (value->id >= ctx.function->params.count)
        return ir_verify_error(status, "IR verifier: parameter reference out of range");
      break;
    case IR_VALUE_CONST_INT:
      if (!ir_type_is_integer_like(&value->type))
        return ir_verify_error(status, "IR verifier: integer constant has non-integer type");
      break;
    case IR_VALUE_CONST_FLOAT:
      if (!ir_type_is_float(&value->type))
        return ir_verify_error(status, "IR verifier: float constant has non-float type");
      break;
    case IR_VALUE_GLOBAL:
      if (value->payload[1] == 0) return ir_verify_error(status, "IR verifier: global value has empty symbol name");
      break;
    case IR_VALUE_BLOCK:
      break;
    default:
      return ir_verify_error(status, "IR verifier: unknown value kind");
  }
  return comp_status_ok(status);
}

// Checks what the opcode itself asks of its operands. ir_verify_instruction calls it last, when
// each temp operand is known to be defined and each block operand to lie in the function, so the
// cases below look only at kinds, types and counts.
comp_status ir_verify_instruction_shape(comp_status* status, const ir_verify_context& ctx,
                                        const ir_basic_block* block, const ir_instruction* ins) {
  const u64 n = ins->operands.count;
  const ir_operand* op0 = ir_operand_at(ins, 0);
  const ir_operand* op1 = ir_operand_at(ins, 1);
  if (ins->opcode >= IR_OP_COUNT) return ir_verify_error(status, "IR verifier: unknown opcode");
  // The table's minimum is what makes later reads without a null test valid: CALL and BR read
  // operand 0 that way, and BRCOND operands 1 and 2. Lowering a minimum in kIrOps means adding a
  // test here.
  const ir_op_info& info = kIrOps[ins->opcode];
  if (n < info.min_operands || (info.max_operands != IR_OPERAND_COUNT_ANY && n > static_cast<u64>(info.max_operands)))
    return ir_verify_error(status, "IR verifier: invalid operand count");
  // Arithmetic and comparison opcodes are handled as groups and return early, so the switch has no
  // cases for them. An opcode of another kind needs its own case, or it ends in the default as
  // unknown.
  if (info.kind == IR_KIND_ARITH) {
    if (!ir_is_value(op0) || !ir_is_value(op1))
      return ir_verify_error(status, "IR verifier: binary operands must be values");
    if (!ir_type_is_numeric(&ins->result_type))
      return ir_verify_error(status, "IR verifier: binary result type is not numeric");
    return comp_status_ok(status);
  }
  if (info.kind == IR_KIND_COMPARE) {
    if (ins->result_type.kind != IR_TYPE_BOOL) return ir_verify_error(status, "IR verifier: CMP result must be i1");
    if (!ir_is_value(op0) || !ir_is_value(op1))
      return ir_verify_error(status, "IR verifier: CMP operands must be values");
    return comp_status_ok(status);
  }
  switch (ins->opcode) {
    case IR_OP_NOP:
    case IR_OP_ALLOCA:
      break;
    case IR_OP_ARG:
      if (!ir_is_value(op0) || op0->value.kind != IR_VALUE_CONST_INT)
        return ir_verify_error(status, "IR verifier: ARG index must be an integer constant");
      if (op0->value.payload[0] >= ctx.function->params.count)
        return ir_verify_error(status, "IR verifier: ARG index out of range");
      break;
    case IR_OP_CONST:
      if (!ir_is_value(op0)) return ir_verify_error(status, "IR verifier: CONST operand must be a value");
      if (!ir_type_equal(&ins->result_type, &op0->value.type))
        return ir_verify_error(status, "IR verifier: CONST result type does not match operand type");
      break;
    case IR_OP_LOAD:
      if (!ir_is_value(op0)) return ir_verify_error(status, "IR verifier: LOAD address is not a value");
      if (!ir_verify_pointer_like(ctx, &op0->value))
        return ir_verify_error(status, "IR verifier: LOAD address is not pointer-like");
      break;
    case IR_OP_STORE:
      if (!ir_is_value(op0) || !ir_is_value(op1))
        return ir_verify_error(status, "IR verifier: STORE operands must be values");
      if (!ir_verify_pointer_like(ctx, &op0->value))
        return ir_verify_error(status, "IR verifier: STORE address is not pointer-like");
      break;
    case IR_OP_ALLOCA_DYNAMIC:
      if (ins->result_type.kind != IR_TYPE_PTR)
        return ir_verify_error(status, "IR verifier: dynamic ALLOCA result must be pointer");
      if (!ir_is_value(op0)) return ir_verify_error(status, "IR verifier: dynamic ALLOCA size must be a value");
      if (!ir_type_is_integer_like(&op0->value.type))
        return ir_verify_error(status, "IR verifier: dynamic ALLOCA size must be integer-like");
      break;
    case IR_OP_STACK_FREE:
      if (ins->result_type.kind != IR_TYPE_VOID)
        return ir_verify_error(status, "IR verifier: STACK_FREE must be void");
      if (!ir_is_value(op0)) return ir_verify_error(status, "IR verifier: STACK_FREE size must be a value");
      if (!ir_type_is_integer_like(&op0->value.type))
        return ir_verify_error(status, "IR verifier: STACK_FREE size must be integer-like");
      break;
    case IR_OP_LIFETIME_START:
    case IR_OP_LIFETIME_END:
      // The tests run left to right, so only a defined temp reaches opcode_of. ALLOCA alone counts
      // as a stack slot here; the result of ALLOCA_DYNAMIC, or of a GEP into a slot, is refused.
      if (!ir_is_value(op0) || op0->value.kind != IR_VALUE_TEMP || !ctx.is_defined(op0->value.id) ||
          ctx.opcode_of(op0->value.id) != IR_OP_ALLOCA)
        return ir_verify_error(status, "IR verifier: lifetime marker must name a stack slot");
      break;
    case IR_OP_GEP:
      if (ins->result_type.kind != IR_TYPE_PTR) return ir_verify_error(status, "IR verifier: GEP result must be pointer");
      if (!ir_is_value(op0) || !ir_is_value(op1))
        return ir_verify_error(status, "IR verifier: GEP operands must be values");
      if (!ir_verify_pointer_like(ctx, &op0->value))
        return ir_verify_error(status, "IR verifier: GEP base is not pointer-like");
      break;
    case IR_OP_CAST:
      if (!ir_is_value(op0)) return ir_verify_error(status, "IR verifier: CAST operand must be value");
      // A bit-cast reinterprets bits, so both sides must have one width.
      if ((ins->aux & IR_AUX_BITCAST) && ins->result_type.bits != op0->value.type.bits)
        return ir_verify_error(status, "IR verifier: BITCAST changes the width");
      break;
    case IR_OP_CALL:
      if (op0->kind != IR_OPERAND_SYMBOL && op0->kind != IR_OPERAND_VALUE)
        return ir_verify_error(status, "IR verifier: CALL callee must be symbol or value");
      break;
    case IR_OP_BR:
      if (op0->kind != IR_OPERAND_BLOCK) return ir_verify_error(status, "IR verifier: BR target must be block");
      break;
    case IR_OP_BRCOND: {
      const ir_operand* op2 = ir_operand_at(ins, 2);
      if (!ir_is_value(op0) || op1->kind != IR_OPERAND_BLOCK || op2->kind != IR_OPERAND_BLOCK)
        return ir_verify_error(status, "IR verifier: BRCOND operands malformed");
      if (!ir_type_is_integer_like(&op0->value.type))
        return ir_verify_error(status, "IR verifier: BRCOND condition must be integer-like");
      break;
    }
    case IR_OP_RET:
      if (n == 1) {
        if (ctx.function->return_type.kind == IR_TYPE_VOID)
          return ir_verify_error(status, "IR verifier: void function returns a value");
        if (!ir_is_value(op0)) return ir_verify_error(status, "IR verifier: RET operand must be value");
      } else if (ctx.function->return_type.kind != IR_TYPE_VOID) {
        return ir_verify_error(status, "IR verifier: non-void function returns without value");
      }
      break;
    case IR_OP_PHI: {
      if (n % 2 != 0) return ir_verify_error(status, "IR verifier: PHI operands must be value/block pairs");
      // Three tests together tie the pairs to the predecessors one to one: as many pairs as
      // predecessors, each block a predecessor, and each named once. With predecessors A and B,
      // the operands v1, A, v2, A give 4 / 2 = 2 and pass the first two, but A is named twice and
      // fails the third.
      if (n / 2 != block->predecessors.count)
        return ir_verify_error(status, "IR verifier: PHI incoming count does not match predecessor count");
      for (u64 k = 0; k < n; k += 2) {
        const ir_operand* value = ir_operand_at(ins, k);
        const ir_operand* from = ir_operand_at(ins, k + 1);
        if (!ir_is_value(value) || from->kind != IR_OPERAND_BLOCK)
          return ir_verify_error(status, "IR verifier: malformed PHI incoming pair");
        if (!ir_block_has_predecessor(block, from->block))
          return ir_verify_error(status, "IR verifier: PHI incoming block is not a predecessor");
        u64 naming = 0;
        // Starts at 1 and steps by 2 to visit just the block halves, the pair at k included, so a
        // good count is 1. The kind is tested again because pairs after k have not been checked
        // yet.
        for (u64 j = 1; j < n; j += 2) {
          const ir_operand* other = ir_operand_at(ins, j);
          if (other->kind == IR_OPERAND_BLOCK && other->block == from->block) ++naming;
        }
        if (naming != 1) return ir_verify_error(status, "IR verifier: PHI has duplicate predecessor incoming");
      }
      break;
    }
    default:
      return ir_verify_error(status, "IR verifier: unknown opcode");
  }
  return comp_status_ok(status);
}

comp_status ir_verify_instruction(comp_status* status, const ir_verify_context& ctx, const ir_basic_block* block,
                                  const ir_instruction* ins) {
  // A result id and a non-void type must come together. Id 0 is skipped when the table is built,
  // so a value-producing instruction without an id could never be referred to.
  bool is_void = ins->result_type.kind == IR_TYPE_VOID;
  if (is_void && ins->result_id != 0) return ir_verify_error(status, "IR verifier: void instruction has result id");
  if (!is_void && ins->result_id == 0)
    return ir_verify_error(status, "IR verifier: non-void instruction has no result id");
  for (u64 i = 0; i < ins->operands.count; ++i) {
    const ir_operand* op = ir_operand_at(ins, i);
    switch (op->kind) {
      case IR_OPERAND_VALUE:
        KX_TRY(ir_verify_value_use(status, ctx, &op->value));
        break;
      case IR_OPERAND_BLOCK:
        if (!ir_function_contains_block(ctx.function, op->block))
          return ir_verify_error(status, "IR verifier: branch target not in function");
        break;
      case IR_OPERAND_SYMBOL:
        if (op->symbol.length == 0) return ir_verify_error(status, "IR verifier: empty symbol operand");
        break;
      case IR_OPERAND_NONE:
        break;
      default:
        return ir_verify_error(status, "IR verifier: unknown operand kind");
    }
  }
  return ir_verify_instruction_shape(status, ctx, block, ins);
}

// A block without instructions is allowed and needs no terminator; its edges are still checked
// against its neighbours.
comp_status ir_verify_block(comp_status* status, const ir_verify_context& ctx, const ir_basic_block* block) {
  const ir_function* function = ctx.function;
  bool seen_terminator = false;
  for (u64 i = 0; i < block->instructions.count; ++i) {
    const ir_instruction* ins = vector_get<ir_instruction>(&block->instructions, i);
    if (seen_terminator) return ir_verify_error(status, "IR verifier: instruction after terminator");
    KX_TRY(ir_verify_instruction(status, ctx, block, ins));
    if (ir_opcode_is_terminator(ins->opcode)) seen_terminator = true;
  }
  if (block->instructions.count && !seen_terminator)
    return ir_verify_error(status, "IR verifier: non-empty basic block has no terminator");
  // Stays null only for an empty block, since the tests above have made sure that a non-empty one
  // ends in a terminator.
  const ir_instruction* terminator = nullptr;
  if (block->instructions.count) {
    const ir_instruction* last = vector_get<ir_instruction>(&block->instructions, block->instructions.count - 1);
    if (ir_opcode_is_terminator(last->opcode)) terminator = last;
  }
  // Membership is tested before s is used to reach its predecessor list, which also stops a null
  // entry. A block ending in RET may list no successor, because its terminator names none.
  for (u64 i = 0; i < block->successors.count; ++i) {
    const ir_basic_block* s = *vector_get<ir_basic_block*>(&block->successors, i);
    if (!ir_function_contains_block(function, s))
      return ir_verify_error(status, "IR verifier: successor is not in function");
    if (!ir_block_has_predecessor(s, block))
      return ir_verify_error(status, "IR verifier: successor/predecessor edge mismatch");
    if (terminator && !ir_terminator_targets_block(terminator, s))
      return ir_verify_error(status, "IR verifier: successor not named by terminator");
  }
  // The mirror of the loop above, and not covered by it: a predecessor p whose successor list
  // lacks this block would pass when p itself is checked.
  for (u64 i = 0; i < block->predecessors.count; ++i) {
    const ir_basic_block* p = *vector_get<ir_basic_block*>(&block->predecessors, i);
    if (!ir_function_contains_block(function, p))
      return ir_verify_error(status, "IR verifier: predecessor is not in function");
    if (!ir_block_has_successor(p, block))
      return ir_verify_error(status, "IR verifier: predecessor/successor edge mismatch");
  }
  return comp_status_ok(status);
}

}  // namespace

comp_status ir_verify_function(comp_status* status, const ir_function* function) {
  if (!function) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "ir_verify_function");
  ir_verify_context ctx;
  ctx.function = function;
  // Widened to u64 before adding 1: for the largest u32 id, 4294967295, the sum would wrap to 0 in
  // 32 bits, and is_defined would then refuse every id.
  ctx.id_limit = static_cast<u64>(ir_function_max_result_id(function)) + 1;
  u64 instructions = 0;
  for (u64 b = 0; b < function->blocks.count; ++b) {
    const ir_basic_block* block = *vector_get<ir_basic_block*>(&function->blocks, b);
    if (block) instructions += block->instructions.count;
  }
  // With 10 instructions the bound is 16 * 10 + 65536 = 65696, so a largest id of 65695 still uses
  // the vectors and one of 65696 switches to the map.
  ctx.sparse = ctx.id_limit > 16 * instructions + 65536;
  try {
    if (!ctx.sparse) {
      ctx.defined.assign(ctx.id_limit, 0);
      ctx.defining_opcode.assign(ctx.id_limit, 0);
    }
  } catch (...) {
    return comp_status_fail(status, STATUS_NO_MEMORY, "ir_verify_function");
  }
  for (u64 b = 0; b < function->blocks.count; ++b) {
    const ir_basic_block* block = *vector_get<ir_basic_block*>(&function->blocks, b);
    if (!block) return ir_verify_error(status, "IR verifier: null basic block");
    for (u64 i = 0; i < block->instructions.count; ++i) {
      const ir_instruction* ins = vector_get<ir_instruction>(&block->instructions, i);
      u32 id = ins->result_id;
      if (id == 0) continue;
      // Works while the table is still being filled: an id already in it was given by an earlier
      // instruction of this function.
      if (ctx.is_defined(id)) return ir_verify_error(status, "IR verifier: duplicate result id");
      if (ctx.sparse) {
        ctx.sparse_opcode[id] = ins->opcode;
      } else {
        ctx.defined[id] = 1;
        ctx.defining_opcode[id] = ins->opcode;
      }
    }
  }
  // A separate loop, since a block may use ids that are defined in later blocks. Null blocks have
  // been ruled out by now, so none is tested for.
  for (u64 b = 0; b < function->blocks.count; ++b) {
    const ir_basic_block* block = *vector_get<ir_basic_block*>(&function->blocks, b);
    KX_TRY(ir_verify_block(status, ctx, block));
  }
  return comp_status_ok(status);
}

// Each function gets a fresh context, so the same temp id may occur in two functions. A module
// without functions passes.
comp_status ir_verify_module(comp_status* status, const ir_module* module) {
  if (!module) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "ir_verify_module");
  for (u64 f = 0; f < module->functions.count; ++f) {
    const ir_function* function = *vector_get<ir_function*>(&module->functions, f);
    if (!function) return ir_verify_error(status, "IR verifier: null function");
    KX_TRY(ir_verify_function(status, function));
  }
  return comp_status_ok(status);
}

}  // namespace korvex
