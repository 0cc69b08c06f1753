#include "codegen/x64/isel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "codegen/x64/emitter.h"
#include "codegen/x64/isel_internal.h"

namespace korvex {

// ---- value map -------------------------------------------------------------

std::span<const isel_use> isel_users(const isel_function_state* state, u32 id) {
  if (u64{id} + 1 >= state->use_start.size()) return {};
  return std::span<const isel_use>(state->use_list.data() + state->use_start[id],
                                   state->use_list.data() + state->use_start[id + 1]);
}

void isel_bind_value_ex(isel_function_state* state, u32 id, const machine_operand* operand, u8 is_address) {
  if (id < state->index.size() && state->index[id] != 0) {
    value_binding& binding = state->bindings[state->index[id] - 1];
    binding.operand = *operand;
    binding.is_address = is_address;
    return;
  }
  if (id >= state->index.size()) state->index.resize(u64{id} + 1 + state->index.size() / 2, 0);
  state->bindings.push_back(value_binding{id, *operand, is_address});
  state->index[id] = static_cast<u32>(state->bindings.size());
}

void isel_bind_value(isel_function_state* state, u32 id, const machine_operand* operand) {
  isel_bind_value_ex(state, id, operand, 0);
}

// ---- operand makers ----------------------------------------------------------

machine_operand isel_make_reg(u32 id) { return machine_operand_make_reg(id, 64); }
machine_operand isel_make_xmm_reg(u32 id, u32 width) { return machine_operand_make_xmm(id, width); }

machine_operand isel_new_vreg(isel_context* c) {
  return machine_operand_make_vreg(machine_function_new_vreg(c->function), 64);
}

machine_operand isel_new_xmm_vreg(isel_context* c, u32 width) {
  machine_operand r = machine_operand_make_vreg(machine_function_new_vreg(c->function), width);
  r.is_xmm = 1;
  return r;
}

machine_operand isel_new_vreg_for(isel_context* c, const ir_type* type) {
  return isel_is_float_type(type) ? isel_new_xmm_vreg(c, isel_float_width(type)) : isel_new_vreg(c);
}

bool isel_ir_type_is_unsigned(const ir_type* type) {
  if (!type) return false;
  if (type->kind == IR_TYPE_PTR) return true;
  if (type->kind == IR_TYPE_BOOL) return true;
  if (type->kind < IR_TYPE_I8 || type->kind > IR_TYPE_I64) return false;
  return !type->is_signed;
}

bool isel_ir_operand_is_unsigned(const ir_operand* operand) {
  return operand && operand->kind == IR_OPERAND_VALUE && isel_ir_type_is_unsigned(&operand->value.type);
}

x64_condition_code isel_condition_code_ex(u32 ir_opcode, u8 is_unsigned) {
  switch (ir_opcode) {
    case IR_OP_CMP_EQ: return X64_CC_E;
    case IR_OP_CMP_NE: return X64_CC_NE;
    case IR_OP_CMP_LT: return is_unsigned ? X64_CC_B : X64_CC_L;
    case IR_OP_CMP_LE: return is_unsigned ? X64_CC_BE : X64_CC_LE;
    case IR_OP_CMP_GT: return is_unsigned ? X64_CC_A : X64_CC_G;
    case IR_OP_CMP_GE: return is_unsigned ? X64_CC_AE : X64_CC_GE;
    default: break;
  }
  internal_error("isel_condition_code_ex", "IR opcode %u (%s) is not a compare", ir_opcode, ir_opcode_name(ir_opcode));
}

x64_condition_code isel_condition_code(u32 ir_opcode) { return isel_condition_code_ex(ir_opcode, 0); }

comp_status isel_emit(comp_status* status, isel_context* c, machine_opcode opcode, const machine_operand* a,
                      const machine_operand* b, u32 cond) {
  if (!c->block) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "machine_append_instr");
  vector* list = &c->block->instructions;
  if (list->count < list->capacity) {
    // Built in place: the common case copies no instruction and writes only
    // the slot it fills, field by field, with the operands it leaves unused
    // zero as machine_instruction_make leaves them (a whole-record clear
    // would write every operand twice).
    machine_instruction* instr = static_cast<machine_instruction*>(list->data) + list->count++;
    instr->opcode = opcode;
    instr->span = c->span;
    instr->cond = cond;
    u32 count = 0;
    if (a) instr->operands[count++] = *a;
    if (b) instr->operands[count++] = *b;
    instr->operand_count = count;
    for (u32 k = count; k < MACHINE_MAX_OPERANDS; ++k) instr->operands[k] = machine_operand{};
    return comp_status_ok(status);
  }
  machine_instruction instr = machine_instruction_make(opcode, c->span, cond, a, b);
  return vector_push(status, list, &instr);
}

comp_status isel_emit_mov(comp_status* status, isel_context* c, const machine_operand* dst,
                          const machine_operand* src) {
  return isel_emit(status, c, MACHINE_OP_MOV, dst, src);
}

comp_status isel_normalize(comp_status* status, isel_context* c, const machine_operand* reg, const ir_type* type) {
  if (!type || type->kind < IR_TYPE_I8 || type->kind > IR_TYPE_I64) return comp_status_ok(status);
  u32 width = isel_type_width(type);
  if (width >= 64) return comp_status_ok(status);
  if (width == 8 || width == 16 || width == 32) {
    // movsx / movzx / movsxd, or mov r32, r32 for an unsigned 32-bit value:
    // a `load` from the register read at the value's width.
    machine_operand narrow = *reg;
    narrow.width = width;
    return isel_emit(status, c, MACHINE_OP_LOAD, reg, &narrow, type->is_signed ? EMITTER_LOAD_SIGN_EXTEND : 0);
  }
  // An odd width: shl then sar (signed) or shr (unsigned) extends the low
  // `width` bits.
  machine_operand shift = machine_operand_make_imm(64 - width, 8);
  KX_TRY(isel_emit(status, c, MACHINE_OP_SHL, reg, &shift));
  return isel_emit(status, c, type->is_signed ? MACHINE_OP_SAR : MACHINE_OP_SHR, reg, &shift);
}

// ---- mapping IR values -------------------------------------------------------

static u64 float_bits(const ir_value* value) {
  double d = ir_value_const_float(value);
  if (value->type.kind == IR_TYPE_F32) {
    float f = static_cast<float>(d);
    u32 bits;
    std::memcpy(&bits, &f, 4);
    return bits;
  }
  u64 bits;
  std::memcpy(&bits, &d, 8);
  return bits;
}

