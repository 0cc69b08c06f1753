// Rewriting after allocation: every virtual register becomes its register, or
// is loaded from / stored to its spill slot through a scratch register, and
// forms x86-64 cannot express (memory to memory, immediate destinations,
// shift counts outside cl) go through scratch registers too.
#include <algorithm>
#include <bit>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "codegen/x64/emitter.h"
#include "codegen/x64/x64_regalloc_internal.h"
#include "support/internal_error.h"

namespace korvex {

namespace {

constexpr u32 kScratchOrder[3] = {X64_REG_R10, X64_REG_R11, X64_REG_RAX};

bool regalloc_is_reg(const machine_operand* op) { return op && op->kind == MACHINE_OPERAND_REG; }
bool regalloc_is_vreg(const machine_operand* op) { return op && op->kind == MACHINE_OPERAND_VREG; }
bool regalloc_is_imm(const machine_operand* op) { return op && op->kind == MACHINE_OPERAND_IMM; }
bool regalloc_is_stack_slot(const machine_operand* op) { return op && op->kind == MACHINE_OPERAND_STACK_SLOT; }
bool regalloc_is_mem_indirect(const machine_operand* op) {
  return op && op->kind == MACHINE_OPERAND_MEM_INDIRECT;
}

machine_operand regalloc_make_reg(u32 reg) { return machine_operand_make_reg(reg, 64); }
machine_operand regalloc_make_stack_slot(u32 slot) { return machine_operand_make_stack_slot(slot, 64); }

// A register standing where `original` stood, keeping its width (a 32-bit
// load stays a 32-bit load).
machine_operand regalloc_reg_like(const machine_operand* original, u32 reg) {
  // Built here as machine_operand_make_reg does: rewriting makes one for
  // most operands.
  machine_operand op{};
  op.kind = MACHINE_OPERAND_REG;
  op.width = original && original->width ? original->width : 64;
  op.value = reg;
  op.is_xmm = regalloc_is_xmm_reg(reg) ? 1 : 0;
  return op;
}

machine_operand regalloc_with_width(machine_operand op, u32 width) {
  op.width = width;
  return op;
}

bool regalloc_is_xmm(const machine_operand* op) { return op && op->kind == MACHINE_OPERAND_REG && op->is_xmm; }

u32 regalloc_reg_id(const machine_operand* op) { return regalloc_is_reg(op) ? static_cast<u32>(op->value) : 0; }

struct regalloc_rewriter {
  comp_status* status;
  x64_regalloc* ra;
  machine_function* function;
  vector* out;
  const machine_instruction* tmpl;
};

// A float value's vreg: it lives in an XMM register or in its slot.
bool regalloc_is_float_vreg(const regalloc_rewriter& rw, const machine_operand* op) {
  return op && op->kind == MACHINE_OPERAND_VREG && op->value > 0 &&
         rw.ra->float_class && static_cast<u64>(op->value) < rw.ra->slot_map_length && rw.ra->float_class[op->value];
}

bool regalloc_is_float_operand(const regalloc_rewriter& rw, const machine_operand* op) {
  return regalloc_is_xmm(op) || regalloc_is_float_vreg(rw, op);
}

comp_status regalloc_fail(const regalloc_rewriter& rw, const char* message) {
  return comp_status_fail(rw.status, STATUS_CODEGEN, message);
}

u32 regalloc_register_of(x64_regalloc* ra, u32 vreg) {
  if (vreg < ra->slot_map_length && ra->reg_map) return ra->reg_map[vreg];
  regalloc_pair* pair = regalloc_find_assignment(ra, vreg);
  return pair ? pair->value : 0;
}

// A register the instruction being rewritten neither names nor uses, for
// its spill code to borrow (saved and restored around it); 0 when none is
// left, which no instruction's few operands can bring about.
u64 regalloc_instruction_registers(x64_regalloc* ra, const machine_function* function,
                                   const machine_instruction* instr);

u32 regalloc_borrow_register(x64_regalloc* ra, u32 exclude_a, u32 exclude_b) {
  if (ra->unmasked_instruction) {
    ra->instruction_regs_mask = regalloc_instruction_registers(ra, ra->rewriting_function, ra->unmasked_instruction);
    ra->unmasked_instruction = nullptr;
  }
  u64 taken = ra->instruction_regs_mask | ra->used_scratch_mask | machine_register_bit(exclude_a) |
              machine_register_bit(exclude_b);
  for (u32 reg : kAllocatable)
    if (!(taken & machine_register_bit(reg)) && std::popcount(ra->borrowed_mask) < 3) {
      ra->borrowed_mask |= machine_register_bit(reg);
      return reg;
    }
  return 0;
}

// First of the preferred register, then r10, r11, rax, that is not excluded,
// not holding a value selection keeps across this instruction, and not
// already taken by this instruction's rewriting; else a borrowed register.
u32 regalloc_pick_scratch(x64_regalloc* ra, u32 preferred, u32 exclude_a, u32 exclude_b) {
  auto usable = [&](u32 reg) {
    return reg != 0 && reg != exclude_a && reg != exclude_b && !(ra->held_scratch_mask & machine_register_bit(reg)) &&
           !(ra->used_scratch_mask & machine_register_bit(reg));
  };
  u32 chosen = 0;
  if (usable(preferred)) {
    chosen = preferred;
  } else {
    for (u32 reg : kScratchOrder)
      if (usable(reg)) {
        chosen = reg;
        break;
      }
  }
  if (!chosen) chosen = regalloc_borrow_register(ra, exclude_a, exclude_b);
  if (chosen) ra->used_scratch_mask |= machine_register_bit(chosen);
  return chosen;
}

// An XMM scratch register this instruction's rewriting has not taken yet, or
// 0. Selection never names xmm4 or xmm5, so none is ever held.
u32 regalloc_pick_xmm_scratch(x64_regalloc* ra) {
  for (u32 reg : kXmmScratch)
    if (!(ra->used_scratch_mask & machine_register_bit(reg))) {
      ra->used_scratch_mask |= machine_register_bit(reg);
      return reg;
    }
  return 0;
}

comp_status regalloc_append_instruction(comp_status* status, vector* out, machine_instruction* instr) {
  if (!out || !instr) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "regalloc_append_instruction");
  const comp_status pushed = vector_push(status, out, instr);
  if (!comp_status_is_ok(pushed)) machine_instruction_dispose(instr);
  return pushed;
}

// The next slot at the end of the working list, for an instruction built in
// place (no copy through a local); null when the list cannot grow.
inline machine_instruction* regalloc_next_slot(const regalloc_rewriter& rw) {
  vector* out = rw.out;
  if (out->count < out->capacity) return static_cast<machine_instruction*>(out->data) + out->count++;
  return static_cast<machine_instruction*>(vector_push_uninitialized(out));
}

comp_status regalloc_emit(const regalloc_rewriter& rw, machine_opcode opcode, std::initializer_list<machine_operand> ops,
                          u32 cond = 0) {
  machine_instruction* instr = regalloc_next_slot(rw);
  if (!instr) return comp_status_fail(rw.status, STATUS_NO_MEMORY, "vector_push");
  // Every byte is written once: the operands given, then zeros in the
  // slots they leave unused (the record has no padding).
  static_assert(sizeof(machine_instruction) ==
                2 * sizeof(u32) + MACHINE_MAX_OPERANDS * sizeof(machine_operand) + sizeof(text_span) + sizeof(u32));
  const u64 count = ops.size();
  if (count > MACHINE_MAX_OPERANDS) internal_error("regalloc_emit", "%llu operands", static_cast<unsigned long long>(count));
  instr->opcode = opcode;
  instr->operand_count = static_cast<u32>(count);
  const machine_operand* given = ops.begin();
  switch (count) {
    case 3: std::memcpy(static_cast<void*>(&instr->operands[2]), &given[2], sizeof(machine_operand)); [[fallthrough]];
    case 2: std::memcpy(static_cast<void*>(&instr->operands[1]), &given[1], sizeof(machine_operand)); [[fallthrough]];
    case 1: std::memcpy(static_cast<void*>(&instr->operands[0]), &given[0], sizeof(machine_operand)); break;
    default: break;
  }
  std::memset(static_cast<void*>(&instr->operands[count]), 0, (MACHINE_MAX_OPERANDS - count) * sizeof(machine_operand));
  instr->span = rw.tmpl->span;
  instr->cond = cond;
  return comp_status_ok(rw.status);
}

comp_status regalloc_emit_clone(const regalloc_rewriter& rw, const machine_instruction* instr) {
  machine_instruction* copy = regalloc_next_slot(rw);
  if (!copy) return comp_status_fail(rw.status, STATUS_NO_MEMORY, "vector_push");
  std::memcpy(static_cast<void*>(copy), instr, sizeof(machine_instruction));
  return comp_status_ok(rw.status);
}

// A scratch register is always found: an instruction needs at most three,
// and what r10, r11 and rax cannot give a borrowed register does (XMM: at
// most two, from xmm4 and xmm5, which selection never names).
bool regalloc_no_scratch(const regalloc_rewriter& rw, u32 reg) {
  if (reg == 0)
    internal_error("regalloc_no_scratch", "no register left for the spill code of opcode %u", rw.tmpl->opcode);
  return false;
}

// The operand standing for `op` (a vreg) when the instruction reads it: its
// register, or `scratch` loaded from its slot.
comp_status regalloc_load_vreg(const regalloc_rewriter& rw, const machine_operand* op, u32 preferred, u32 exclude,
                               machine_operand* out) {
  u32 vreg = static_cast<u32>(op->value);
  u32 reg = regalloc_register_of(rw.ra, vreg);
  if (reg) {
    *out = regalloc_reg_like(op, reg);
    return comp_status_ok(rw.status);
  }
  u32 slot = 0;
  KX_TRY(regalloc_ensure_spill_slot(rw.status, rw.ra, rw.function, vreg, &slot));
  if (regalloc_is_float_vreg(rw, op)) {
    // A float's slot holds the low 64 bits of its register.
    u32 xmm = regalloc_pick_xmm_scratch(rw.ra);
    if (regalloc_no_scratch(rw, xmm)) return *rw.status;
    KX_TRY(regalloc_emit(rw, MACHINE_OP_FMOV, {machine_operand_make_xmm(xmm, 64), regalloc_make_stack_slot(slot)}));
    *out = regalloc_reg_like(op, xmm);
    return *rw.status;
  }
  u32 scratch = regalloc_pick_scratch(rw.ra, preferred, exclude, 0);
  if (regalloc_no_scratch(rw, scratch)) return *rw.status;
  KX_TRY(regalloc_emit(rw, MACHINE_OP_MOV, {regalloc_make_reg(scratch), regalloc_make_stack_slot(slot)}));
  *out = regalloc_reg_like(op, scratch);
  return *rw.status;
}

// A move between two physical registers of either class.
comp_status regalloc_emit_register_copy(const regalloc_rewriter& rw, const machine_operand& d, const machine_operand& s) {
  if (d.is_xmm && s.is_xmm) return regalloc_emit(rw, MACHINE_OP_FMOV, {d, s});
  if (d.is_xmm || s.is_xmm) return regalloc_emit(rw, MACHINE_OP_MOVQ, {regalloc_with_width(d, 64), regalloc_with_width(s, 64)});
  return regalloc_emit(rw, MACHINE_OP_MOV, {regalloc_with_width(d, 64), regalloc_with_width(s, 64)});
}

// Writes `value` into the home of vreg: its register or its slot.
comp_status regalloc_store_vreg(const regalloc_rewriter& rw, const machine_operand* dst, machine_operand value) {
  u32 vreg = static_cast<u32>(dst->value);
  u32 reg = regalloc_register_of(rw.ra, vreg);
  if (reg) {
    if (regalloc_is_reg(&value) && value.value == reg) return comp_status_ok(rw.status);
    if (regalloc_is_reg(&value)) return regalloc_emit_register_copy(rw, regalloc_reg_like(dst, reg), value);
    return regalloc_emit(rw, MACHINE_OP_MOV, {regalloc_make_reg(reg), value});
  }
  u32 slot = 0;
  KX_TRY(regalloc_ensure_spill_slot(rw.status, rw.ra, rw.function, vreg, &slot));
  value.width = 64;
  if (regalloc_is_xmm(&value)) return regalloc_emit(rw, MACHINE_OP_FMOV, {regalloc_make_stack_slot(slot), value});
  return regalloc_emit(rw, MACHINE_OP_MOV, {regalloc_make_stack_slot(slot), value});
}

bool regalloc_memory_names_vreg(const machine_operand* op) {
  return (regalloc_is_mem_indirect(op) && op->base_is_vreg) || (machine_operand_has_index(op) && op->index_is_vreg);
}

// A memory operand with physical registers: a spilled base (into
// `preferred`) or index (into another scratch register) is loaded first.
comp_status regalloc_rewrite_mem_indirect(const regalloc_rewriter& rw, const machine_operand* op, u32 preferred,
                                          machine_operand* out) {
  *out = *op;
  if (!regalloc_memory_names_vreg(op)) return comp_status_ok(rw.status);
  // Address registers that have a register of their own take it in place;
  // a spilled one is loaded below.
  const bool has_index = machine_operand_has_index(op) && op->index_is_vreg;
  const bool vreg_base = regalloc_is_mem_indirect(op) && op->base_is_vreg;
  const u32 base_reg = vreg_base ? regalloc_register_of(rw.ra, op->base) : 0;
  const u32 index_reg = has_index ? regalloc_register_of(rw.ra, op->index) : 0;
  if ((!vreg_base || base_reg) && (!has_index || index_reg)) {
    if (vreg_base) {
      out->base = base_reg;
      out->base_is_vreg = 0;
    }
    if (has_index) {
      out->index = index_reg;
      out->index_is_vreg = 0;
    }
    return comp_status_ok(rw.status);
  }
  if (vreg_base) {
    machine_operand base_vreg = machine_operand_make_vreg(op->base, 64);
    machine_operand base{};
    KX_TRY(regalloc_load_vreg(rw, &base_vreg, preferred, 0, &base));
    out->base = static_cast<u32>(base.value);
    out->base_is_vreg = 0;
  }
  if (has_index) {
    machine_operand index_vreg = machine_operand_make_vreg(op->index, 64);
    machine_operand index{};
    u32 base = regalloc_is_mem_indirect(out) ? out->base : 0;
    KX_TRY(regalloc_load_vreg(rw, &index_vreg, base == X64_REG_R10 ? X64_REG_R11 : X64_REG_R10, base, &index));
    out->index = static_cast<u32>(index.value);
    out->index_is_vreg = 0;
  }
  return comp_status_ok(rw.status);
}

// `op` in a register: a register stays, a vreg is its register or loaded, and
// an immediate or memory operand is moved into a scratch register.
comp_status regalloc_materialize_to_reg(const regalloc_rewriter& rw, const machine_operand* op, u32 preferred,
                                        u32 exclude, machine_operand* out) {
  if (!op || !out) return comp_status_fail(rw.status, STATUS_INVALID_ARGUMENT, "regalloc_materialize_to_reg");
  if (regalloc_is_reg(op)) {
    *out = *op;
    return comp_status_ok(rw.status);
  }
  if (regalloc_is_vreg(op)) return regalloc_load_vreg(rw, op, preferred, exclude, out);
  if (!regalloc_is_imm(op) && !regalloc_is_stack_slot(op) && !regalloc_is_mem_indirect(op) &&
      op->kind != MACHINE_OPERAND_SYMBOL)
    return regalloc_fail(rw, "unsupported spill materialization operand");
  u32 scratch = regalloc_pick_scratch(rw.ra, preferred, exclude, 0);
  if (regalloc_no_scratch(rw, scratch)) return *rw.status;
  machine_operand source = *op;
  if (regalloc_memory_names_vreg(op)) {
    // The scratch register first carries the base, then the loaded value.
    rw.ra->used_scratch_mask &= ~(1u << scratch);
    KX_TRY(regalloc_rewrite_mem_indirect(rw, op, scratch, &source));
    rw.ra->used_scratch_mask |= 1u << scratch;
  }
  KX_TRY(regalloc_emit(rw, MACHINE_OP_MOV, {regalloc_make_reg(scratch), source}));
  *out = regalloc_reg_like(op, scratch);
  return *rw.status;
}

// Operand as the instruction may read it in place: a vreg becomes its
// register or its slot, a memory operand gets a physical base.
comp_status regalloc_resolve_in_place(const regalloc_rewriter& rw, const machine_operand* op, u32 preferred,
                                      machine_operand* out) {
  if (regalloc_is_vreg(op)) {
    u32 vreg = static_cast<u32>(op->value);
    u32 reg = regalloc_register_of(rw.ra, vreg);
    if (reg) {
      *out = regalloc_reg_like(op, reg);
      return comp_status_ok(rw.status);
    }
    u32 slot = 0;
    KX_TRY(regalloc_ensure_spill_slot(rw.status, rw.ra, rw.function, vreg, &slot));
    *out = regalloc_make_stack_slot(slot);
    return *rw.status;
  }
  return regalloc_rewrite_mem_indirect(rw, op, preferred, out);
}

// A copy where either side is a float (mov, movq or fmov between registers
// and slots): the encoding follows the classes the two sides end up in.
// Memory holds bits, so a slot-to-slot copy goes through a general-purpose
// scratch register.
comp_status regalloc_lower_float_copy(const regalloc_rewriter& rw, const machine_operand* dst,
                                      const machine_operand* src) {
  machine_operand d{}, s{};
  KX_TRY(regalloc_resolve_in_place(rw, dst, X64_REG_R11, &d));
  if (regalloc_is_imm(src)) {
    s = *src;
  } else {
    KX_TRY(regalloc_resolve_in_place(rw, src, X64_REG_R11, &s));
  }
  if (regalloc_is_reg(&d) && regalloc_is_reg(&s)) {
    if (d.value == s.value) return comp_status_ok(rw.status);
    return regalloc_emit_register_copy(rw, d, s);
  }
  u32 base = d.kind == MACHINE_OPERAND_MEM_INDIRECT ? d.base : 0;
  if (regalloc_is_imm(&s) || (!regalloc_is_reg(&d) && !regalloc_is_reg(&s))) {
    // Through a general-purpose scratch register.
    u32 scratch = regalloc_pick_scratch(rw.ra, X64_REG_R10, base, 0);
    if (regalloc_no_scratch(rw, scratch)) return *rw.status;
    machine_operand g = regalloc_make_reg(scratch);
    KX_TRY(regalloc_emit(rw, regalloc_is_imm(&s) ? MACHINE_OP_MOV : MACHINE_OP_LOAD, {g, regalloc_with_width(s, 64)}));
    s = g;
    if (regalloc_is_reg(&d)) return regalloc_emit_register_copy(rw, d, s);
  }
  // One side in a register, the other in memory.
  bool slot_access = regalloc_is_stack_slot(&d) || regalloc_is_stack_slot(&s);
  if (regalloc_is_reg(&d)) {
    if (!d.is_xmm) return regalloc_emit(rw, MACHINE_OP_LOAD, {regalloc_with_width(d, 64), regalloc_with_width(s, 64)});
    if (slot_access) return regalloc_emit(rw, MACHINE_OP_FMOV, {regalloc_with_width(d, 64), regalloc_with_width(s, 64)});
    return regalloc_emit(rw, MACHINE_OP_FMOV, {d, s});
  }
  if (!s.is_xmm) return regalloc_emit(rw, MACHINE_OP_STORE, {regalloc_with_width(d, 64), regalloc_with_width(s, 64)});
  if (slot_access) return regalloc_emit(rw, MACHINE_OP_FMOV, {regalloc_with_width(d, 64), regalloc_with_width(s, 64)});
  return regalloc_emit(rw, MACHINE_OP_FMOV, {d, s});
}

// fmov: a copy, a load (memory source) or a store (memory destination) of a
// float at the width of its memory operand.
comp_status regalloc_lower_fmov(const regalloc_rewriter& rw, const machine_instruction* instr) {
  const machine_operand* dst = machine_instruction_operand(instr, 0);
  const machine_operand* src = machine_instruction_operand(instr, 1);
  if (!dst || !src) return regalloc_fail(rw, "fmov needs two operands");
  bool dst_memory = machine_operand_is_memory_like(dst), src_memory = machine_operand_is_memory_like(src);
  if (!dst_memory && !src_memory) return regalloc_lower_float_copy(rw, dst, src);
  if (dst_memory) {
    machine_operand value{}, memory{};
    KX_TRY(regalloc_materialize_to_reg(rw, src, X64_REG_R10, 0, &value));
    KX_TRY(regalloc_rewrite_mem_indirect(rw, dst, X64_REG_R11, &memory));
    if (!value.is_xmm) return regalloc_emit(rw, MACHINE_OP_STORE, {memory, value}, instr->cond);
    return regalloc_emit(rw, MACHINE_OP_FMOV, {memory, value}, instr->cond);
  }
  machine_operand memory{};
  KX_TRY(regalloc_rewrite_mem_indirect(rw, src, X64_REG_R11, &memory));
  if (regalloc_is_xmm(dst)) return regalloc_emit(rw, MACHINE_OP_FMOV, {*dst, memory}, instr->cond);
  if (!regalloc_is_vreg(dst)) return regalloc_fail(rw, "fmov destination must be a register");
  u32 reg = regalloc_register_of(rw.ra, static_cast<u32>(dst->value));
  if (reg) return regalloc_emit(rw, MACHINE_OP_FMOV, {regalloc_reg_like(dst, reg), memory}, instr->cond);
  u32 xmm = regalloc_pick_xmm_scratch(rw.ra);
  if (regalloc_no_scratch(rw, xmm)) return *rw.status;
  KX_TRY(regalloc_emit(rw, MACHINE_OP_FMOV, {regalloc_reg_like(dst, xmm), memory}, instr->cond));
  return regalloc_store_vreg(rw, dst, machine_operand_make_xmm(xmm, 64));
}

// The register an instruction writes (and, unless `write_only`, reads) in
// place of `dst`: its own, or a scratch register of its class whose value
// goes back to the slot afterwards (*store_back).
comp_status regalloc_destination(const regalloc_rewriter& rw, const machine_operand* dst, bool write_only,
                                 machine_operand* out, bool* store_back) {
  *store_back = false;
  if (!regalloc_is_vreg(dst)) {
    *out = *dst;
    return comp_status_ok(rw.status);
  }
  u32 reg = regalloc_register_of(rw.ra, static_cast<u32>(dst->value));
  if (reg) {
    *out = regalloc_reg_like(dst, reg);
    return comp_status_ok(rw.status);
  }
  *store_back = true;
  if (!write_only) return regalloc_load_vreg(rw, dst, X64_REG_R10, 0, out);
  u32 scratch = regalloc_is_float_vreg(rw, dst) ? regalloc_pick_xmm_scratch(rw.ra)
                                                : regalloc_pick_scratch(rw.ra, X64_REG_R10, 0, 0);
  if (regalloc_no_scratch(rw, scratch)) return *rw.status;
  *out = regalloc_reg_like(dst, scratch);
  return comp_status_ok(rw.status);
}

// Scalar float arithmetic and ucomis: the first operand in a register, the
// second in a register or read from memory (a spilled value from its slot).
comp_status regalloc_lower_float_arith(const regalloc_rewriter& rw, const machine_instruction* instr) {
  const machine_operand* dst = machine_instruction_operand(instr, 0);
  const machine_operand* src = machine_instruction_operand(instr, 1);
  if (!dst || !src) return regalloc_fail(rw, "float operation needs two operands");
  machine_operand d{}, s{};
  bool store_back = false;
  KX_TRY(regalloc_destination(rw, dst, false, &d, &store_back));
  if (regalloc_is_imm(src)) return regalloc_fail(rw, "float operation on an immediate");
  KX_TRY(regalloc_resolve_in_place(rw, src, X64_REG_R11, &s));
  if (regalloc_is_stack_slot(&s)) s.width = src->width ? src->width : 64;
  KX_TRY(regalloc_emit(rw, instr->opcode, {d, s}, instr->cond));
  if (!store_back || instr->opcode == MACHINE_OP_FCMP) return *rw.status;
  return regalloc_store_vreg(rw, dst, regalloc_with_width(d, 64));
}

// fcvt: both sides in registers, except that an integer source may be read
// from memory (an XMM source in memory would read as an integer).
comp_status regalloc_lower_convert(const regalloc_rewriter& rw, const machine_instruction* instr) {
  const machine_operand* dst = machine_instruction_operand(instr, 0);
  const machine_operand* src = machine_instruction_operand(instr, 1);
  if (!dst || !src) return regalloc_fail(rw, "fcvt needs two operands");
  machine_operand d{}, s{};
  bool store_back = false;
  KX_TRY(regalloc_destination(rw, dst, true, &d, &store_back));
  if (regalloc_is_float_vreg(rw, src))
    KX_TRY(regalloc_load_vreg(rw, src, X64_REG_R11, 0, &s));
  else if (regalloc_is_vreg(src) || regalloc_is_mem_indirect(src))
    KX_TRY(regalloc_materialize_to_reg(rw, src, X64_REG_R11, regalloc_reg_id(&d), &s));
  else
    s = *src;
  KX_TRY(regalloc_emit(rw, MACHINE_OP_FCVT, {d, s}, instr->cond));
  if (!store_back) return *rw.status;
  return regalloc_store_vreg(rw, dst, regalloc_with_width(d, 64));
}

comp_status regalloc_lower_mov(const regalloc_rewriter& rw, const machine_instruction* instr) {
  const machine_operand* dst = machine_instruction_operand(instr, 0);
  const machine_operand* src = machine_instruction_operand(instr, 1);
  if (!dst || !src) return regalloc_emit_clone(rw, instr);
  if (regalloc_is_float_operand(rw, dst) || regalloc_is_float_operand(rw, src))
    return regalloc_lower_float_copy(rw, dst, src);
  machine_operand d{}, s{};
  KX_TRY(regalloc_resolve_in_place(rw, dst, X64_REG_R11, &d));
  if (d.kind == MACHINE_OPERAND_REG) {
    KX_TRY(regalloc_resolve_in_place(rw, src, X64_REG_R11, &s));
    if (regalloc_is_reg(&s) && s.value == d.value && dst->kind == MACHINE_OPERAND_VREG && src->kind == MACHINE_OPERAND_VREG)
      return comp_status_ok(rw.status);  // both values share one register
    return regalloc_emit(rw, MACHINE_OP_MOV, {d, s}, instr->cond);
  }
  if (!machine_operand_is_memory_like(&d)) return regalloc_fail(rw, "unsupported mov destination after spill lowering");
  // Memory destination: the source must be a register (no memory-to-memory
  // or immediate-to-memory moves).
  KX_TRY(regalloc_materialize_to_reg(rw, src, X64_REG_R10, d.kind == MACHINE_OPERAND_MEM_INDIRECT ? d.base : 0, &s));
  return regalloc_emit(rw, MACHINE_OP_MOV, {d, s}, instr->cond);
}

comp_status regalloc_lower_mem_transfer(const regalloc_rewriter& rw, const machine_instruction* instr) {
  const machine_operand* a = machine_instruction_operand(instr, 0);
  const machine_operand* b = machine_instruction_operand(instr, 1);
  if (!a || !b) return regalloc_emit_clone(rw, instr);
  // A float loaded from or stored to memory is an fmov at the memory's width.
  if ((instr->opcode == MACHINE_OP_LOAD && regalloc_is_float_operand(rw, a)) ||
      (instr->opcode == MACHINE_OP_STORE && regalloc_is_float_operand(rw, b)))
    return regalloc_lower_fmov(rw, instr);
  if (instr->opcode == MACHINE_OP_STORE) {
    machine_operand mem{}, value{};
    KX_TRY(regalloc_resolve_in_place(rw, a, X64_REG_R11, &mem));
    u32 base = mem.kind == MACHINE_OPERAND_MEM_INDIRECT ? mem.base : 0;
    // An immediate that fits the 32-bit field is stored as it is, except
    // after a symbol's rel32 displacement, which must end the instruction.
    bool direct_imm = regalloc_is_imm(b) && mem.kind != MACHINE_OPERAND_SYMBOL &&
                      (emitter_access_width(mem.width) < 64 || b->value == static_cast<i64>(static_cast<i32>(b->value)));
    if (direct_imm)
      value = *b;
    else
      KX_TRY(regalloc_materialize_to_reg(rw, b, X64_REG_R10, base, &value));
    return regalloc_emit(rw, MACHINE_OP_STORE, {mem, value}, instr->cond);
  }
  if (instr->opcode != MACHINE_OP_LEA && instr->opcode != MACHINE_OP_LOAD)
    return regalloc_fail(rw, "unsupported memory transfer opcode");
  machine_operand source{};
  KX_TRY(regalloc_resolve_in_place(rw, b, X64_REG_R11, &source));
  // An extension from a spilled register reads the low part of its slot.
  if (regalloc_is_vreg(b) && regalloc_is_stack_slot(&source)) source.width = b->width ? b->width : 64;
  if (regalloc_is_vreg(a)) {
    u32 reg = regalloc_register_of(rw.ra, static_cast<u32>(a->value));
    if (reg) return regalloc_emit(rw, instr->opcode, {regalloc_reg_like(a, reg), source}, instr->cond);
    u32 scratch = regalloc_pick_scratch(rw.ra, X64_REG_R10, 0, 0);
    if (regalloc_no_scratch(rw, scratch)) return *rw.status;
    KX_TRY(regalloc_emit(rw, instr->opcode, {regalloc_reg_like(a, scratch), source}, instr->cond));
    return regalloc_store_vreg(rw, a, regalloc_make_reg(scratch));
  }
  return regalloc_emit(rw, instr->opcode, {*a, source}, instr->cond);
}

bool regalloc_is_shift(u32 opcode) {
  return opcode == MACHINE_OP_SHL || opcode == MACHINE_OP_SHR || opcode == MACHINE_OP_SAR;
}

comp_status regalloc_lower_rw_binary(const regalloc_rewriter& rw, const machine_instruction* instr) {
  const machine_operand* dst = machine_instruction_operand(instr, 0);
  const machine_operand* src = machine_instruction_operand(instr, 1);
  if (!dst || !src) return regalloc_emit_clone(rw, instr);
  bool shift = regalloc_is_shift(instr->opcode);
  machine_operand d{};
  bool store_back = false;
  if (regalloc_is_vreg(dst)) {
    u32 reg = regalloc_register_of(rw.ra, static_cast<u32>(dst->value));
    if (reg) {
      d = regalloc_reg_like(dst, reg);
    } else {
      u32 avoid = shift ? u32{X64_REG_RCX} : regalloc_reg_id(src);
      KX_TRY(regalloc_load_vreg(rw, dst, X64_REG_R10, avoid, &d));
      store_back = true;
    }
  } else if (regalloc_is_reg(dst)) {
    d = *dst;
  } else {
    return regalloc_fail(rw, "binary op destination must be register or vreg");
  }
  machine_operand s{};
  if (shift) {
    if (regalloc_is_imm(src) || (regalloc_is_reg(src) && src->value == X64_REG_RCX)) {
      s = *src;
    } else {
      machine_operand count{};
      if (regalloc_is_vreg(src)) {
        KX_TRY(regalloc_resolve_in_place(rw, src, X64_REG_R11, &count));
      } else {
        KX_TRY(regalloc_rewrite_mem_indirect(rw, src, X64_REG_R11, &count));
      }
      count.width = 64;
      KX_TRY(regalloc_emit(rw, MACHINE_OP_MOV, {regalloc_make_reg(X64_REG_RCX), count}));
      s = regalloc_make_reg(X64_REG_RCX);
    }
  } else if (regalloc_is_vreg(src)) {
    KX_TRY(regalloc_load_vreg(rw, src, X64_REG_R10, regalloc_reg_id(&d), &s));
  } else if (regalloc_is_mem_indirect(src) || regalloc_is_stack_slot(src)) {
    // A loaded operand stays in memory (`imul r32, [m]`): only its address
    // registers are resolved.
    KX_TRY(regalloc_rewrite_mem_indirect(rw, src, X64_REG_R11, &s));
  } else if (src->kind == MACHINE_OPERAND_SYMBOL ||
             regalloc_memory_names_vreg(src)) {
    // Arithmetic takes a register, an immediate or a slot as its source.
    KX_TRY(regalloc_materialize_to_reg(rw, src, X64_REG_R10, regalloc_reg_id(&d), &s));
  } else {
    s = *src;
  }
  KX_TRY(regalloc_emit(rw, instr->opcode, {d, s}, instr->cond));
  if (!store_back) return *rw.status;
  return regalloc_store_vreg(rw, dst, d);
}

comp_status regalloc_lower_compare_like(const regalloc_rewriter& rw, const machine_instruction* instr) {
  const machine_operand* a = machine_instruction_operand(instr, 0);
  const machine_operand* b = machine_instruction_operand(instr, 1);
  if (!a || !b) return regalloc_emit_clone(rw, instr);
  machine_operand left{}, right{};
  KX_TRY(regalloc_materialize_to_reg(rw, a, X64_REG_R10, 0, &left));
  u32 left_reg = regalloc_reg_id(&left);
  if (instr->opcode == MACHINE_OP_TEST && !regalloc_is_imm(b)) {
    KX_TRY(regalloc_materialize_to_reg(rw, b, X64_REG_R10, left_reg, &right));
  } else if (regalloc_is_vreg(b)) {
    KX_TRY(regalloc_load_vreg(rw, b, X64_REG_R10, left_reg, &right));
  } else if (regalloc_is_mem_indirect(b) || b->kind == MACHINE_OPERAND_SYMBOL || regalloc_memory_names_vreg(b)) {
    KX_TRY(regalloc_materialize_to_reg(rw, b, X64_REG_R10, left_reg, &right));
  } else {
    right = *b;
  }
  return regalloc_emit(rw, instr->opcode, {left, right}, instr->cond);
}

comp_status regalloc_lower_idiv(const regalloc_rewriter& rw, const machine_instruction* instr) {
  const machine_operand* d = machine_instruction_operand(instr, 0);
  if (!d || regalloc_is_reg(d) || (regalloc_is_stack_slot(d) && !regalloc_memory_names_vreg(d)))
    return regalloc_emit_clone(rw, instr);
  machine_operand divisor{};
  KX_TRY(regalloc_materialize_to_reg(rw, d, X64_REG_R11, 0, &divisor));
  return regalloc_emit(rw, instr->opcode, {divisor}, instr->cond);
}

comp_status regalloc_lower_setcc(const regalloc_rewriter& rw, const machine_instruction* instr) {
  const machine_operand* d = machine_instruction_operand(instr, 0);
  if (!d || regalloc_is_reg(d)) return regalloc_emit_clone(rw, instr);
  // A register of its own was cleared by the move selection put before it.
  if (u32 reg = regalloc_is_vreg(d) ? regalloc_register_of(rw.ra, static_cast<u32>(d->value)) : 0)
    return regalloc_emit(rw, MACHINE_OP_SETCC, {regalloc_reg_like(d, reg)}, instr->cond);
  // setcc writes only the low byte: clear the whole scratch register first.
  u32 scratch = regalloc_pick_scratch(rw.ra, X64_REG_R10, 0, 0);
  if (regalloc_no_scratch(rw, scratch)) return *rw.status;
  KX_TRY(regalloc_emit(rw, MACHINE_OP_MOV, {regalloc_make_reg(scratch), machine_operand_make_imm(0, 64)}));
  KX_TRY(regalloc_emit(rw, MACHINE_OP_SETCC, {regalloc_make_reg(scratch)}, instr->cond));
  if (regalloc_is_vreg(d)) return regalloc_store_vreg(rw, d, regalloc_make_reg(scratch));
  machine_operand target{};
  KX_TRY(regalloc_rewrite_mem_indirect(rw, d, X64_REG_R11, &target));
  return regalloc_emit(rw, MACHINE_OP_MOV, {target, regalloc_make_reg(scratch)});
}

comp_status regalloc_lower_push_pop(const regalloc_rewriter& rw, const machine_instruction* instr) {
  const machine_operand* op = machine_instruction_operand(instr, 0);
  if (!op || regalloc_is_reg(op)) return regalloc_emit_clone(rw, instr);
  if (instr->opcode == MACHINE_OP_PUSH) {
    machine_operand value{};
    KX_TRY(regalloc_materialize_to_reg(rw, op, X64_REG_R10, 0, &value));
    value.width = 64;
    return regalloc_emit(rw, MACHINE_OP_PUSH, {value}, instr->cond);
  }
  if (!regalloc_is_vreg(op)) return regalloc_fail(rw, "unsupported push/pop operand");
  u32 scratch = regalloc_pick_scratch(rw.ra, X64_REG_R10, 0, 0);
  if (regalloc_no_scratch(rw, scratch)) return *rw.status;
  KX_TRY(regalloc_emit(rw, MACHINE_OP_POP, {regalloc_make_reg(scratch)}, instr->cond));
  return regalloc_store_vreg(rw, op, regalloc_make_reg(scratch));
}

comp_status regalloc_lower_call(const regalloc_rewriter& rw, const machine_instruction* instr) {
  const machine_operand* target = machine_instruction_operand(instr, 0);
  if (!target || (!regalloc_is_vreg(target) && !regalloc_is_mem_indirect(target)))
    return regalloc_emit_clone(rw, instr);
  machine_operand t{};
  if (regalloc_is_vreg(target))
    KX_TRY(regalloc_load_vreg(rw, target, X64_REG_R11, 0, &t));
  else
    KX_TRY(regalloc_rewrite_mem_indirect(rw, target, X64_REG_R11, &t));
  return regalloc_emit(rw, MACHINE_OP_CALL, {t}, instr->cond);
}

// The direct rewriting of an instruction whose values all have registers:
// most instructions of most functions. It gives what the lowering below
// gives for them, without its steps: the operands with their registers in
// place of the values, and no spill code.
enum class regalloc_direct { kNo, kDone, kFailed };

// Writes into `out` (an operand of the instruction being built) `op` with
// every virtual register it names, as itself or as the base or index of a
// memory operand, replaced by that register, as the lowering writes it;
// false when one of them has none. Inline: most operands of most
// instructions come through here, and a call cost about as much as the work.
[[gnu::always_inline]] inline bool regalloc_substitute(x64_regalloc* ra, const machine_operand* op,
                                                       machine_operand* out) {
  if (op->kind == MACHINE_OPERAND_VREG) {
    const u32 reg = regalloc_register_of(ra, static_cast<u32>(op->value));
    if (!reg) return false;
    *out = regalloc_reg_like(op, reg);
    return true;
  }
  *out = *op;
  if (op->kind == MACHINE_OPERAND_MEM_INDIRECT && op->base_is_vreg) {
    const u32 reg = regalloc_register_of(ra, op->base);
    if (!reg) return false;
    out->base = reg;
    out->base_is_vreg = 0;
  }
  if (machine_operand_has_index(op) && op->index_is_vreg) {
    const u32 reg = regalloc_register_of(ra, op->index);
    if (!reg) return false;
    out->index = reg;
    out->index_is_vreg = 0;
  }
  return true;
}

// A register operand, or a value with a register: what the lowering's
// regalloc_materialize_to_reg gives without spill code.
[[gnu::always_inline]] inline bool regalloc_direct_register(x64_regalloc* ra, const machine_operand* op,
                                                            machine_operand* out) {
  if (op->kind == MACHINE_OPERAND_REG) {
    *out = *op;
    return true;
  }
  return op->kind == MACHINE_OPERAND_VREG && regalloc_substitute(ra, op, out);
}

regalloc_direct regalloc_direct_done(comp_status status) {
  return comp_status_is_ok(status) ? regalloc_direct::kDone : regalloc_direct::kFailed;
}

// Fills `out` with the two operands of `instr`, each written by its
// function (which may read the other operand of `instr`, never `out`).
template <typename First, typename Second>
bool regalloc_direct_pair(x64_regalloc* ra, const machine_instruction* instr, machine_operand* out, First first,
                          Second second) {
  return first(ra, &instr->operands[0], &out[0]) && second(ra, &instr->operands[1], &out[1]);
}

// The two operand writers as objects of their own types: a pair made of
// them calls each directly, so the calls inline at every optimisation
// level (through a function pointer they inline only where the optimiser
// has first found the callee).
constexpr auto substitute = [](x64_regalloc* ra, const machine_operand* op, machine_operand* out) {
  return regalloc_substitute(ra, op, out);
};
constexpr auto direct_register = [](x64_regalloc* ra, const machine_operand* op, machine_operand* out) {
  return regalloc_direct_register(ra, op, out);
};

// The two-operand forms: the two operands the lowering gives when no
// operand needs spill code, written to out[0] and out[1]. False when one
// does (out may then hold part of them).
bool regalloc_direct_two(x64_regalloc* ra, const machine_instruction* instr, machine_operand* out) {
  const machine_operand* a = &instr->operands[0];
  const machine_operand* b = &instr->operands[1];
  auto copy = [](x64_regalloc*, const machine_operand* op, machine_operand* to) {
    *to = *op;
    return true;
  };
  switch (instr->opcode) {
    case MACHINE_OP_LOAD:
    case MACHINE_OP_LEA:
      // The destination is a value's register, or stays as it is.
      if (a->kind == MACHINE_OPERAND_VREG) return regalloc_direct_pair(ra, instr, out, substitute, substitute);
      return regalloc_direct_pair(ra, instr, out, copy, substitute);
    case MACHINE_OP_STORE: {
      if (!regalloc_substitute(ra, a, &out[0])) return false;
      // An immediate that fits the 32-bit field is stored as it is, except
      // after a symbol's rel32 displacement, which must end the instruction.
      const machine_operand& mem = out[0];
      if (b->kind == MACHINE_OPERAND_IMM && mem.kind != MACHINE_OPERAND_SYMBOL &&
          (emitter_access_width(mem.width) < 64 || b->value == static_cast<i64>(static_cast<i32>(b->value))))
        out[1] = *b;
      else if (!regalloc_direct_register(ra, b, &out[1]))
        return false;
      return true;
    }
    case MACHINE_OP_MOV:
      if (a->kind == MACHINE_OPERAND_VREG || a->kind == MACHINE_OPERAND_REG)
        return regalloc_direct_pair(ra, instr, out, substitute, substitute);
      if (a->kind != MACHINE_OPERAND_MEM_INDIRECT && a->kind != MACHINE_OPERAND_STACK_SLOT) return false;
      return regalloc_direct_pair(ra, instr, out, substitute, direct_register);
    case MACHINE_OP_ADD:
    case MACHINE_OP_SUB:
    case MACHINE_OP_IMUL:
    case MACHINE_OP_AND:
    case MACHINE_OP_OR:
    case MACHINE_OP_XOR:
      // Arithmetic takes a register, an immediate or memory as its source;
      // a symbol goes through a scratch register.
      if (b->kind == MACHINE_OPERAND_SYMBOL) return false;
      return regalloc_direct_pair(ra, instr, out, direct_register, substitute);
    case MACHINE_OP_SHL:
    case MACHINE_OP_SHR:
    case MACHINE_OP_SAR:
      // A count other than an immediate or cl goes through rcx.
      if (b->kind != MACHINE_OPERAND_IMM && !(b->kind == MACHINE_OPERAND_REG && b->value == X64_REG_RCX)) return false;
      return regalloc_direct_pair(ra, instr, out, direct_register, copy);
    case MACHINE_OP_CMP:
    case MACHINE_OP_TEST:
      if (b->kind == MACHINE_OPERAND_IMM) return regalloc_direct_pair(ra, instr, out, direct_register, copy);
      return regalloc_direct_pair(ra, instr, out, direct_register, direct_register);
    default: return false;
  }
}

// Writes into `out` what regalloc_emit makes of `instr` with the two
// operands `ops`.
void regalloc_direct_finish(const machine_instruction* instr, const machine_operand* ops, machine_instruction* out) {
  out->opcode = instr->opcode;
  out->operand_count = 2;
  out->operands[0] = ops[0];
  out->operands[1] = ops[1];
  std::memset(static_cast<void*>(&out->operands[2]), 0, sizeof(machine_operand));
  out->span = instr->span;
  out->cond = instr->cond;
}

// Whether an instruction names a float value or an XMM register: those take
// the lowering's own paths.
bool regalloc_names_float(const x64_regalloc* ra, const machine_instruction* instr, u64 float_length) {
  for (u64 k = 0; k < instr->operand_count; ++k) {
    const machine_operand* op = &instr->operands[k];
    if (op->kind == MACHINE_OPERAND_REG ? op->is_xmm != 0
                                        : op->kind == MACHINE_OPERAND_VREG &&
                                              static_cast<u64>(op->value) < float_length && ra->float_class[op->value])
      return true;
  }
  return false;
}

// The direct rewriting of instruction `i` of a block's own list into place
// `w` (at most i) of that list, whose places below w hold what rewriting
// gave so far: the number of instructions written (0 when it goes), or -1,
// with nothing written, when it needs the lowering. It writes exactly what
// regalloc_rewrite_direct appends.
int regalloc_direct_in_place(x64_regalloc* ra, machine_instruction* data, u64 i, u64 w, u64 float_length,
                             bool names_float) {
  const machine_instruction* instr = &data[i];
  if (names_float && regalloc_names_float(ra, instr, float_length)) return -1;
  auto keep = [&] {
    if (w != i) data[w] = *instr;
    return 1;
  };
  switch (instr->opcode) {
    case MACHINE_OP_NOP: return 0;
    case MACHINE_OP_CQO:
    case MACHINE_OP_JMP:
    case MACHINE_OP_JCC:
    case MACHINE_OP_PROBE:
    case MACHINE_OP_RET: return keep();
    case MACHINE_OP_CALL: {
      const machine_operand* target = machine_instruction_operand(instr, 0);
      if (target && (target->kind == MACHINE_OPERAND_VREG || target->kind == MACHINE_OPERAND_MEM_INDIRECT)) return -1;
      return keep();
    }
    case MACHINE_OP_SETCC: {
      const machine_operand* d = machine_instruction_operand(instr, 0);
      if (!d) return -1;
      if (d->kind == MACHINE_OPERAND_REG) return keep();
      machine_operand reg{};
      if (d->kind != MACHINE_OPERAND_VREG || !regalloc_substitute(ra, d, &reg)) return -1;
      machine_instruction& out = data[w];
      const text_span span = instr->span;
      const u32 cond = instr->cond;
      std::memset(static_cast<void*>(&out), 0, sizeof out);
      out.opcode = MACHINE_OP_SETCC;
      out.operand_count = 1;
      out.operands[0] = reg;
      out.span = span;
      out.cond = cond;
      return 1;
    }
    default: break;
  }
  if (instr->operand_count < 2) return -1;
  machine_operand ops[2];
  if (!regalloc_direct_two(ra, instr, ops)) return -1;
  // A copy between two values that share one register goes.
  if (instr->opcode == MACHINE_OP_MOV && instr->operands[0].kind == MACHINE_OPERAND_VREG &&
      instr->operands[1].kind == MACHINE_OPERAND_VREG && ops[0].value == ops[1].value)
    return 0;
  regalloc_direct_finish(instr, ops, &data[w]);
  return 1;
}

// `float_length`: the entries of ra->float_class in use (0 when there is no
// such map); `names_float` false: the function names no float at all.
regalloc_direct regalloc_rewrite_direct(const regalloc_rewriter& rw, const machine_instruction* instr,
                                        u64 float_length, bool names_float) {
  x64_regalloc* ra = rw.ra;
  const u32 opcode = instr->opcode;
  if (names_float && regalloc_names_float(ra, instr, float_length)) return regalloc_direct::kNo;
  switch (opcode) {
    case MACHINE_OP_NOP: return regalloc_direct::kDone;
    case MACHINE_OP_CQO:
    case MACHINE_OP_JMP:
    case MACHINE_OP_JCC:
    case MACHINE_OP_PROBE:
    case MACHINE_OP_RET: return regalloc_direct_done(regalloc_emit_clone(rw, instr));
    case MACHINE_OP_CALL: {
      const machine_operand* target = machine_instruction_operand(instr, 0);
      if (target && (target->kind == MACHINE_OPERAND_VREG || target->kind == MACHINE_OPERAND_MEM_INDIRECT))
        return regalloc_direct::kNo;
      return regalloc_direct_done(regalloc_emit_clone(rw, instr));
    }
    case MACHINE_OP_SETCC: {
      const machine_operand* d = machine_instruction_operand(instr, 0);
      if (!d) return regalloc_direct::kNo;
      if (d->kind == MACHINE_OPERAND_REG) return regalloc_direct_done(regalloc_emit_clone(rw, instr));
      machine_operand reg{};
      if (d->kind != MACHINE_OPERAND_VREG || !regalloc_substitute(ra, d, &reg)) return regalloc_direct::kNo;
      return regalloc_direct_done(regalloc_emit(rw, MACHINE_OP_SETCC, {reg}, instr->cond));
    }
    default: break;
  }
  if (instr->operand_count < 2) return regalloc_direct::kNo;
  machine_operand ops[2];
  if (!regalloc_direct_two(ra, instr, ops)) return regalloc_direct::kNo;
  // A copy between two values that share one register goes.
  if (opcode == MACHINE_OP_MOV && instr->operands[0].kind == MACHINE_OPERAND_VREG &&
      instr->operands[1].kind == MACHINE_OPERAND_VREG && ops[0].value == ops[1].value)
    return regalloc_direct::kDone;
  machine_instruction* out = regalloc_next_slot(rw);
  if (!out) return regalloc_direct_done(comp_status_fail(rw.status, STATUS_NO_MEMORY, "vector_push"));
  regalloc_direct_finish(instr, ops, out);
  return regalloc_direct::kDone;
}

comp_status regalloc_lower_instruction(const regalloc_rewriter& rw, const machine_instruction* instr) {
  // Only copies, float operations, loads and stores may name a float value;
  // an integer instruction on one would work on the wrong register class.
  bool float_aware = machine_op(instr->opcode).is_float || instr->opcode == MACHINE_OP_MOV ||
                     instr->opcode == MACHINE_OP_LOAD || instr->opcode == MACHINE_OP_STORE;
  for (u64 k = 0; !float_aware && k < instr->operand_count; ++k)
    if (regalloc_is_float_vreg(rw, &instr->operands[k]))
      return regalloc_fail(rw, "float value in an integer instruction");
  switch (instr->opcode) {
    case MACHINE_OP_MOV: return regalloc_lower_mov(rw, instr);
    case MACHINE_OP_LEA:
    case MACHINE_OP_LOAD:
    case MACHINE_OP_STORE: return regalloc_lower_mem_transfer(rw, instr);
    case MACHINE_OP_ADD:
    case MACHINE_OP_SUB:
    case MACHINE_OP_IMUL:
    case MACHINE_OP_AND:
    case MACHINE_OP_OR:
    case MACHINE_OP_XOR:
    case MACHINE_OP_SHL:
    case MACHINE_OP_SHR:
    case MACHINE_OP_SAR: return regalloc_lower_rw_binary(rw, instr);
    case MACHINE_OP_CMP:
    case MACHINE_OP_TEST: return regalloc_lower_compare_like(rw, instr);
    case MACHINE_OP_DIV:
    case MACHINE_OP_IDIV:
    case MACHINE_OP_MUL:
    case MACHINE_OP_IMUL_WIDE: return regalloc_lower_idiv(rw, instr);
    case MACHINE_OP_SETCC: return regalloc_lower_setcc(rw, instr);
    case MACHINE_OP_PUSH:
    case MACHINE_OP_POP: return regalloc_lower_push_pop(rw, instr);
    case MACHINE_OP_FMOV: return regalloc_lower_fmov(rw, instr);
    case MACHINE_OP_FADD:
    case MACHINE_OP_FSUB:
    case MACHINE_OP_FMUL:
    case MACHINE_OP_FDIV:
    case MACHINE_OP_FCMP: return regalloc_lower_float_arith(rw, instr);
    case MACHINE_OP_FCVT: return regalloc_lower_convert(rw, instr);
    case MACHINE_OP_MOVQ: {
      const machine_operand* dst = machine_instruction_operand(instr, 0);
      const machine_operand* src = machine_instruction_operand(instr, 1);
      if (!dst || !src) return regalloc_fail(rw, "movq needs two operands");
      return regalloc_lower_float_copy(rw, dst, src);
    }
    case MACHINE_OP_FNEG: break;
    case MACHINE_OP_CALL: return regalloc_lower_call(rw, instr);
    case MACHINE_OP_JTAB: {
      // The index in a register; the table's address and the target take r10
      // and r11 whichever the index is in.
      machine_operand index{};
      KX_TRY(regalloc_materialize_to_reg(rw, machine_instruction_operand(instr, 0), X64_REG_R11, 0, &index));
      index.width = 64;
      return regalloc_emit(rw, MACHINE_OP_JTAB, {index, instr->operands[1], instr->operands[2]}, instr->cond);
    }
    case MACHINE_OP_CQO:
    case MACHINE_OP_JMP:
    case MACHINE_OP_JCC:
    case MACHINE_OP_PROBE:
    case MACHINE_OP_RET: return regalloc_emit_clone(rw, instr);
    // A nop (a copy that coalescing merged away) leaves nothing behind.
    case MACHINE_OP_NOP: return comp_status_ok(rw.status);
    case MACHINE_OP_INVALID:
    case MACHINE_OP_RESERVED:
    case MACHINE_OP_JTAB_ADDR:
    case MACHINE_OP_CMOV:
    case MACHINE_OP_STACK_CHECK: break;  // made after allocation only
    case MACHINE_OP_LIFETIME_START:
    case MACHINE_OP_LIFETIME_END: break;  // dropped by slot sharing before allocation
  }
  return regalloc_fail(rw, "unsupported x64 opcode in spill regalloc");
}

// For each instruction of the block, the scratch registers (rax, r10, r11)
// that carry a value selection placed there before the instruction and reads
// at or after it (a saved phi-cycle value, an indirect call target, a
// dividend). The rewriting must not use those as scratch.
void regalloc_held_scratch(const machine_function* function, const machine_block* block, std::vector<u32>& held) {
  u64 n = block->instructions.count;
  held.assign(n, 0);
  const u32 regs[3] = {X64_REG_RAX, X64_REG_R10, X64_REG_R11};
  i64 last_write[3] = {-1, -1, -1};
  // Positions below marked_to[k] are already marked for regs[k]: the ranges
  // a register is held over start and end no earlier than the ones before,
  // so each position is marked once.
  u64 marked_to[3] = {0, 0, 0};
  // An explicit write that nothing in the block reads may still be read in a
  // later block (rax set for a return in another block): it stays held to
  // the end of the block.
  bool pending[3] = {false, false, false};
  auto index_of = [&](u32 reg) -> i32 {
    for (i32 k = 0; k < 3; ++k)
      if (regs[k] == reg) return k;
    return -1;
  };
  auto hold = [&](i32 k, u64 last) {  // from the last write up to `last`
    for (u64 p = std::max(static_cast<u64>(last_write[k] + 1), marked_to[k]); p <= last; ++p) held[p] |= 1u << regs[k];
    marked_to[k] = std::max(marked_to[k], last + 1);
  };
  const u64 tracked = kScratchMask;
  auto read = [&](u32 reg, u64 position) {
    if (!(tracked & machine_register_bit(reg))) return;
    i32 k = index_of(reg);
    if (k < 0) return;
    hold(k, position);
    pending[k] = false;
  };
  auto write = [&](u32 reg, u64 position, bool explicit_write) {
    i32 k = index_of(reg);
    if (k < 0) return;
    last_write[k] = static_cast<i64>(position);
    pending[k] = explicit_write;
  };
  for (u64 i = 0; i < n; ++i) {
    const auto* instr = vector_get<machine_instruction>(&block->instructions, i);
    const machine_op_info& info = machine_op(instr->opcode);
    for (u64 k = 0; k < instr->operand_count; ++k) {
      const machine_operand* op = &instr->operands[k];
      switch (op->kind) {
        case MACHINE_OPERAND_REG:
          if (!op->is_xmm && ((info.reads >> k) & 1)) read(static_cast<u32>(op->value), i);
          break;
        case MACHINE_OPERAND_MEM_INDIRECT:
          if (!op->base_is_vreg) read(op->base, i);
          [[fallthrough]];
        case MACHINE_OPERAND_STACK_SLOT:
          if (op->scale != 0 && !op->index_is_vreg) read(op->index, i);
          break;
        default: break;
      }
    }
    // Registers used without being named: rax of division, cqo, the
    // widening multiplies and ret; rax, r10 and r11 lost in a call.
    const u64 implicit_reads = regalloc_implicit_reads(function, instr);
    if (implicit_reads & tracked)
      for (u32 reg : regs)
        if (implicit_reads & machine_register_bit(reg)) read(reg, i);
    if (info.implicit_writes & tracked)
      for (u32 reg : regs)
        if (info.implicit_writes & machine_register_bit(reg)) write(reg, i, false);
    const machine_operand* op0 = machine_instruction_operand(instr, 0);
    if (op0 && op0->kind == MACHINE_OPERAND_REG && !op0->is_xmm && info.writes_dst)
      write(static_cast<u32>(op0->value), i, true);
  }
  for (i32 k = 0; k < 3; ++k)
    if (pending[k] && n > 0) hold(k, n - 1);
}

// The registers `instr` names, reads or writes, with the registers of the
// values it names: its spill code must not borrow any of them.
u64 regalloc_instruction_registers(x64_regalloc* ra, const machine_function* function,
                                   const machine_instruction* instr) {
  const machine_op_info& info = machine_op(instr->opcode);
  u64 mask = machine_implicit_reads(function, instr->opcode) | info.implicit_writes | MACHINE_REGS_RSP |
             machine_register_bit(X64_REG_RBP);
  // A shift by a register count is rewritten to count in rcx.
  if (regalloc_is_shift(instr->opcode)) mask |= machine_register_bit(X64_REG_RCX);
  auto add = [&](u32 reg, bool is_vreg) {
    mask |= machine_register_bit(is_vreg ? regalloc_register_of(ra, reg) : reg);
  };
  for (u64 k = 0; k < instr->operand_count; ++k) {
    const machine_operand* op = machine_instruction_operand(instr, k);
    if (op->kind == MACHINE_OPERAND_REG) add(static_cast<u32>(op->value), false);
    if (op->kind == MACHINE_OPERAND_VREG) add(static_cast<u32>(op->value), true);
    if (op->kind == MACHINE_OPERAND_MEM_INDIRECT) add(op->base, op->base_is_vreg);
    if (machine_operand_has_index(op)) add(op->index, op->index_is_vreg);
  }
  return mask;
}

// Wraps the rewritten instruction (`fresh` from `start` on) in the saves and
// restores of the registers its spill code borrowed.
comp_status regalloc_wrap_borrowed(comp_status* status, x64_regalloc* ra, machine_function* function, vector* fresh,
                                   u64 start, const machine_instruction* instr) {
  if (machine_op(instr->opcode).flow != MACHINE_FLOW_NEXT)
    internal_error("regalloc_wrap_borrowed", "the spill code of a jump borrowed a register");
  std::vector<machine_instruction> saves, restores;
  for (u32 reg : kAllocatable) {
    if (!(ra->borrowed_mask & machine_register_bit(reg))) continue;
    u32& slot = ra->borrow_slots[saves.size()];
    if (slot == 0) KX_TRY(machine_function_add_stack_slot(status, function, 8, 8, 1, &slot));
    machine_instruction save{};
    save.opcode = MACHINE_OP_MOV;
    save.span = instr->span;
    save.operand_count = 2;
    save.operands[0] = regalloc_make_stack_slot(slot);
    save.operands[1] = regalloc_make_reg(reg);
    machine_instruction restore = save;
    std::swap(restore.operands[0], restore.operands[1]);
    saves.push_back(save);
    restores.push_back(restore);
  }
  for (machine_instruction& r : restores) KX_TRY(regalloc_append_instruction(status, fresh, &r));
  for (machine_instruction& v : saves) KX_TRY(regalloc_append_instruction(status, fresh, &v));
  // body, restores, saves -> saves, body, restores
  auto* all = static_cast<machine_instruction*>(fresh->data);
  std::rotate(all + start, all + fresh->count - saves.size(), all + fresh->count);
  return comp_status_ok(status);
}

}  // namespace

