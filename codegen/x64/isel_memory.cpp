// Selection of casts, stack slots, dynamic allocation, loads, stores and
// address arithmetic.
#include <algorithm>
#include <vector>

#include "codegen/x64/emitter.h"
#include "codegen/x64/isel_internal.h"

namespace korvex {

static u32 float_width(const ir_type* type) { return type->kind == IR_TYPE_F64 ? 64 : 32; }

// ---- casts ---------------------------------------------------------------------

static bool is_unsigned_64(const ir_type* type) {
  return type && type->kind != IR_TYPE_BOOL && isel_ir_type_is_unsigned(type) && isel_type_width(type) == 64;
}

// r = (mask ? b : a) for a mask of all ones or all zeros: a ^ ((a ^ b) & mask).
static comp_status emit_select_by_mask(comp_status* status, isel_context* c, const machine_operand* r,
                                       const machine_operand* a, const machine_operand* b,
                                       const machine_operand* mask) {
  KX_TRY(isel_emit_mov(status, c, r, a));
  KX_TRY(isel_emit(status, c, MACHINE_OP_XOR, r, b));
  KX_TRY(isel_emit(status, c, MACHINE_OP_AND, r, mask));
  return isel_emit(status, c, MACHINE_OP_XOR, r, a);
}

// An unsigned 64-bit integer to float. cvtsi2sd/ss reads a signed value, so
// with the top bit set the value is halved first, keeping its lowest bit
// (so the rounding comes out the same), converted and doubled. Both
// conversions are made and the top bit of the source picks one, without a
// branch.
static comp_status emit_unsigned_to_float(comp_status* status, isel_context* c, const machine_operand* value,
                                          u32 width, const machine_operand* r) {
  machine_operand x = isel_new_xmm_vreg(c, width), y = isel_new_xmm_vreg(c, width);
  machine_operand one = machine_operand_make_imm(1, 64), top = machine_operand_make_imm(63, 64);
  machine_operand direct = isel_new_vreg(c), half = isel_new_vreg(c), low = isel_new_vreg(c);
  machine_operand doubled = isel_new_vreg(c), mask = isel_new_vreg(c), bits = isel_new_vreg(c);
  KX_TRY(isel_emit(status, c, MACHINE_OP_FCVT, &x, value));
  KX_TRY(isel_emit(status, c, MACHINE_OP_MOVQ, &direct, &x));
  KX_TRY(isel_emit_mov(status, c, &half, value));
  KX_TRY(isel_emit(status, c, MACHINE_OP_SHR, &half, &one));
  KX_TRY(isel_emit_mov(status, c, &low, value));
  KX_TRY(isel_emit(status, c, MACHINE_OP_AND, &low, &one));
  KX_TRY(isel_emit(status, c, MACHINE_OP_OR, &half, &low));
  KX_TRY(isel_emit(status, c, MACHINE_OP_FCVT, &y, &half));
  KX_TRY(isel_emit(status, c, MACHINE_OP_FADD, &y, &y));
  KX_TRY(isel_emit(status, c, MACHINE_OP_MOVQ, &doubled, &y));
  KX_TRY(isel_emit_mov(status, c, &mask, value));
  KX_TRY(isel_emit(status, c, MACHINE_OP_SAR, &mask, &top));
  KX_TRY(emit_select_by_mask(status, c, &bits, &direct, &doubled, &mask));
  return isel_emit(status, c, MACHINE_OP_MOVQ, r, &bits);
}

// A float (in the float register `x`) to an unsigned 64-bit integer.
// cvttsd2si/ss gives only signed results, so values from 2^63 up are
// converted after subtracting 2^63 and get the top bit back. The second
// conversion is non-negative exactly for those values, which picks it
// without a branch; below 2^63 the signed conversion stands.
static comp_status emit_float_to_unsigned(comp_status* status, isel_context* c, const machine_operand* x, u32 width,
                                          const machine_operand* r) {
  machine_operand reduced = isel_new_xmm_vreg(c, width), bias_x = isel_new_xmm_vreg(c, width);
  machine_operand direct = isel_new_vreg(c), bias = isel_new_vreg(c), high = isel_new_vreg(c);
  machine_operand mask = isel_new_vreg(c), top_bit = isel_new_vreg(c);
  // 2^63 as a double or a float.
  machine_operand bias_bits = machine_operand_make_imm(width == 64 ? 0x43E0000000000000ll : 0x5F000000ll, 64);
  machine_operand top = machine_operand_make_imm(63, 64), all = machine_operand_make_imm(-1, 64);
  machine_operand sign = machine_operand_make_imm(static_cast<i64>(u64{1} << 63), 64);
  KX_TRY(isel_emit(status, c, MACHINE_OP_FCVT, &direct, x));
  KX_TRY(isel_emit_mov(status, c, &bias, &bias_bits));
  KX_TRY(isel_emit(status, c, MACHINE_OP_MOVQ, &bias_x, &bias));
  KX_TRY(isel_emit_mov(status, c, &reduced, x));
  KX_TRY(isel_emit(status, c, MACHINE_OP_FSUB, &reduced, &bias_x));
  KX_TRY(isel_emit(status, c, MACHINE_OP_FCVT, &high, &reduced));
  KX_TRY(isel_emit_mov(status, c, &mask, &high));
  KX_TRY(isel_emit(status, c, MACHINE_OP_SAR, &mask, &top));
  KX_TRY(isel_emit(status, c, MACHINE_OP_XOR, &mask, &all));
  KX_TRY(isel_emit_mov(status, c, &top_bit, &sign));
  KX_TRY(isel_emit(status, c, MACHINE_OP_XOR, &high, &top_bit));
  return emit_select_by_mask(status, c, r, &direct, &high, &mask);
}

// Whether an integer held extended by `from`'s width and signedness is also
// extended as `to` keeps it, so the cast needs no instruction: any 64-bit
// target, a wider target when the source is unsigned (its value fits either
// way), or an equal or wider target of the same signedness. A bool counts as
// an unsigned 1-bit value.
static bool cast_keeps_extension(const ir_type* from, const ir_type* to) {
  u32 to_width = isel_type_width(to), from_width = from->kind == IR_TYPE_BOOL ? 1 : isel_type_width(from);
  if (to_width >= 64 || to->kind == IR_TYPE_PTR) return true;
  bool from_unsigned = isel_ir_type_is_unsigned(from), to_unsigned = isel_ir_type_is_unsigned(to);
  if (to_width > from_width && from_unsigned) return true;
  return to_width >= from_width && from_unsigned == to_unsigned;
}

comp_status isel_extend_if_unextended(comp_status* status, isel_context* c, const ir_value* source,
                                      machine_operand* value) {
  if (source->kind != IR_VALUE_TEMP || !c->state->unextended.count(source->id) || value->kind != MACHINE_OPERAND_VREG)
    return comp_status_ok(status);
  machine_operand extended = isel_new_vreg(c);
  KX_TRY(isel_emit_mov(status, c, &extended, value));
  KX_TRY(isel_normalize(status, c, &extended, &source->type));
  *value = extended;
  return comp_status_ok(status);
}

// A conversion to bool: r becomes 1 when it is not zero, else 0, in a
// register of its own.
static comp_status emit_truth_value(comp_status* status, isel_context* c, machine_operand* r) {
  machine_operand zero = machine_operand_make_imm(0, 64);
  KX_TRY(isel_emit(status, c, MACHINE_OP_CMP, r, &zero));
  machine_operand b = isel_new_vreg(c);
  KX_TRY(isel_emit_mov(status, c, &b, &zero));
  KX_TRY(isel_emit(status, c, MACHINE_OP_SETCC, &b, nullptr, X64_CC_NE));
  *r = b;
  return comp_status_ok(status);
}

// A float to bool: r becomes 1 unless x compares equal to zero (a NaN is
// unordered, so it is true as well).
static comp_status emit_float_truth_value(comp_status* status, isel_context* c, const machine_operand* x,
                                          machine_operand* r) {
  machine_operand zero_bits = isel_new_vreg(c), zero = isel_new_xmm_vreg(c, x->width);
  machine_operand nought = machine_operand_make_imm(0, 64);
  KX_TRY(isel_emit_mov(status, c, &zero_bits, &nought));
  KX_TRY(isel_emit(status, c, MACHINE_OP_MOVQ, &zero, &zero_bits));
  KX_TRY(isel_emit(status, c, MACHINE_OP_FCMP, x, &zero));
  machine_operand unordered = isel_new_vreg(c);
  KX_TRY(isel_emit_mov(status, c, r, &nought));
  KX_TRY(isel_emit(status, c, MACHINE_OP_SETCC, r, nullptr, X64_CC_NE));
  KX_TRY(isel_emit_mov(status, c, &unordered, &nought));
  KX_TRY(isel_emit(status, c, MACHINE_OP_SETCC, &unordered, nullptr, X64_CC_P));
  return isel_emit(status, c, MACHINE_OP_OR, r, &unordered);
}

// Casts convert by value: integers extend by the source's signedness (the
// register already holds the extended value) and are re-extended to the
// target's width and signedness; integer <-> float conversions truncate
// toward zero; a bit-cast copies the bits unchanged.
comp_status isel_select_float_op(comp_status* status, isel_context* c, const ir_instruction* instr) {
  if (instr->opcode != IR_OP_CAST)
    internal_error("isel_select_float_op", "IR opcode %u (%s) is not a cast", instr->opcode,
                   ir_opcode_name(instr->opcode));
  const ir_value* source = isel_value_operand(instr, 0);
  if (!source) return comp_status_fail(status, STATUS_CODEGEN, "cast missing operand");
  // An address (a slot or a global) carries the type of what it holds, but
  // as a value it is a pointer: the address of a double slot converts as a
  // pointer, never as the double.
  ir_type address_type = ir_type_ptr();
  const ir_type* from = isel_ir_value_is_address(c->state, source) ? &address_type : &source->type;
  const ir_type* to = &instr->result_type;
  machine_operand r = isel_new_vreg_for(c, to);
  if (ir_instruction_is_bitcast(instr) && isel_is_float_type(to)) {
    // The bits move into a float register unchanged.
    machine_operand x;
    KX_TRY(isel_float_in_xmm(status, c, source, &x));
    KX_TRY(isel_emit_mov(status, c, &r, &x));
  } else if (ir_instruction_is_bitcast(instr) || (!isel_is_float_type(from) && !isel_is_float_type(to))) {
    machine_operand value;
    KX_TRY(isel_value_in_reg_or_imm(status, c, source, &value));
    if (value.kind == MACHINE_OPERAND_VREG && value.is_xmm) {
      // A float's bits read as an integer leave its float register first.
      machine_operand bits = isel_new_vreg(c);
      KX_TRY(isel_emit(status, c, MACHINE_OP_MOVQ, &bits, &value));
      value = bits;
    }
    if (value.kind == MACHINE_OPERAND_VREG && (c->state->unextended.count(instr->result_id) ||
                                               c->state->fitting_narrowings.count(instr->result_id) ||
                                               c->state->low_widenings.count(instr->result_id))) {
      // A narrowing whose every use reads only the low bits, or of a value
      // the narrow type holds, or a widening read only in the source's bits:
      // the source's register holds it already.
      isel_bind_value(c->state, instr->result_id, &value);
      return comp_status_ok(status);
    }
    KX_TRY(isel_extend_if_unextended(status, c, source, &value));
    bool bitcast = ir_instruction_is_bitcast(instr);
    bool to_bool = to->kind == IR_TYPE_BOOL && !bitcast;
    // An integer read from a float's bits is extended like any other.
    bool kept = (bitcast ? isel_type_width(to) >= 64 : cast_keeps_extension(from, to)) ||
                (!bitcast && isel_value_is_zero_or_one(*c->state, source));
    if (value.kind == MACHINE_OPERAND_VREG && !to_bool && kept) {
      // The register already holds the value as the result type keeps it.
      isel_bind_value(c->state, instr->result_id, &value);
      return comp_status_ok(status);
    }
    KX_TRY(isel_emit_mov(status, c, &r, &value));
    if (to_bool)
      KX_TRY(emit_truth_value(status, c, &r));
    else
      KX_TRY(isel_normalize(status, c, &r, to));
  } else if (isel_is_float_type(from) && isel_is_float_type(to)) {
    machine_operand x;
    KX_TRY(isel_float_in_xmm(status, c, source, &x));
    KX_TRY(isel_emit(status, c, MACHINE_OP_FCVT, &r, &x));
  } else if (isel_is_float_type(from)) {
    machine_operand x;
    KX_TRY(isel_float_in_xmm(status, c, source, &x));
    if (to->kind == IR_TYPE_BOOL) {
      // Any value but zero is true, NaN too (unordered sets the parity
      // flag): never truncate to an integer first.
      KX_TRY(emit_float_truth_value(status, c, &x, &r));
    } else if (is_unsigned_64(to)) {
      KX_TRY(emit_float_to_unsigned(status, c, &x, float_width(from), &r));
    } else {
      KX_TRY(isel_emit(status, c, MACHINE_OP_FCVT, &r, &x));
      KX_TRY(isel_normalize(status, c, &r, to));
    }
  } else {
    machine_operand value;
    KX_TRY(isel_value_in_reg(status, c, source, &value));
    KX_TRY(isel_extend_if_unextended(status, c, source, &value));
    if (is_unsigned_64(from))
      KX_TRY(emit_unsigned_to_float(status, c, &value, float_width(to), &r));
    else
      KX_TRY(isel_emit(status, c, MACHINE_OP_FCVT, &r, &value));
  }
  isel_bind_value(c->state, instr->result_id, &r);
  return comp_status_ok(status);
}

// ---- memory --------------------------------------------------------------------

// ---- address arithmetic folded into memory operands ---------------------------

static bool is_64_bit_integer(const ir_type* type) {
  return type->kind == IR_TYPE_PTR || (type->kind == IR_TYPE_I64 && isel_type_width(type) == 64);
}

static bool const_operand(const ir_instruction* instr, u64 index, i64* out) {
  const ir_value* v = isel_value_operand(instr, index);
  if (!v || v->kind != IR_VALUE_CONST_INT) return false;
  *out = ir_value_const_int(v);
  return true;
}

static bool temp_operand(const ir_instruction* instr, u64 index) {
  const ir_value* v = isel_value_operand(instr, index);
  return v && v->kind == IR_VALUE_TEMP && v->id != 0;
}

// An offset shape an address can hold without an instruction of its own:
// x << k (k <= 3), x * 1, 2, 4 or 8, or y + c. Only 64-bit arithmetic, which
// cannot wrap differently from the address computation.
static bool offset_shape(const ir_instruction* instr) {
  if (!instr || !instr->result_id || !is_64_bit_integer(&instr->result_type) || ir_instruction_operand_count(instr) != 2)
    return false;
  i64 k = 0;
  switch (instr->opcode) {
    case IR_OP_SHL: return temp_operand(instr, 0) && const_operand(instr, 1, &k) && k >= 0 && k <= 3;
    case IR_OP_MUL:
      if (temp_operand(instr, 0) && const_operand(instr, 1, &k)) return k == 1 || k == 2 || k == 4 || k == 8;
      return temp_operand(instr, 1) && const_operand(instr, 0, &k) && (k == 1 || k == 2 || k == 4 || k == 8);
    case IR_OP_ADD: return temp_operand(instr, 0) && const_operand(instr, 1, &k) && k == static_cast<i32>(k);
    default: return false;
  }
}

// A gep whose offset is a value, used in a loop deeper than its own block's:
// folded into each access it would be added again on every turn (an access
// has room for one register base), so it is computed once into a register.
static bool gep_stays_outside_loop(const ir_instruction* gep, u64 block, const isel_function_state* state) {
  const ir_value* offset = isel_value_operand(gep, 1);
  if (!offset || offset->kind == IR_VALUE_CONST_INT || block >= state->loop_depth.size()) return false;
  for (const isel_use& u : isel_users(state, gep->result_id))
    if (u.block < state->loop_depth.size() && state->loop_depth[u.block] > state->loop_depth[block]) return true;
  return false;
}

void isel_plan_addresses(isel_function_state* state) {
  std::unordered_map<std::string_view, u32> symbol_bases;
  std::vector<u32> pending;  // candidates still to check, then those a drop may spoil
  for (const isel_function_state::noted_instruction& noted : state->address_candidates) {
    const ir_instruction* instr = noted.instr;
    const u64 b = noted.block;
    if (instr->opcode == IR_OP_GEP && instr->result_id && ir_instruction_operand_count(instr) == 2 &&
        !gep_stays_outside_loop(instr, b, state)) {
      state->folded_geps.insert(instr->result_id);
      pending.push_back(instr->result_id);
      const ir_value* base = isel_value_operand(instr, 0);
      if (base && base->kind == IR_VALUE_GLOBAL) {
        // Once inside a loop counts as many times.
        string_view name = ir_value_global_name(base);
        bool looped = b < state->block_in_loop.size() && state->block_in_loop[b];
        symbol_bases[std::string_view(name.data ? name.data : "", name.length)] += looped ? 2 : 1;
      }
    }
    if (offset_shape(instr)) {
      state->absorbed_offsets.insert(instr->result_id);
      pending.push_back(instr->result_id);
    }
  }
  for (const auto& [name, count] : symbol_bases)
    if (count >= 2) state->symbol_registers.emplace(name, machine_operand{});
  // Candidates are dropped until every use of each is one the folding
  // covers: a gep by the address of a load or store, or the base of a
  // folded gep; an offset by a gep's offset or the first operand of an
  // absorbed addition.
  auto gep_use_ok = [&](const isel_use& u) {
    u32 op = u.user->opcode;
    if ((op == IR_OP_LOAD || op == IR_OP_STORE) && u.operand == 0) return true;
    return op == IR_OP_GEP && u.operand == 0 && state->folded_geps.count(u.user->result_id);
  };
  auto offset_use_ok = [&](const isel_use& u) {
    if (u.user->opcode == IR_OP_GEP) return u.operand == 1;
    return u.user->opcode == IR_OP_ADD && u.operand == 0 && state->absorbed_offsets.count(u.user->result_id);
  };
  // A candidate dropped can only spoil the candidates it uses, so those are
  // checked again: each drop costs the operands of one instruction, and the
  // whole walk stays linear.
  while (!pending.empty()) {
    u32 id = pending.back();
    pending.pop_back();
    bool gep = state->folded_geps.count(id) != 0;
    if (!gep && !state->absorbed_offsets.count(id)) continue;
    bool ok = true;
    for (const isel_use& u : isel_users(state, id)) ok = ok && (gep ? gep_use_ok(u) : offset_use_ok(u));
    if (ok) continue;
    (gep ? state->folded_geps : state->absorbed_offsets).erase(id);
    const ir_instruction* def = isel_def(state, id);
    if (!def) continue;
    for (u64 k = 0; k < ir_instruction_operand_count(def); ++k)
      if (temp_operand(def, k)) pending.push_back(isel_value_operand(def, k)->id);
  }
}

namespace {

// base + index * scale + displacement, being built for one access.
struct address_parts {
  machine_operand base;   // stack slot, symbol or register
  machine_operand index;  // register, or kind none
  u8 scale = 0;
  i64 displacement = 0;
};

}  // namespace

static comp_status address_of(comp_status* status, isel_context* c, const ir_value* value, address_parts* out);

// The register for v, for an address.
static comp_status address_register(comp_status* status, isel_context* c, const ir_value* v, machine_operand* out) {
  return isel_value_in_reg(status, c, v, out);
}

// An offset as index * scale + displacement, through absorbed shapes.
static comp_status offset_parts(comp_status* status, isel_context* c, const ir_value* offset, address_parts* out) {
  if (offset->kind == IR_VALUE_TEMP && c->state->absorbed_offsets.count(offset->id)) {
    const ir_instruction* def = isel_def(c->state, offset->id);
    i64 k = 0;
    if (def->opcode == IR_OP_ADD) {
      const_operand(def, 1, &k);
      out->displacement += k;
      return offset_parts(status, c, isel_value_operand(def, 0), out);
    }
    u64 x = def->opcode == IR_OP_MUL && !temp_operand(def, 0) ? 1 : 0;
    const_operand(def, 1 - x, &k);
    out->scale = static_cast<u8>(def->opcode == IR_OP_SHL ? 1 << k : k);
    return address_register(status, c, isel_value_operand(def, x), &out->index);
  }
  out->scale = 1;
  return address_register(status, c, offset, &out->index);
}

// A symbol base becomes a register: the one that keeps the global's
// address, or a lea of it here.
static comp_status symbol_to_register(comp_status* status, isel_context* c, address_parts* a) {
  if (a->base.kind != MACHINE_OPERAND_SYMBOL) return comp_status_ok(status);
  auto kept = c->state->symbol_registers.find(
      std::string_view(a->base.name.data ? a->base.name.data : "", a->base.name.length));
  if (kept != c->state->symbol_registers.end() && kept->second.kind == MACHINE_OPERAND_VREG) {
    a->base = kept->second;
    return comp_status_ok(status);
  }
  machine_operand t = isel_new_vreg(c);
  KX_TRY(isel_emit(status, c, MACHINE_OP_LEA, &t, &a->base));
  a->base = t;
  return comp_status_ok(status);
}

// Makes the address so far one register: lea of it (with a symbol, its
// address first, since rip-relative forms take no index).
static comp_status address_to_register(comp_status* status, isel_context* c, address_parts* a) {
  KX_TRY(symbol_to_register(status, c, a));
  if (!a->scale && a->displacement == 0 && a->base.kind != MACHINE_OPERAND_STACK_SLOT) return comp_status_ok(status);
  machine_operand memory;
  if (a->base.kind == MACHINE_OPERAND_STACK_SLOT) {
    memory = a->base;
  } else if (a->base.kind == MACHINE_OPERAND_VREG) {
    memory = machine_operand_make_mem_vreg(static_cast<u32>(a->base.value), 0, 64);
  } else {
    memory = machine_operand_make_mem_indirect(static_cast<u32>(a->base.value), 0, 64);
  }
  i64 displacement = a->displacement;
  bool fits = displacement == static_cast<i32>(displacement);
  memory.displacement = fits ? static_cast<i32>(displacement) : 0;
  if (a->scale)
    memory = machine_operand_with_index(memory, static_cast<u32>(a->index.value), a->index.kind == MACHINE_OPERAND_VREG,
                                        a->scale);
  machine_operand t = isel_new_vreg(c);
  KX_TRY(isel_emit(status, c, MACHINE_OP_LEA, &t, &memory));
  if (!fits) {
    machine_operand wide = machine_operand_make_imm(displacement, 64), d = isel_new_vreg(c);
    KX_TRY(isel_emit_mov(status, c, &d, &wide));
    KX_TRY(isel_emit(status, c, MACHINE_OP_ADD, &t, &d));
  }
  *a = address_parts{};
  a->base = t;
  return comp_status_ok(status);
}

comp_status isel_load_symbol_registers(comp_status* status, isel_context* c) {
  for (auto& [name, reg] : c->state->symbol_registers) {
    machine_operand symbol = machine_operand_make_symbol(string_view{name.data(), name.size()}, 64);
    reg = isel_new_vreg(c);
    KX_TRY(isel_emit(status, c, MACHINE_OP_LEA, &reg, &symbol));
  }
  return comp_status_ok(status);
}

// The parts of an address value: a folded gep is its base's parts plus its
// offset; anything else is a stack slot, a symbol or a pointer in a register.
static comp_status address_of(comp_status* status, isel_context* c, const ir_value* value, address_parts* out) {
  if (value->kind == IR_VALUE_TEMP && c->state->folded_geps.count(value->id)) {
    const ir_instruction* gep = isel_def(c->state, value->id);
    KX_TRY(address_of(status, c, isel_value_operand(gep, 0), out));
    const ir_value* offset = isel_value_operand(gep, 1);
    if (offset->kind == IR_VALUE_CONST_INT) {
      out->displacement += isel_map_ir_value(c, offset).value;
      return comp_status_ok(status);
    }
    // One index per access: an earlier one goes into a register first.
    if (out->scale) {
      KX_TRY(address_to_register(status, c, out));
    }
    return offset_parts(status, c, offset, out);
  }
  *out = address_parts{};
  machine_operand op = isel_map_ir_value(c, value);
  if ((op.kind == MACHINE_OPERAND_STACK_SLOT || op.kind == MACHINE_OPERAND_SYMBOL) &&
      isel_ir_value_is_address(c->state, value)) {
    out->base = op;
    return comp_status_ok(status);
  }
  return address_register(status, c, value, &out->base);
}

// The memory operand for the parts, `width` bits wide. A symbol takes
// neither index nor displacement (its rel32 ends the instruction), and a
// displacement must fit 32 bits: otherwise the address goes into a register.
static comp_status address_operand(comp_status* status, isel_context* c, address_parts* a, u32 width,
                                   machine_operand* out) {
  bool plain_symbol = a->base.kind == MACHINE_OPERAND_SYMBOL && !a->scale && a->displacement == 0;
  if (a->base.kind == MACHINE_OPERAND_SYMBOL && !plain_symbol) KX_TRY(symbol_to_register(status, c, a));
  if (a->displacement != static_cast<i32>(a->displacement)) KX_TRY(address_to_register(status, c, a));
  machine_operand memory;
  if (a->base.kind == MACHINE_OPERAND_STACK_SLOT || a->base.kind == MACHINE_OPERAND_SYMBOL)
    memory = a->base;
  else if (a->base.kind == MACHINE_OPERAND_VREG)
    memory = machine_operand_make_mem_vreg(static_cast<u32>(a->base.value), 0, width);
  else
    memory = machine_operand_make_mem_indirect(static_cast<u32>(a->base.value), 0, width);
  memory.width = width;
  memory.displacement = static_cast<i32>(a->displacement);
  if (a->scale)
    memory = machine_operand_with_index(memory, static_cast<u32>(a->index.value), a->index.kind == MACHINE_OPERAND_VREG,
                                        a->scale);
  *out = memory;
  return comp_status_ok(status);
}

// The memory operand through which a value of `width` bits at `address` is
// read or written.
static comp_status memory_operand_for(comp_status* status, isel_context* c, const ir_value* address, u32 width,
                                      machine_operand* out) {
  // Most accesses name a stack slot straight (a local at -O0): the slot is
  // the operand, as address_of and address_operand would make it.
  if (address->kind == IR_VALUE_TEMP && !c->state->folded_geps.count(address->id)) {
    const value_binding* binding = isel_find_value(c->state, address->id);
    if (binding && binding->is_address && binding->operand.kind == MACHINE_OPERAND_STACK_SLOT) {
      *out = binding->operand;
      out->width = width;
      out->displacement = 0;
      return comp_status_ok(status);
    }
  }
  // A constant address (a pointer the optimizer found to be null, a fixed
  // address cast from an integer) is read through a register holding it,
  // as it is at -O0.
  address_parts parts;
  KX_TRY(address_of(status, c, address, &parts));
  return address_operand(status, c, &parts, width, out);
}

static u32 access_width(const ir_type* type) {
  u32 w = isel_type_width(type);
  if (type->kind == IR_TYPE_BOOL) return 8;
  if (w <= 8) return 8;
  if (w <= 16) return 16;
  if (w <= 32) return 32;
  return 64;
}

// The width at which an integer operation may read an operand from memory
// (32 or 64), or 0 when it may not. add, sub and mul read the low bits of
// their operands only, so a 32-bit form serves an int (the result is then
// extended like any other); and, or and xor keep an int extended only when
// done in 64 bits, so they read memory at 64 bits only.
static u32 integer_memory_width(const ir_instruction* instr) {
  const ir_type* type = &instr->result_type;
  if (type->kind < IR_TYPE_I8 || type->kind > IR_TYPE_I64) return 0;
  u32 width = isel_type_width(type);
  switch (instr->opcode) {
    case IR_OP_ADD:
    case IR_OP_SUB:
    case IR_OP_MUL: return width == 32 || width == 64 ? width : 0;
    case IR_OP_AND:
    case IR_OP_OR:
    case IR_OP_XOR: return width == 64 ? 64 : 0;
    default: return 0;
  }
}

static bool commutes(u32 opcode) {
  return opcode == IR_OP_ADD || opcode == IR_OP_MUL || opcode == IR_OP_AND || opcode == IR_OP_OR ||
         opcode == IR_OP_XOR;
}

void isel_plan_memory_operands(isel_function_state* state) {
  // The load that temp `value` is, when the user may read it from memory:
  // the scan found it loaded in the user's block with no write since.
  auto foldable = [&](const ir_value* value, const ir_type* type, bool loaded) -> const ir_instruction* {
    if (!loaded) return nullptr;
    if (value->id >= state->uses.size() || state->uses[value->id] != 1) return nullptr;
    const ir_instruction* load = isel_def(state, value->id);
    const ir_type* loaded_type = &load->result_type;
    bool same = isel_is_float_type(type)
                    ? ir_type_equal(loaded_type, type)
                    : loaded_type->kind == type->kind && isel_type_width(loaded_type) == isel_type_width(type);
    return same ? load : nullptr;
  };
  for (const isel_function_state::noted_instruction& noted : state->memory_candidates) {
    const ir_instruction* instr = noted.instr;
    const ir_value* left = isel_value_operand(instr, 0);
    const ir_value* right = isel_value_operand(instr, 1);
    if (!left || !right || (left->kind == IR_VALUE_TEMP && right->kind == IR_VALUE_TEMP && left->id == right->id))
      continue;
    const bool right_loaded = (noted.loaded & isel_function_state::kLoadedRight) != 0;
    const bool left_loaded = (noted.loaded & isel_function_state::kLoadedLeft) != 0;
    const ir_instruction* load = nullptr;
    const ir_value* folded = right;
    if (isel_is_float_type(&instr->result_type)) {
      bool arithmetic = instr->opcode != IR_OP_AND && instr->opcode != IR_OP_OR && instr->opcode != IR_OP_XOR;
      if (arithmetic) load = foldable(right, &instr->result_type, right_loaded);
    } else if (integer_memory_width(instr) != 0 && !state->absorbed_offsets.count(instr->result_id)) {
      load = foldable(right, &instr->result_type, right_loaded);
      if (!load && commutes(instr->opcode)) {
        load = foldable(left, &instr->result_type, left_loaded);
        folded = left;
      }
    }
    if (load) state->folded_loads.emplace(folded->id, load);
  }
}

comp_status isel_folded_load_operand(comp_status* status, isel_context* c, const ir_instruction* load,
                                     machine_operand* out) {
  const ir_value* address = isel_value_operand(load, 0);
  if (!address) return comp_status_fail(status, STATUS_CODEGEN, "load missing address operand");
  return memory_operand_for(status, c, address, access_width(&load->result_type), out);
}

static comp_status select_load(comp_status* status, isel_context* c, const ir_instruction* instr) {
  const ir_value* address = isel_value_operand(instr, 0);
  if (!address) return comp_status_fail(status, STATUS_CODEGEN, "load missing address operand");
  machine_operand memory;
  KX_TRY(memory_operand_for(status, c, address, access_width(&instr->result_type), &memory));
  // A narrow load extends into the 64-bit register by the type's signedness
  // (floats and bools travel as zero-extended bits).
  const ir_type* type = &instr->result_type;
  bool sign = type->kind >= IR_TYPE_I8 && type->kind <= IR_TYPE_I64 && type->is_signed;
  const u32 pinned = ir_instruction_is_volatile(instr) ? MACHINE_COND_VOLATILE : 0;
  machine_operand r = isel_new_vreg_for(c, type);
  if (isel_is_float_type(type)) {
    KX_TRY(isel_emit(status, c, MACHINE_OP_FMOV, &r, &memory, pinned));
    isel_bind_value(c->state, instr->result_id, &r);
    return comp_status_ok(status);
  }
  KX_TRY(isel_emit(status, c, MACHINE_OP_LOAD, &r, &memory, (sign ? EMITTER_LOAD_SIGN_EXTEND : 0) | pinned));
  // An odd width (an i24, say) is read as the next byte size: re-extend it.
  u32 bits = isel_type_width(type);
  if (!isel_is_float_type(type) && type->kind != IR_TYPE_BOOL && bits != memory.width)
    KX_TRY(isel_normalize(status, c, &r, type));
  isel_bind_value(c->state, instr->result_id, &r);
  return comp_status_ok(status);
}

static comp_status select_store(comp_status* status, isel_context* c, const ir_instruction* instr) {
  const ir_value* address = isel_value_operand(instr, 0);
  const ir_value* value = isel_value_operand(instr, 1);
  if (!address || !value) return comp_status_fail(status, STATUS_CODEGEN, "store missing operands");
  machine_operand source;
  KX_TRY(isel_value_in_reg_or_imm(status, c, value, &source));
  machine_operand memory;
  KX_TRY(memory_operand_for(status, c, address, access_width(&value->type), &memory));
  const u32 pinned = ir_instruction_is_volatile(instr) ? MACHINE_COND_VOLATILE : 0;
  if (source.kind == MACHINE_OPERAND_VREG && source.is_xmm) {
    source.width = memory.width;
    return isel_emit(status, c, MACHINE_OP_FMOV, &memory, &source, pinned);
  }
  return isel_emit(status, c, MACHINE_OP_STORE, &memory, &source, pinned);
}

static comp_status select_alloca(comp_status* status, isel_context* c, const ir_instruction* instr) {
  u32 bits = isel_type_width(&instr->result_type);
  const u32 bytes = (bits + 7) / 8;
  u32 size = bytes < 8 ? 8 : bytes;
  u32 id = 0;
  KX_TRY(machine_function_add_stack_slot(status, c->function, size, size >= 16 ? 16 : 8, 0, &id));
  if (bytes > 0 && bytes < size) machine_function_find_stack_slot(c->function, id)->object_size = bytes;
  machine_operand slot = machine_operand_make_stack_slot(id, 64);
  isel_bind_value_ex(c->state, instr->result_id, &slot, 1);
  return comp_status_ok(status);
}

// Dynamic sizes are rounded up to 16 so rsp stays aligned for calls.
static comp_status dynamic_size(comp_status* status, isel_context* c, const ir_value* size_value,
                                machine_operand* out) {
  machine_operand size;
  KX_TRY(isel_value_in_reg_or_imm(status, c, size_value, &size));
  if (size.kind == MACHINE_OPERAND_IMM) {
    *out = machine_operand_make_imm((size.value + 15) & ~static_cast<i64>(15), 64);
    return comp_status_ok(status);
  }
  machine_operand r = isel_new_vreg(c);
  machine_operand fifteen = machine_operand_make_imm(15, 64), mask = machine_operand_make_imm(-16, 64);
  KX_TRY(isel_emit_mov(status, c, &r, &size));
  KX_TRY(isel_emit(status, c, MACHINE_OP_ADD, &r, &fifteen));
  KX_TRY(isel_emit(status, c, MACHINE_OP_AND, &r, &mask));
  *out = r;
  return comp_status_ok(status);
}

static comp_status select_dynamic_alloca(comp_status* status, isel_context* c, const ir_instruction* instr) {
  const ir_value* size_value = isel_value_operand(instr, 0);
  if (!size_value) return comp_status_fail(status, STATUS_CODEGEN, "dynamic alloca missing size operand");
  machine_operand size;
  KX_TRY(dynamic_size(status, c, size_value, &size));
  machine_operand rsp = isel_make_reg(X64_REG_RSP);
  if (size.kind != MACHINE_OPERAND_IMM || size.value >= 4096) {
    // A page or more: __chkstk touches every page from rsp down by rax, so
    // the guard page is never skipped. The probe's opcode reads rax, so the
    // size moved there stays.
    machine_operand rax = isel_make_reg(X64_REG_RAX);
    machine_operand probe = machine_operand_make_symbol(sv("__chkstk"), 64);
    KX_TRY(isel_emit_mov(status, c, &rax, &size));
    KX_TRY(isel_emit(status, c, MACHINE_OP_PROBE, &probe, nullptr));
  }
  KX_TRY(isel_emit(status, c, MACHINE_OP_SUB, &rsp, &size));
  machine_operand r = isel_new_vreg(c);
  KX_TRY(isel_emit_mov(status, c, &r, &rsp));
  c->function->flags |= MACHINE_FUNCTION_DYNAMIC_STACK;
  isel_bind_value(c->state, instr->result_id, &r);
  return comp_status_ok(status);
}

static comp_status select_stack_free(comp_status* status, isel_context* c, const ir_instruction* instr) {
  const ir_value* size_value = isel_value_operand(instr, 0);
  if (!size_value) return comp_status_fail(status, STATUS_CODEGEN, "stack free missing size operand");
  machine_operand size;
  KX_TRY(dynamic_size(status, c, size_value, &size));
  machine_operand rsp = isel_make_reg(X64_REG_RSP);
  return isel_emit(status, c, MACHINE_OP_ADD, &rsp, &size);
}

// A lifetime marker names its object's slot; slot sharing reads the marker
// and drops it (x64_slots_share).
static comp_status select_lifetime(comp_status* status, isel_context* c, const ir_instruction* instr) {
  const ir_value* address = isel_value_operand(instr, 0);
  const value_binding* binding =
      address && address->kind == IR_VALUE_TEMP ? isel_find_value(c->state, address->id) : nullptr;
  if (!binding || !binding->is_address || binding->operand.kind != MACHINE_OPERAND_STACK_SLOT)
    internal_error("select_lifetime", "lifetime marker names no stack slot");
  machine_operand slot = machine_operand_make_stack_slot(static_cast<u32>(binding->operand.value), 64);
  machine_opcode opcode = instr->opcode == IR_OP_LIFETIME_START ? MACHINE_OP_LIFETIME_START : MACHINE_OP_LIFETIME_END;
  c->function->flags |= MACHINE_FUNCTION_LIFETIMES;
  return isel_emit(status, c, opcode, &slot, nullptr);
}

// A gep whose value is needed as such: one lea of base + index * scale +
// displacement (a constant 0 offset is the base itself).
static comp_status select_gep(comp_status* status, isel_context* c, const ir_instruction* instr) {
  const ir_value* base = isel_value_operand(instr, 0);
  const ir_value* offset = isel_value_operand(instr, 1);
  if (!base || !offset) return comp_status_fail(status, STATUS_CODEGEN, "GEP missing operands");
  machine_operand off = isel_map_ir_value(c, offset);
  if (off.kind == MACHINE_OPERAND_IMM && off.value == 0) {
    machine_operand b = isel_map_ir_value(c, base);
    isel_bind_value_ex(c->state, instr->result_id, &b, isel_ir_value_is_address(c->state, base) ? 1 : 0);
    return comp_status_ok(status);
  }
  address_parts parts;
  KX_TRY(address_of(status, c, base, &parts));
  if (off.kind == MACHINE_OPERAND_IMM) {
    parts.displacement += off.value;
  } else {
    if (parts.scale) KX_TRY(address_to_register(status, c, &parts));
    KX_TRY(offset_parts(status, c, offset, &parts));
  }
  KX_TRY(address_to_register(status, c, &parts));
  isel_bind_value(c->state, instr->result_id, &parts.base);
  return comp_status_ok(status);
}

// The positions in state->stepped of the addresses of the loops that block
// `preheader` enters (the list is in the order of the preheaders).
static std::pair<u64, u64> stepped_entered_from(const isel_function_state* state, u64 preheader) {
  auto first = std::lower_bound(state->stepped.begin(), state->stepped.end(), preheader,
                                [](const isel_stepped_address& s, u64 block) { return s.preheader < block; });
  auto last = first;
  while (last != state->stepped.end() && last->preheader == preheader) ++last;
  return {static_cast<u64>(first - state->stepped.begin()), static_cast<u64>(last - state->stepped.begin())};
}

bool isel_starts_stepped_addresses(const isel_function_state* state, u64 preheader) {
  auto [first, last] = stepped_entered_from(state, preheader);
  return first != last;
}

// A value known before the loop, extended to 64 bits by its type, in a
// fresh register the caller may change.
static comp_status extended_copy(comp_status* status, isel_context* c, const ir_value* v, const ir_type* type,
                                 machine_operand* out) {
  machine_operand value;
  KX_TRY(isel_value_in_reg(status, c, v, &value));
  *out = isel_new_vreg(c);
  KX_TRY(isel_emit_mov(status, c, out, &value));
  return isel_normalize(status, c, out, type);
}

// r *= k, through a register when k does not fit an instruction.
static comp_status multiply_by(comp_status* status, isel_context* c, const machine_operand* r, i64 k) {
  if (k == 1) return comp_status_ok(status);
  if (k > 0 && (k & (k - 1)) == 0) {
    machine_operand shift = machine_operand_make_imm(__builtin_ctzll(static_cast<u64>(k)), 8);
    return isel_emit(status, c, MACHINE_OP_SHL, r, &shift);
  }
  machine_operand factor = machine_operand_make_imm(k, 64);
  if (k != static_cast<i32>(k)) {
    machine_operand wide = isel_new_vreg(c);
    KX_TRY(isel_emit_mov(status, c, &wide, &factor));
    factor = wide;
  }
  return isel_emit(status, c, MACHINE_OP_IMUL, r, &factor);
}

// The register starts one step short, base + start * stride + offsets *
// scale - step (the stride being scale * factor): the head adds the step on every entry, the first one
// included. All of it wraps as the address computation itself does.
static comp_status start_stepped_address(comp_status* status, isel_context* c, isel_stepped_address* s) {
  u64 displacement = 0;
  machine_operand sum{};  // kind none until a term needs a register
  auto add = [&](machine_opcode op, const machine_operand& term) -> comp_status {
    if (sum.kind == MACHINE_OPERAND_NONE) {
      sum = isel_new_vreg(c);
      machine_operand zero = machine_operand_make_imm(0, 64);
      KX_TRY(isel_emit_mov(status, c, &sum, op == MACHINE_OP_ADD ? &term : &zero));
      if (op == MACHINE_OP_ADD) return comp_status_ok(status);
    }
    return isel_emit(status, c, op, &sum, &term);
  };
  // The bytes per unit of the counter: scale * factor.
  machine_operand stride{};
  const ir_type* index_type = &s->counter->result_type;
  if (s->factor) {
    KX_TRY(extended_copy(status, c, s->factor, index_type, &stride));
    KX_TRY(multiply_by(status, c, &stride, s->scale));
    machine_operand step = stride;
    if (s->counter_step != 1) {
      step = isel_new_vreg(c);
      KX_TRY(isel_emit_mov(status, c, &step, &stride));
      KX_TRY(multiply_by(status, c, &step, s->counter_step));
    }
    s->step = step;
  }
  if (s->start->kind == IR_VALUE_CONST_INT) {
    const u64 start = static_cast<u64>(isel_normalized_int(s->start));
    if (!s->factor) {
      displacement += start * static_cast<u64>(s->stride);
    } else if (start != 0) {
      machine_operand term = isel_new_vreg(c);
      KX_TRY(isel_emit_mov(status, c, &term, &stride));
      KX_TRY(multiply_by(status, c, &term, static_cast<i64>(start)));
      KX_TRY(add(MACHINE_OP_ADD, term));
    }
  } else {
    machine_operand term;
    KX_TRY(extended_copy(status, c, s->start, index_type, &term));
    if (s->factor)
      KX_TRY(isel_emit(status, c, MACHINE_OP_IMUL, &term, &stride));
    else
      KX_TRY(multiply_by(status, c, &term, s->stride));
    KX_TRY(add(MACHINE_OP_ADD, term));
  }
  for (u32 k = 0; k < kMaxIndexOffsets && s->offsets[k]; ++k) {
    const ir_value* offset = s->offsets[k];
    if (offset->kind == IR_VALUE_CONST_INT) {
      const u64 bytes = static_cast<u64>(isel_normalized_int(offset)) * static_cast<u64>(s->scale);
      displacement += s->subtracts[k] ? u64{0} - bytes : bytes;
      continue;
    }
    machine_operand term;
    KX_TRY(extended_copy(status, c, offset, index_type, &term));
    KX_TRY(multiply_by(status, c, &term, s->scale));
    KX_TRY(add(s->subtracts[k] ? MACHINE_OP_SUB : MACHINE_OP_ADD, term));
  }
  if (s->step.kind == MACHINE_OPERAND_IMM)
    displacement -= static_cast<u64>(s->step.value);
  else
    KX_TRY(add(MACHINE_OP_SUB, s->step));
  address_parts parts;
  KX_TRY(address_of(status, c, s->base, &parts));
  if (sum.kind != MACHINE_OPERAND_NONE) {
    if (parts.scale) KX_TRY(address_to_register(status, c, &parts));
    parts.index = sum;
    parts.scale = 1;
  }
  parts.displacement = static_cast<i64>(static_cast<u64>(parts.displacement) + displacement);
  KX_TRY(address_to_register(status, c, &parts));
  return isel_emit_mov(status, c, &s->pointer, &parts.base);
}

comp_status isel_start_stepped_addresses(comp_status* status, isel_context* c, u64 preheader) {
  auto [first, last] = stepped_entered_from(c->state, preheader);
  for (u64 k = first; k < last; ++k) KX_TRY(start_stepped_address(status, c, &c->state->stepped[k]));
  return comp_status_ok(status);
}

comp_status isel_advance_stepped_addresses(comp_status* status, isel_context* c, u64 head) {
  const isel_function_state* state = c->state;
  auto first = std::lower_bound(state->stepped_by_head.begin(), state->stepped_by_head.end(), head,
                                [&](u32 k, u64 block) { return state->stepped[k].head < block; });
  for (auto k = first; k != state->stepped_by_head.end() && state->stepped[*k].head == head; ++k) {
    const isel_stepped_address& s = state->stepped[*k];
    KX_TRY(isel_emit(status, c, MACHINE_OP_ADD, &s.pointer, &s.step));
  }
  return comp_status_ok(status);
}

comp_status isel_select_mem_op(comp_status* status, isel_context* c, const ir_instruction* instr) {
  switch (instr->opcode) {
    case IR_OP_LOAD: return select_load(status, c, instr);
    case IR_OP_STORE: return select_store(status, c, instr);
    case IR_OP_ALLOCA: return select_alloca(status, c, instr);
    case IR_OP_ALLOCA_DYNAMIC: return select_dynamic_alloca(status, c, instr);
    case IR_OP_STACK_FREE: return select_stack_free(status, c, instr);
    case IR_OP_LIFETIME_START:
    case IR_OP_LIFETIME_END: return select_lifetime(status, c, instr);
    case IR_OP_GEP: return select_gep(status, c, instr);
    default: break;
  }
  internal_error("isel_select_mem_op", "IR opcode %u (%s) is not a memory operation", instr->opcode,
                 ir_opcode_name(instr->opcode));
}

}  // namespace korvex