// An integer constant extended from its type's width by the type's signedness.
i64 isel_normalized_int(const ir_value* value) {
  i64 v = ir_value_const_int(value);
  u32 width = isel_type_width(&value->type);
  if (value->type.kind == IR_TYPE_BOOL) return v != 0;
  if (width >= 64 || value->type.kind == IR_TYPE_PTR) return v;
  u64 mask = (1ULL << width) - 1;
  u64 low = static_cast<u64>(v) & mask;
  if (value->type.is_signed && (low >> (width - 1)) & 1) low |= ~mask;
  return static_cast<i64>(low);
}

machine_operand isel_map_ir_value(isel_context* c, const ir_value* value) {
  switch (value->kind) {
    case IR_VALUE_TEMP: {
      if (const value_binding* b = isel_find_value(c->state, value->id)) return b->operand;
      machine_operand r = isel_new_vreg_for(c, &value->type);
      isel_bind_value(c->state, value->id, &r);
      return r;
    }
    case IR_VALUE_PARAM:
      // Entry copied every parameter of the list and every one an `arg` names.
      if (value->id < c->state->parameters.size()) return c->state->parameters[value->id];
      internal_error("isel_map_ir_value", "parameter %u of %.*s is out of range (%zu parameters)", value->id,
                     static_cast<int>(c->function->name.length), c->function->name.data, c->state->parameters.size());
    case IR_VALUE_CONST_INT: return machine_operand_make_imm(isel_normalized_int(value), 64);
    case IR_VALUE_CONST_FLOAT:
      return machine_operand_make_imm(static_cast<i64>(float_bits(value)), value->type.kind == IR_TYPE_F32 ? 32 : 64);
    case IR_VALUE_GLOBAL: return machine_operand_make_symbol(ir_value_global_name(value), 64);
    case IR_VALUE_BLOCK: break;  // no front end makes a block a value
  }
  internal_error("isel_map_ir_value", "value kind %u has no machine operand", value->kind);
}

bool isel_ir_value_is_address(const isel_function_state* state, const ir_value* value) {
  if (value->kind == IR_VALUE_GLOBAL) return true;
  if (value->kind != IR_VALUE_TEMP) return false;
  const value_binding* b = isel_find_value(state, value->id);
  return b && b->is_address;
}

static bool fits_i32(i64 v) { return v >= INT32_MIN && v <= INT32_MAX; }

comp_status isel_value_in_reg_or_imm(comp_status* status, isel_context* c, const ir_value* value,
                                     machine_operand* out) {
  machine_operand op = isel_map_ir_value(c, value);
  if (op.kind == MACHINE_OPERAND_IMM) {
    if (fits_i32(op.value)) {
      op.width = 64;
      *out = op;
      return comp_status_ok(status);
    }
  } else if (op.kind == MACHINE_OPERAND_VREG || (op.kind == MACHINE_OPERAND_REG && !op.is_xmm)) {
    *out = op;
    return comp_status_ok(status);
  }
  machine_operand r = isel_new_vreg(c);
  bool address = op.kind == MACHINE_OPERAND_STACK_SLOT || op.kind == MACHINE_OPERAND_SYMBOL;
  op.width = address ? 64 : op.width;
  machine_opcode opcode = address ? MACHINE_OP_LEA : (op.kind == MACHINE_OPERAND_REG ? MACHINE_OP_MOVQ : MACHINE_OP_MOV);
  if (op.kind == MACHINE_OPERAND_MEM_INDIRECT) opcode = MACHINE_OP_LOAD;
  KX_TRY(isel_emit(status, c, opcode, &r, &op));
  *out = r;
  return comp_status_ok(status);
}

comp_status isel_value_in_reg(comp_status* status, isel_context* c, const ir_value* value, machine_operand* out) {
  comp_status s = isel_value_in_reg_or_imm(status, c, value, out);
  if (!comp_status_is_ok(&s) || out->kind != MACHINE_OPERAND_IMM) return s;
  machine_operand r = isel_new_vreg(c);
  KX_TRY(isel_emit_mov(status, c, &r, out));
  *out = r;
  return comp_status_ok(status);
}

comp_status isel_float_in_xmm(comp_status* status, isel_context* c, const ir_value* value, machine_operand* out) {
  u32 width = isel_float_width(&value->type);
  machine_operand op = isel_map_ir_value(c, value);
  if (op.kind == MACHINE_OPERAND_VREG && op.is_xmm) {
    op.width = width;
    *out = op;
    return comp_status_ok(status);
  }
  machine_operand x = isel_new_xmm_vreg(c, width);
  if (op.kind == MACHINE_OPERAND_REG && op.is_xmm) {
    KX_TRY(isel_emit(status, c, MACHINE_OP_FMOV, &x, &op));
  } else {
    // Bits held in a general-purpose register (or a constant's bits) cross
    // over with movq.
    machine_operand bits;
    KX_TRY(isel_value_in_reg(status, c, value, &bits));
    KX_TRY(isel_emit(status, c, MACHINE_OP_MOVQ, &x, &bits));
  }
  *out = x;
  return comp_status_ok(status);
}

comp_status isel_load_float_operand(comp_status* status, isel_context* c, const machine_operand* xmm,
                                    const ir_value* value) {
  machine_operand x;
  KX_TRY(isel_float_in_xmm(status, c, value, &x));
  return isel_emit(status, c, MACHINE_OP_MOV, xmm, &x);
}

// ---- machine-block editing ------------------------------------------------------

bool x64_machine_opcode_is_terminator(u32 opcode) { return machine_op(opcode).flow != MACHINE_FLOW_NEXT; }

u64 x64_phi_copy_insert_index(const machine_block* block) {
  if (!block) return 0;
  u64 n = block->instructions.count;
  while (n > 0) {
    const auto* instr = vector_get<machine_instruction>(&block->instructions, n - 1);
    if (!x64_machine_opcode_is_terminator(instr->opcode)) break;
    --n;
  }
  return n;
}

comp_status x64_insert_machine_instr_at(comp_status* status, machine_block* block, u64 index,
                                        machine_instruction* instr) {
  if (!block || !instr || index > block->instructions.count)
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "x64_insert_machine_instr_at");
  comp_status s = machine_append_instr(status, block, instr);
  machine_instruction_dispose(instr);
  if (!comp_status_is_ok(&s)) return s;
  auto* base = static_cast<machine_instruction*>(block->instructions.data);
  u64 last = block->instructions.count - 1;
  if (index < last) {
    machine_instruction moved = base[last];
    std::memmove(&base[index + 1], &base[index], (last - index) * sizeof(machine_instruction));
    base[index] = moved;
  }
  return comp_status_ok(status);
}