u32 regalloc_choose_scratch(u32 a, u32 b) {
  for (u32 reg : kScratchOrder)
    if (reg != a && reg != b) return reg;
  return X64_REG_R10;
}

comp_status regalloc_rewrite_function(comp_status* status, x64_regalloc* ra, machine_function* function,
                                      const u8* names_scratch, bool names_float) {
  if (!ra || !function) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "x64_regalloc_run");
  // Each block is rewritten into one scratch list that keeps its storage from
  // block to block (and function to function), and then copied back over the
  // block's own list.
  vector& fresh = regalloc_workspace_of(ra)->rewritten;
  if (fresh.elem_size == 0) KX_TRY(vector_init(status, &fresh, nullptr, sizeof(machine_instruction), 64));
  for (u32& slot : ra->borrow_slots) slot = 0;
  const u64 float_length = ra->float_class ? ra->slot_map_length : 0;
  regalloc_rewriter rw{status, ra, function, &fresh, nullptr};
  for (u64 b = 0; b < function->blocks.count; ++b) {
    machine_block* block = machine_function_block(function, b);
    if (!block) continue;
    std::vector<u32>& held = regalloc_workspace_of(ra)->held;
    const bool holds = !names_scratch || names_scratch[b];
    bool held_known = false;  // worked out for the first instruction that needs spill code
    // Instructions that need no spill code are rewritten in the block's own
    // list, each into the first place not yet written (a copy merged away
    // leaves none). Up to the first one that needs the lowering: what was
    // written moves to the working list, and the rest of the block is
    // rewritten there. The places from the write position to that
    // instruction still hold the instructions they held, so the scratch
    // registers held from that instruction on come out as from the list
    // untouched: only the positions before it see writes in new places.
    auto* data = static_cast<machine_instruction*>(block->instructions.data);
    const u64 n = block->instructions.count;
    u64 written = 0;
    u64 first = 0;
    for (; first < n; ++first) {
      const int made = regalloc_direct_in_place(ra, data, first, written, float_length, names_float);
      if (made < 0) break;
      written += static_cast<u64>(made);
    }
    if (first == n) {
      block->instructions.count = written;
      continue;
    }
    vector_clear(&fresh);
    if (!comp_status_is_ok(vector_reserve(status, &fresh, written))) return *status;
    if (written) std::memcpy(fresh.data, data, written * sizeof(machine_instruction));
    fresh.count = written;
    for (u64 i = first; i < n; ++i) {
      const auto* instr = vector_get<machine_instruction>(&block->instructions, i);
      rw.tmpl = instr;
      const regalloc_direct direct = regalloc_rewrite_direct(rw, instr, float_length, names_float);
      if (direct == regalloc_direct::kDone) continue;
      if (direct == regalloc_direct::kFailed) return *status;
      if (holds && !held_known) {
        regalloc_held_scratch(function, block, held);
        held_known = true;
      }
      ra->held_scratch_mask = holds ? held[i] : 0;
      ra->used_scratch_mask = 0;
      ra->borrowed_mask = 0;
      ra->instruction_regs_mask = 0;
      ra->unmasked_instruction = instr;
      ra->rewriting_function = function;
      const u64 start = fresh.count;
      comp_status lowered = regalloc_lower_instruction(rw, instr);
      if (comp_status_is_ok(lowered) && ra->borrowed_mask)
        lowered = regalloc_wrap_borrowed(status, ra, function, &fresh, start, instr);
      if (!comp_status_is_ok(lowered)) return *status;
    }
    // A large rewritten list becomes the block's own, and the block's old
    // storage serves as the working list from here on, unless it lies in
    // the function's storage, which goes with the function: then the
    // working list starts anew.
    if (fresh.count * sizeof(machine_instruction) >= MACHINE_LIST_HANDOVER_BYTES) {
      std::swap(fresh, block->instructions);
      if (fresh.arena) fresh = vector{nullptr, sizeof(machine_instruction), 0, 0, nullptr};
      vector_clear(&fresh);
      if (!comp_status_is_ok(vector_fit(status, &block->instructions, block->instructions.count))) return *status;
      continue;
    }
    // The block keeps its storage when the rewritten list fits in it, so
    // rewriting allocates nothing for most blocks.
    if (!comp_status_is_ok(vector_reserve(status, &block->instructions, fresh.count))) return *status;
    if (fresh.count) std::memcpy(block->instructions.data, fresh.data, fresh.count * sizeof(machine_instruction));
    block->instructions.count = fresh.count;
  }
  vector_clear(&fresh);
  ra->held_scratch_mask = 0;
  ra->used_scratch_mask = 0;
  ra->borrowed_mask = 0;
  ra->instruction_regs_mask = 0;
  ra->unmasked_instruction = nullptr;
  ra->rewriting_function = nullptr;
  return comp_status_ok(status);
}

}  // namespace korvex