bool x64_machine_operand_same_location(const machine_operand* a, const machine_operand* b) {
  if (a->kind != b->kind) return false;
  if (machine_operand_has_index(a) || machine_operand_has_index(b)) {
    if (a->scale != b->scale || a->index != b->index || a->index_is_vreg != b->index_is_vreg) return false;
  }
  switch (a->kind) {
    case MACHINE_OPERAND_IMM: return a->value == b->value;
    case MACHINE_OPERAND_REG: return a->value == b->value && a->is_xmm == b->is_xmm;
    case MACHINE_OPERAND_VREG: return a->value == b->value;
    case MACHINE_OPERAND_LABEL:
    case MACHINE_OPERAND_SYMBOL: return sv_equal(a->name, b->name);
    case MACHINE_OPERAND_STACK_SLOT: return a->value == b->value && a->displacement == b->displacement;
    case MACHINE_OPERAND_MEM_INDIRECT:
      return a->base == b->base && a->displacement == b->displacement && a->base_is_vreg == b->base_is_vreg;
    case MACHINE_OPERAND_NONE: return false;  // no location at all
  }
  internal_error("x64_machine_operand_same_location", "operand kind %u", a->kind);
}

// ---- phi elimination ----------------------------------------------------------------

static comp_status emit_phi_copy(comp_status* status, machine_block* pred, const machine_operand* dst,
                                 const machine_operand* src, u8 is_address) {
  machine_instruction instr;
  bool address = is_address && (src->kind == MACHINE_OPERAND_STACK_SLOT || src->kind == MACHINE_OPERAND_SYMBOL);
  KX_TRY(machine_instruction_init(status, &instr, address ? MACHINE_OP_LEA : MACHINE_OP_MOV));
  machine_operand source = *src;
  if (address) source.width = 64;
  KX_TRY(machine_instruction_add_operand(status, &instr, dst));
  KX_TRY(machine_instruction_add_operand(status, &instr, &source));
  return x64_insert_machine_instr_at(status, pred, x64_phi_copy_insert_index(pred), &instr);
}

// Emits the copies of one predecessor as a parallel move: a copy whose
// destination another pending copy still reads waits; a cycle is broken by
// saving one destination in r10.
static comp_status emit_parallel_group(comp_status* status, std::span<resolved_phi_copy* const> group) {
  size_t pending = 0;
  for (auto* copy : group) {
    if (x64_machine_operand_same_location(&copy->destination, &copy->source))
      copy->emitted = 1;
    else
      ++pending;
  }
  while (pending > 0) {
    bool progress = false;
    for (auto* copy : group) {
      if (copy->emitted) continue;
      bool blocked = false;
      for (auto* other : group)
        if (other != copy && !other->emitted && x64_machine_operand_same_location(&other->source, &copy->destination))
          blocked = true;
      if (blocked) continue;
      KX_TRY(emit_phi_copy(status, copy->predecessor, &copy->destination, &copy->source, copy->is_address));
      copy->emitted = 1;
      --pending;
      progress = true;
    }
    if (progress) continue;
    // Every pending copy waits on another: save the first one's destination.
    resolved_phi_copy* first = nullptr;
    for (auto* copy : group)
      if (!copy->emitted) {
        first = copy;
        break;
      }
    if (!first) break;
    machine_operand r10 = machine_operand_make_reg(X64_REG_R10, 64);
    machine_operand saved = first->destination;
    KX_TRY(emit_phi_copy(status, first->predecessor, &r10, &saved, 0));
    for (auto* copy : group)
      if (!copy->emitted && x64_machine_operand_same_location(&copy->source, &saved)) {
        copy->source = r10;
        copy->is_address = 0;
      }
  }
  return comp_status_ok(status);
}

// The label operand 0 of the block's instruction i names, or null.
static const machine_operand* jump_label(const machine_block* block, u64 i) {
  const machine_operand* op = machine_instruction_operand(vector_get<machine_instruction>(&block->instructions, i), 0);
  return op && op->kind == MACHINE_OPERAND_LABEL ? op : nullptr;
}

// Number of distinct labels that the block's trailing jumps name. They are
// a jump or two, so each is compared with those before it.
static size_t branch_target_count(const machine_block* block) {
  size_t count = 0;
  const u64 first = x64_phi_copy_insert_index(block);
  for (u64 i = first; i < block->instructions.count; ++i) {
    const machine_operand* op = jump_label(block, i);
    if (!op) continue;
    bool known = false;
    for (u64 j = first; j < i && !known; ++j) {
      const machine_operand* earlier = jump_label(block, j);
      known = earlier && sv_equal(earlier->name, op->name);
    }
    if (!known) ++count;
  }
  return count;
}

// Makes a block on the edge pred -> succ: it ends in a jump to succ, and the
// jumps of pred that named succ now name the new block.
static comp_status split_edge(comp_status* status, isel_context* c, machine_block* pred, machine_block* succ,
                              machine_block** out) {
  char text[64];
  int n = std::snprintf(text, sizeof text, ".edge.%u.%u", pred->index, succ->index);
  string_view label{nullptr, 0};
  if (c->allocator) {
    string_view t{text, static_cast<u64>(n)};
    label = sv(arena_strdup(c->allocator, &t));
  }
  if (!label.data) return comp_status_fail(status, STATUS_NO_MEMORY, "x64_emit_phi_copies_parallel");
  machine_block* edge = machine_create_block(c->function, &label);
  if (!edge) return comp_status_fail(status, STATUS_NO_MEMORY, "x64_emit_phi_copies_parallel");
  for (u64 i = x64_phi_copy_insert_index(pred); i < pred->instructions.count; ++i) {
    auto* instr = vector_get<machine_instruction>(&pred->instructions, i);
    machine_operand* op = machine_instruction_operand(instr, 0);
    if (op && op->kind == MACHINE_OPERAND_LABEL && sv_equal(op->name, succ->label)) op->name = label;
  }
  machine_block* saved = c->block;
  c->block = edge;
  machine_operand target = machine_operand_make_label(succ->label, 64);
  comp_status s = isel_emit(status, c, MACHINE_OP_JMP, &target, nullptr);
  c->block = saved;
  *out = edge;
  return s;
}

static comp_status emit_phi_copies(comp_status* status, isel_context* c) {
  if (c->state->phi_copies.empty()) return comp_status_ok(status);
  std::vector<resolved_phi_copy> resolved;
  resolved.reserve(c->state->phi_copies.size());
  for (const phi_copy& copy : c->state->phi_copies) {
    resolved_phi_copy r{};
    r.predecessor = copy.predecessor;
    r.successor = copy.successor;
    r.destination = copy.destination;
    r.source_value = copy.source;
    r.is_address = isel_ir_value_is_address(c->state, &copy.source);
    // Sources are mapped now, after every block was selected, so values
    // defined in later blocks find their bindings. Immediates that do not
    // fit a 32-bit field are still fine: mov reg, imm64 exists.
    r.source = isel_map_ir_value(c, &copy.source);
    if (r.source.kind == MACHINE_OPERAND_IMM) r.source.width = 64;
    resolved.push_back(r);
  }
  c->state->phi_copies.clear();  // all in `resolved` now
  // Copies grouped by predecessor, groups in order of first appearance and
  // copies in recording order: numbered by the predecessor's position (every
  // predecessor is a block selection made), then placed group by group.
  std::vector<u32> group_of(machine_function_block_count(c->function), 0);  // group + 1
  std::vector<u32> group_start(1, 0);
  std::vector<u32> copy_group(resolved.size());
  for (size_t i = 0; i < resolved.size(); ++i) {
    u32& group = group_of[resolved[i].predecessor->index];
    if (!group) {
      group_start.push_back(0);
      group = static_cast<u32>(group_start.size() - 1);
    }
    copy_group[i] = group - 1;
    ++group_start[group];
  }
  for (size_t g = 1; g < group_start.size(); ++g) group_start[g] += group_start[g - 1];
  std::vector<resolved_phi_copy*> grouped(resolved.size());
  std::vector<u32> fill(group_start.begin(), group_start.end() - 1);
  for (size_t i = 0; i < resolved.size(); ++i) grouped[fill[copy_group[i]]++] = &resolved[i];
  std::vector<resolved_phi_copy*> edge;  // the copies of one critical edge
  for (size_t g = 0; g + 1 < group_start.size(); ++g) {
    std::span<resolved_phi_copy* const> group(grouped.data() + group_start[g], group_start[g + 1] - group_start[g]);
    machine_block* pred = group.front()->predecessor;
    if (branch_target_count(pred) > 1) {
      // A critical edge: the copies for one successor must not run on the
      // way to another, so each successor gets an edge block of its own.
      for (size_t k = 0; k < group.size(); ++k) {
        if (group[k]->emitted) continue;
        machine_block* succ = group[k]->successor;
        edge.clear();
        for (auto* copy : group)
          if (!copy->emitted && copy->successor == succ) edge.push_back(copy);
        machine_block* edge_block = nullptr;
        KX_TRY(split_edge(status, c, pred, succ, &edge_block));
        for (auto* copy : edge) copy->predecessor = edge_block;
        KX_TRY(emit_parallel_group(status, edge));
        for (auto* copy : edge) copy->emitted = 1;
      }
      continue;
    }
    KX_TRY(emit_parallel_group(status, group));
    for (auto* copy : group) copy->emitted = 1;
  }
  return comp_status_ok(status);
}

static comp_status record_phi(comp_status* status, isel_context* c, const machine_operand* dst,
                              const ir_instruction* phi) {
  u64 count = ir_instruction_operand_count(phi);
  for (u64 i = 0; i + 1 < count; i += 2) {
    const ir_operand* value = ir_instruction_operand_at(phi, i);
    const ir_operand* block = ir_instruction_operand_at(phi, i + 1);
    if (value->kind != IR_OPERAND_VALUE || block->kind != IR_OPERAND_BLOCK)
      return comp_status_fail(status, STATUS_CODEGEN, "malformed phi incoming pair");
    u64 position = isel_block_position(c->state->function, block->block);
    if (position >= machine_function_block_count(c->function))
      return comp_status_fail(status, STATUS_CODEGEN, "phi predecessor block was not materialized");
    c->state->phi_copies.push_back(
        phi_copy{machine_function_block(c->function, position), c->block, *dst, value->value, 0});
  }
  return comp_status_ok(status);
}

// ---- function walk -----------------------------------------------------------------

static comp_status select_instruction(comp_status* status, isel_context* c, const ir_instruction* instr) {
  // Arithmetic and compares go by the opcode table's kind column.
  if (ir_opcode_is_binary(instr->opcode) || ir_opcode_is_compare(instr->opcode))
    return isel_select_arith_op(status, c, instr);
  switch (instr->opcode) {
    case IR_OP_NOP: return comp_status_ok(status);
    case IR_OP_ARG:
    case IR_OP_CALL:
    case IR_OP_BR:
    case IR_OP_BRCOND:
    case IR_OP_RET:
    case IR_OP_PHI: return isel_select_control_op(status, c, instr);
    case IR_OP_CONST: return isel_select_arith_op(status, c, instr);
    case IR_OP_LOAD:
    case IR_OP_STORE:
    case IR_OP_ALLOCA:
    case IR_OP_ALLOCA_DYNAMIC:
    case IR_OP_STACK_FREE:
    case IR_OP_LIFETIME_START:
    case IR_OP_LIFETIME_END:
    case IR_OP_GEP: return isel_select_mem_op(status, c, instr);
    case IR_OP_CAST: return isel_select_float_op(status, c, instr);
    default: break;
  }
  internal_error("select_instruction", "IR opcode %u (%s) has no selector", instr->opcode,
                 ir_opcode_name(instr->opcode));
}

// Copies each incoming parameter out of its register or stack cell into a
// fresh virtual register at entry, so no value lives in an argument register
// that a later call sequence overwrites. r8 and r9 go through r10 and r11
// (never allocated) first, so a fresh register allocated to r8 or r9 cannot
// overwrite a parameter that is still to be copied.
static comp_status copy_parameters(comp_status* status, isel_context* c, ir_function* function) {
  static const u32 gpr[4] = {X64_REG_RCX, X64_REG_RDX, X64_REG_R8, X64_REG_R9};
  static const u32 staging[4] = {X64_REG_RCX, X64_REG_RDX, X64_REG_R10, X64_REG_R11};
  u64 count = ir_function_param_count(function);
  // Parameters that only an `arg` names, with an index beyond the list,
  // are copied too.
  u64 mapped = count;
  for (const ir_instruction* instr : c->state->arguments) {
    const ir_operand* op = ir_instruction_operand_at(instr, 0);
    if (op && op->kind == IR_OPERAND_VALUE && op->value.kind == IR_VALUE_CONST_INT) {
      i64 index = ir_value_const_int(&op->value);
      if (index >= 0 && static_cast<u64>(index) + 1 > mapped) mapped = static_cast<u64>(index) + 1;
    }
  }
  c->state->parameters.assign(mapped, machine_operand{});
  // A parameter is extended at entry unless every `arg` reading it leaves
  // the extension to its uses; one named directly as a value always is.
  std::vector<u8> extend(mapped, 0);
  for (u32 id : c->state->named_parameters)
    if (id < mapped) extend[id] = 1;
  for (const ir_instruction* instr : c->state->arguments) {
    const ir_operand* op = ir_instruction_operand_at(instr, 0);
    if (op && op->kind == IR_OPERAND_VALUE && op->value.kind == IR_VALUE_CONST_INT) {
      i64 index = ir_value_const_int(&op->value);
      if (index >= 0 && static_cast<u64>(index) < mapped && !c->state->unextended.count(instr->result_id))
        extend[static_cast<u64>(index)] = 1;
    }
  }
  // Only integer parameters are staged: a float one arrives in xmm2/xmm3, and
  // a dead copy into r10/r11 would keep that scratch register busy to the end
  // of the entry block, starving the spill code there.
  for (u64 i = 2; i < 4 && i < mapped; ++i) {
    const ir_param* param = i < count ? ir_function_get_parameter(function, static_cast<u32>(i)) : nullptr;
    if (param && isel_is_float_type(&param->type)) continue;
    machine_operand from = isel_make_reg(gpr[i]);
    machine_operand to = isel_make_reg(staging[i]);
    KX_TRY(isel_emit_mov(status, c, &to, &from));
  }
  for (u64 i = 0; i < mapped; ++i) {
    const ir_param* param = i < count ? ir_function_get_parameter(function, static_cast<u32>(i)) : nullptr;
    bool is_float = param && isel_is_float_type(&param->type);
    machine_operand r = is_float ? isel_new_xmm_vreg(c, isel_float_width(&param->type)) : isel_new_vreg(c);
    if (i < 4) {
      if (is_float) {
        machine_operand xmm = isel_make_xmm_reg(X64_REG_XMM0 + static_cast<u32>(i), r.width);
        KX_TRY(isel_emit_mov(status, c, &r, &xmm));
      } else {
        machine_operand from = isel_make_reg(staging[i]);
        KX_TRY(isel_emit_mov(status, c, &r, &from));
      }
    } else {
      // Above the saved rbp and return address lie the caller's 32-byte
      // shadow area and then the fifth argument: rbp + 16 + 8 * i.
      machine_operand cell = machine_operand_make_mem_indirect(X64_REG_RBP, static_cast<i32>(16 + 8 * i), 64);
      KX_TRY(isel_emit(status, c, MACHINE_OP_LOAD, &r, &cell));
    }
    if (param && !isel_is_float_type(&param->type) && extend[i]) {
      KX_TRY(isel_normalize(status, c, &r, &param->type));
    }
    c->state->parameters[i] = r;
  }
  return comp_status_ok(status);
}

// The successors of each block, read once from its terminator's block
// operands (so stale edge lists cannot mislead the walks that use them).
static void collect_successors(ir_function* function, isel_function_state* state) {
  u64 n = ir_function_block_count(function);
  std::vector<u64>& start = state->scratch.successor_start;
  std::vector<u64>& list = state->scratch.successor_list;
  start.resize(n + 1);
  list.clear();
  for (u64 b = 0; b < n; ++b) {
    start[b] = list.size();
    const ir_instruction* t = ir_basic_block_get_terminator(ir_function_block_at(function, b));
    for (const ir_operand& op : isel_operands(t)) {
      u64 target = op.kind == IR_OPERAND_BLOCK ? isel_block_position(function, op.block) : UINT64_MAX;
      if (target != UINT64_MAX) list.push_back(target);
    }
  }
  start[n] = list.size();
}

// Reverse postorder from the entry, then the unreachable blocks in order, so
// every definition is selected before its uses (successors must be known).
static void selection_order(ir_function* function, isel_function_state* state) {
  u64 n = ir_function_block_count(function);
  std::vector<u64>& postorder = state->scratch.postorder;
  std::vector<u8>& seen = state->scratch.seen;
  std::vector<isel_function_state::order_visit>& stack = state->scratch.stack;
  const std::vector<u64>& successor_start = state->scratch.successor_start;
  const std::vector<u64>& successors = state->scratch.successor_list;
  postorder.clear();
  seen.assign(n, 0);
  stack.clear();
  auto enter = [&](u64 b) {
    seen[b] = 1;
    stack.push_back({b, successor_start[b]});
  };
  if (n) enter(0);
  while (!stack.empty()) {
    isel_function_state::order_visit& v = stack.back();
    if (v.next < successor_start[v.block + 1]) {
      u64 successor = successors[v.next++];
      if (!seen[successor]) enter(successor);
      continue;
    }
    postorder.push_back(v.block);
    stack.pop_back();
  }
  std::vector<u64>& order = state->scratch.order;
  order.assign(postorder.rbegin(), postorder.rend());
  for (u64 i = 0; i < n; ++i)
    if (!seen[i]) order.push_back(i);
}

// A state whose tables grew past this many result ids is freed after its
// function: a huge function's tables would otherwise stay alive through the
// allocation and emission of every later function, raising the peak.
constexpr u64 kKeptStateIds = u64{1} << 16;

// Looks over the function before selection in one walk: the definition and
// uses of each temp, whether the function moves rsp itself, its `arg`
// instructions and named parameters, and the instructions each planning pass
// looks at. Then finds the compares that the conditional branch of their own
// block is the only user of (those are fused with the branch), and plans.
static void scan_function(ir_function* function, isel_function_state* state) {
  u64 n = ir_function_block_count(function);
  // Result ids first, so every table below is a flat array indexed by id
  // (an operand naming a temp that no instruction makes widens them).
  u32 max_id = 0;
  for (u64 b = 0; b < n; ++b)
    for (const ir_instruction& instr : isel_instructions(ir_function_block_at(function, b)))
      if (instr.result_id > max_id) max_id = instr.result_id;
  u64 ids = u64{max_id} + 1;
  // The uses are noted as the walk meets them and grouped by temp after it;
  // a huge function's are found by a second walk instead, so that no second
  // list of them all is alive at once.
  const bool note_uses = ids <= kKeptStateIds;
  state->defs.assign(ids, nullptr);
  state->uses.assign(ids, 0);
  state->index.assign(ids, 0);
  state->arguments.clear();
  state->named_parameters.clear();
  state->address_candidates.clear();
  state->extension_candidates.clear();
  state->memory_candidates.clear();
  state->zero_test_candidates.clear();
  state->noted_uses.clear();
  std::vector<u32>& uses = state->uses;
  // The loads of this block since the last write: load_era[id] is the era
  // of load `id`, and a write (or a new block) starts a new era.
  std::vector<u32>& load_era = state->load_era;
  load_era.assign(ids, 0);
  u32 era = 1;
  auto loaded = [&](const ir_value* value) {
    return value && value->kind == IR_VALUE_TEMP && value->id < load_era.size() && load_era[value->id] == era;
  };
  u64 results = 0;
  for (u64 b = 0; b < n; ++b) {
    ++era;
    const u32 block = static_cast<u32>(b);
    for (const ir_instruction& instr : isel_instructions(ir_function_block_at(function, b))) {
      if (instr.result_id && !state->defs[instr.result_id]) {
        state->defs[instr.result_id] = &instr;
        ++results;
      }
      std::span<const ir_operand> operands = isel_operands(&instr);
      for (u64 k = 0; k < operands.size(); ++k) {
        const ir_operand& op = operands[k];
        if (op.kind != IR_OPERAND_VALUE) continue;
        if (op.value.kind == IR_VALUE_TEMP) {
          u32 id = op.value.id;
          if (id >= ids) {
            ids = u64{id} + 1;
            state->defs.resize(ids, nullptr);
            uses.resize(ids, 0);
            state->index.resize(ids, 0);
          }
          ++uses[id];
          if (id && note_uses) state->noted_uses.push_back({id, isel_use{&instr, static_cast<u32>(k), block}});
        } else if (op.value.kind == IR_VALUE_PARAM) {
          state->named_parameters.push_back(op.value.id);
        }
      }
      switch (instr.opcode) {
        case IR_OP_ALLOCA_DYNAMIC:
        case IR_OP_STACK_FREE:
          state->moves_stack_pointer = true;
          ++era;  // memory may change
          break;
        case IR_OP_STORE: ++era; break;
        case IR_OP_CALL:
          ++era;
          state->extension_candidates.push_back({&instr, block, 0});
          break;
        case IR_OP_LOAD:
          // The first definition of an id is its load (isel_def). A
          // volatile load is read where it stands, never by its user.
          if (instr.result_id && state->defs[instr.result_id] == &instr && !ir_instruction_is_volatile(&instr))
            load_era[instr.result_id] = era;
          break;
        case IR_OP_ARG:
          state->arguments.push_back(&instr);
          state->extension_candidates.push_back({&instr, block, 0});
          break;
        case IR_OP_GEP: state->address_candidates.push_back({&instr, block, 0}); break;
        case IR_OP_PHI:
        case IR_OP_CAST: state->extension_candidates.push_back({&instr, block, 0}); break;
        case IR_OP_REM:
        case IR_OP_AND: state->zero_test_candidates.push_back(&instr); break;
        default: break;
      }
      switch (instr.opcode) {
        case IR_OP_ADD:
        case IR_OP_SUB:
        case IR_OP_MUL:
        case IR_OP_SHL:
        case IR_OP_DIV:
        case IR_OP_AND:
        case IR_OP_OR:
        case IR_OP_XOR: {
          if (instr.opcode == IR_OP_ADD || instr.opcode == IR_OP_MUL || instr.opcode == IR_OP_SHL)
            state->address_candidates.push_back({&instr, block, 0});
          if (instr.opcode == IR_OP_ADD || instr.opcode == IR_OP_SUB || instr.opcode == IR_OP_MUL ||
              instr.opcode == IR_OP_SHL)
            state->extension_candidates.push_back({&instr, block, 0});
          if (instr.opcode == IR_OP_SHL) break;
          u32 from_memory = (loaded(isel_value_operand(&instr, 1)) ? isel_function_state::kLoadedRight : 0) |
                            (loaded(isel_value_operand(&instr, 0)) ? isel_function_state::kLoadedLeft : 0);
          if (from_memory) state->memory_candidates.push_back({&instr, block, from_memory});
          break;
        }
        default: break;
      }
    }
  }
  // Nearly every result gets a binding; reserving them all at once spares
  // the copies (and the doubled peak) of a growing list.
  state->bindings.reserve(results);
  for (isel_id_set* set : {&state->folded_geps, &state->absorbed_offsets, &state->unextended,
                           &state->fitting_narrowings, &state->low_widenings})
    set->reset(u64{max_id} + 1);
  state->fused_compares.reset(u64{max_id} + 1);
  state->folded_loads.reset(u64{max_id} + 1);
  state->zero_tested.reset(u64{max_id} + 1);
  max_id = static_cast<u32>(ids - 1);
  // The uses of each temp, grouped by temp in one list (id 0 has none), in
  // the order of the function.
  state->use_start.assign(ids + 1, 0);
  for (u32 id = 1; id <= max_id; ++id) state->use_start[id + 1] = state->use_start[id] + uses[id];
  // Every place is written below: the list only grows, so the places of a
  // smaller function are not cleared again.
  if (state->use_list.size() < state->use_start[max_id + 1]) state->use_list.resize(state->use_start[max_id + 1]);
  std::vector<u32>& fill = state->use_fill;
  fill.assign(state->use_start.begin(), state->use_start.end() - 1);
  for (const isel_function_state::noted_use& u : state->noted_uses) state->use_list[fill[u.id]++] = u.use;
  for (u64 b = 0; b < n && !note_uses; ++b) {
    for (const ir_instruction& instr : isel_instructions(ir_function_block_at(function, b))) {
      std::span<const ir_operand> operands = isel_operands(&instr);
      for (u64 k = 0; k < operands.size(); ++k) {
        const ir_operand& op = operands[k];
        if (op.kind != IR_OPERAND_VALUE || op.value.kind != IR_VALUE_TEMP || op.value.id == 0) continue;
        state->use_list[fill[op.value.id]++] = isel_use{&instr, static_cast<u32>(k), static_cast<u32>(b)};
      }
    }
  }
  for (u64 b = 0; b < n; ++b) {
    std::span<const ir_instruction> instructions = isel_instructions(ir_function_block_at(function, b));
    if (instructions.empty()) continue;
    const ir_instruction& branch = instructions.back();
    const ir_operand* cond = branch.opcode == IR_OP_BRCOND ? ir_instruction_operand_at(&branch, 0) : nullptr;
    if (!cond || cond->kind != IR_OPERAND_VALUE || cond->value.kind != IR_VALUE_TEMP || cond->value.id == 0) continue;
    if (uses[cond->value.id] != 1) continue;
    for (u64 i = 0; i + 1 < instructions.size(); ++i) {
      const ir_instruction* instr = &instructions[i];
      if (instr->result_id != cond->value.id) continue;
      if (isel_compare_fuses_with_branch(instr)) state->fused_compares.emplace(instr->result_id, instr);
      break;
    }
  }
  if (state->hoist_invariants) {
    isel_plan_invariants(function, state);
  } else {
    state->hoisted_to.clear();
    state->hoist_start.clear();
    state->hoist_list.clear();
  }
  isel_plan_addresses(state);
  isel_plan_extensions(state);
  isel_plan_stepped_addresses(function, state);
  isel_plan_memory_operands(state);
  isel_plan_zero_tests(state);
}

namespace {

// The block takes the working list, holding what the block held so far (the
// entry block has its parameter copies before selection reaches it).
comp_status lend_scratch(comp_status* status, vector* scratch, machine_block* block) {
  vector_clear(scratch);
  KX_TRY(vector_reserve(status, scratch, block->instructions.count));
  if (block->instructions.count)
    std::memcpy(scratch->data, block->instructions.data, block->instructions.count * sizeof(machine_instruction));
  scratch->count = block->instructions.count;
  std::swap(*scratch, block->instructions);
  vector_dispose(scratch);
  return comp_status_ok(status);
}

// Up to this many IR instructions, a function's block lists are taken from
// its storage, which the next function reuses: no heap call per block. A
// list that a later pass grows leaves its old room unused there until the
// function goes, so a larger function's lists are the heap's, where the
// room a list leaves serves the next one.
constexpr u64 kStorageListsMaxInstructions = 16384;

bool lists_in_storage(const ir_function* function) {
  u64 total = 0;
  for (u64 b = 0; b < ir_function_block_count(function) && total <= kStorageListsMaxInstructions; ++b)
    total += ir_block_instruction_count(ir_function_block_at(function, b));
  return total <= kStorageListsMaxInstructions;
}

// The block gets an exactly sized copy of the working list with `spare`
// more places, in the function's storage when `in_storage`; the working
// list comes back. A large working list goes to the block itself, trimmed
// where it lies, and the next block starts a new one: here the whole
// function's code is alive at once.
comp_status return_scratch(comp_status* status, vector* scratch, machine_function* function, machine_block* block,
                           u64 spare, bool in_storage) {
  u64 count = block->instructions.count;
  if (count * sizeof(machine_instruction) >= MACHINE_LIST_HANDOVER_BYTES) {
    KX_TRY(vector_fit(status, &block->instructions, count + spare));
    *scratch = vector{nullptr, sizeof(machine_instruction), 0, 0, nullptr};
    return comp_status_ok(status);
  }
  vector exact{nullptr, sizeof(machine_instruction), 0, 0, nullptr};
  if (!in_storage) {
    KX_TRY(vector_reserve(status, &exact, count + spare));
  } else if (count + spare) {
    exact = vector{machine_function_take_list(function, count + spare), sizeof(machine_instruction), 0,
                   count + spare, function->storage};
    if (!exact.data) return comp_status_fail(status, STATUS_NO_MEMORY, "x64_isel_select_function");
  }
  if (count) std::memcpy(exact.data, block->instructions.data, count * sizeof(machine_instruction));
  exact.count = count;
  *scratch = block->instructions;
  block->instructions = exact;
  return comp_status_ok(status);
}

}  // namespace

// Empties a state for the next function. The tables indexed by block or
// id are filled afresh by the analysis; the lists keep their storage.
static void reset_state(isel_function_state* state, ir_function* function) {
  state->bindings.clear();
  state->phi_copies.clear();
  state->function = function;
  state->parameters.clear();
  state->moves_stack_pointer = false;
  // A new map: the kept globals are loaded in the order of its entries,
  // which its bucket count decides.
  state->symbol_registers = {};
  state->quotients.clear();
  state->switch_tables = {};
}

static comp_status select_function(comp_status* status, isel_context& c, isel_function_state& state,
                                   ir_function* function, machine_function* out);

comp_status x64_isel_select_function(comp_status* status, x64_isel* isel, ir_function* function,
                                     machine_function* out) {
  if (!function || !out) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "x64_isel_select_function");
  std::unique_ptr<isel_function_state> local;  // without a selector to keep one
  if (!isel)
    local = std::make_unique<isel_function_state>();
  else if (!isel->state)
    isel->state = new isel_function_state;
  isel_function_state& state = isel ? *isel->state : *local;
  reset_state(&state, function);
  state.hoist_invariants = !isel || isel->hoist_invariants;
  state.loops_as_forest = isel && isel->loops_as_forest;
  isel_context c{isel ? isel->allocator : nullptr, out, nullptr, &state, text_span{}};
  comp_status s = select_function(status, c, state, function, out);
  if (isel && state.defs.size() > kKeptStateIds) {
    delete isel->state;
    isel->state = nullptr;
  }
  return s;
}

// Selects an instruction, unless it is folded into others: those are
// selected where their loads, stores and geps form their addresses, or
// where their tests against 0 read them.
static comp_status select_unless_folded(comp_status* status, isel_context* c, const ir_instruction* instr) {
  const isel_function_state& state = *c->state;
  const u32 id = instr->result_id;
  if (id && (state.folded_geps.count(id) || state.absorbed_offsets.count(id) || state.folded_loads.count(id) ||
             state.zero_tested.count(id) || state.stepped_skipped.count(id)))
    return comp_status_ok(status);
  c->span = instr->span;
  return select_instruction(status, c, instr);
}

static comp_status select_function(comp_status* status, isel_context& c, isel_function_state& state,
                                   ir_function* function, machine_function* out) {
  out->name = function->name;
  out->return_kind = function->return_type.kind == IR_TYPE_VOID ? MACHINE_RETURN_VOID
                     : isel_is_float_type(&function->return_type) ? MACHINE_RETURN_FLOAT
                                                                  : MACHINE_RETURN_INTEGER;
  u64 n = ir_function_block_count(function);
  KX_TRY(vector_reserve(status, &out->blocks, out->blocks.count + n));
  for (u64 i = 0; i < n; ++i) {
    ir_basic_block* block = ir_function_block_at(function, i);
    machine_block* made = machine_create_block(out, &block->name);
    if (!made) return comp_status_fail(status, STATUS_NO_MEMORY, "x64_isel_select_function");
    made->splits_edge = block->splits_edge;
  }
  if (n == 0) return comp_status_ok(status);
  c.block = machine_function_block(out, 0);
  collect_successors(function, &state);
  selection_order(function, &state);
  const std::vector<u64>& order = state.scratch.order;
  isel_mark_loop_blocks(function, order, &state);
  if (state.hoist_invariants) isel_find_loop_nest(function, &state);
  scan_function(function, &state);
  isel_plan_switch_tables(function, order, &state);
  KX_TRY(copy_parameters(status, &c, function));
  KX_TRY(isel_load_symbol_registers(status, &c));
  // Phi results get their registers before anything is selected, and each
  // predecessor learns how many copies it will receive at the end.
  std::vector<u32>& incoming_copies = state.scratch.incoming_copies;
  incoming_copies.assign(n, 0);
  for (u64 i = 0; i < n; ++i) {
    for (const ir_instruction& phi : isel_instructions(ir_function_block_at(function, i))) {
      const ir_instruction* instr = &phi;
      if (instr->opcode != IR_OP_PHI) break;
      std::span<const ir_operand> operands = isel_operands(instr);
      for (u64 k = 1; k < operands.size(); k += 2) {
        const ir_operand* pred = &operands[k];
        u64 position = pred->kind == IR_OPERAND_BLOCK ? isel_block_position(function, pred->block) : UINT64_MAX;
        if (position != UINT64_MAX) ++incoming_copies[position];
      }
      if (instr->result_id && !isel_find_value(&state, instr->result_id)) {
        machine_operand r = isel_new_vreg_for(&c, &instr->result_type);
        isel_bind_value(&state, instr->result_id, &r);
      }
    }
  }
  // Each stepped address has its register from the start: its uses read it.
  for (isel_stepped_address& stepped : state.stepped) {
    stepped.pointer = isel_new_vreg(&c);
    isel_bind_value(&state, stepped.gep->result_id, &stepped.pointer);
  }
  // Each block is selected into one working list that keeps its storage
  // from block to block, and then gets a list of exactly its length (plus
  // room for its phi copies): the whole function's machine code is alive
  // at once before allocation, so no block holds room it never fills.
  u64 phi_copy_count = 0;
  for (u32 copies : incoming_copies) phi_copy_count += copies;
  state.phi_copies.reserve(phi_copy_count);
  isel_function_state::isel_block_list& scratch = state.scratch.selection;
  const bool in_storage = lists_in_storage(function);
  for (u64 i : order) {
    if (state.switch_skipped[i]) continue;
    std::span<const ir_instruction> instructions = isel_instructions(ir_function_block_at(function, i));
    c.block = machine_function_block(out, i);
    KX_TRY(lend_scratch(status, &scratch.list, c.block));
    auto table = state.switch_tables.empty() ? state.switch_tables.end() : state.switch_tables.find(i);
    // A switch's first test ends in the table jump instead of its branch.
    u64 selected = instructions.size() - (table != state.switch_tables.end() ? 1 : 0);
    // The invariant address arithmetic of the loop this block enters, and
    // the first values of its stepped addresses, before its closing branch.
    const bool hoists = !state.hoist_start.empty() && state.hoist_start[i] != state.hoist_start[i + 1];
    const ir_instruction* closing =
        (hoists || isel_starts_stepped_addresses(&state, i)) && !instructions.empty() ? &instructions.back() : nullptr;
    KX_TRY(isel_advance_stepped_addresses(status, &c, i));
    for (const ir_instruction& selecting : instructions.first(selected)) {
      const ir_instruction* instr = &selecting;
      if (instr == closing) {
        for (u32 k = hoists ? state.hoist_start[i] : 0; hoists && k < state.hoist_start[i + 1]; ++k)
          KX_TRY(select_unless_folded(status, &c, state.hoist_list[k]));
        KX_TRY(isel_start_stepped_addresses(status, &c, i));
      }
      c.span = instr->span;
      if (instr->result_id && isel_is_hoisted(&state, instr->result_id)) {
        // Selected before the loop.
      } else if (instr->opcode == IR_OP_PHI) {
        machine_operand dst;
        if (const value_binding* b = isel_find_value(&state, instr->result_id)) {
          dst = b->operand;
        } else {
          dst = isel_new_vreg_for(&c, &instr->result_type);
          isel_bind_value(&state, instr->result_id, &dst);
        }
        KX_TRY(record_phi(status, &c, &dst, instr));
      } else {
        KX_TRY(select_unless_folded(status, &c, instr));
      }
    }
    if (table != state.switch_tables.end()) {
      c.span = instructions[selected].span;
      KX_TRY(isel_select_switch_table(status, &c, table->second));
    }
    c.block = machine_function_block(out, i);
    KX_TRY(return_scratch(status, &scratch.list, out, c.block, incoming_copies[i], in_storage));
  }
  c.span = text_span{};
  KX_TRY(emit_phi_copies(status, &c));
  // The tests a table replaced were never selected: their blocks go.
  if (!state.switch_tables.empty()) machine_function_drop_blocks(out, state.switch_skipped.data(), n);
  return comp_status_ok(status);
}

// ---- module walk -------------------------------------------------------------------

comp_status x64_isel_init(comp_status* status, x64_isel* isel, arena* allocator, const target_info* target) {
  if (!isel) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "x64_isel_init");
  *isel = x64_isel{};
  isel->allocator = allocator;
  if (target) isel->target = *target;
  isel->hoist_invariants = 1;
  return comp_status_ok(status);
}

void x64_isel_dispose(x64_isel* isel) {
  if (!isel) return;
  delete isel->state;
  *isel = x64_isel{};
}

comp_status x64_isel_run(comp_status* status, x64_isel* isel, ir_module* module, machine_module* out) {
  if (!isel || !module || !out) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "x64_isel_run");
  for (u64 i = 0; i < ir_module_function_count(module); ++i) {
    ir_function* function = ir_module_function_at(module, i);
    if (ir_function_block_count(function) == 0) continue;  // a declaration
    machine_function* mf = machine_create_function(out, &function->name);
    if (!mf) return comp_status_fail(status, STATUS_NO_MEMORY, "x64_isel_run");
    mf->is_local = function->is_internal == 1;
    KX_TRY(x64_isel_select_function(status, isel, function, mf));
  }
  return comp_status_ok(status);
}

}  // namespace korvex
