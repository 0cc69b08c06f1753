// Addresses stepped beside a loop counter: `b + k * 1200` in a loop over k
// is kept in a register that grows by 1200 a turn, instead of being
// multiplied out on every turn (the planning here; isel_memory.cpp forms and
// advances the register).
#include <algorithm>

#include "codegen/x64/isel_internal.h"

namespace korvex {

namespace {

constexpr u32 kNone = UINT32_MAX;

bool integer_64(const ir_type* type) { return type->kind == IR_TYPE_I64 && isel_type_width(type) == 64; }

bool narrow_counter_type(const ir_type* type) {
  return type->kind >= IR_TYPE_I8 && type->kind <= IR_TYPE_I64 && type->kind != IR_TYPE_BOOL &&
         isel_type_width(type) <= 32;
}

// The temp an operand names, or null.
const ir_instruction* temp_def(const isel_function_state* state, const ir_value* v) {
  return v && v->kind == IR_VALUE_TEMP && v->id ? isel_def(state, v->id) : nullptr;
}

bool names(const ir_value* v, const ir_instruction* instr) {
  return v && v->kind == IR_VALUE_TEMP && v->id == instr->result_id;
}

// `x + k`, `k + x` or `x - k` with k a constant: x and the signed step.
bool constant_step(const ir_instruction* sum, const ir_value** x, i64* step) {
  if (!sum || (sum->opcode != IR_OP_ADD && sum->opcode != IR_OP_SUB) || ir_instruction_operand_count(sum) != 2)
    return false;
  const ir_value* a = isel_value_operand(sum, 0);
  const ir_value* b = isel_value_operand(sum, 1);
  if (!a || !b) return false;
  if (sum->opcode == IR_OP_ADD && a->kind == IR_VALUE_CONST_INT) std::swap(a, b);
  if (b->kind != IR_VALUE_CONST_INT) return false;
  i64 k = ir_value_const_int(b);
  if (k < INT32_MIN || k > INT32_MAX) return false;
  *x = a;
  *step = sum->opcode == IR_OP_SUB ? -k : k;
  return true;
}

// A cast that widens an integer of at most 32 bits to 64 (not a bit-cast):
// the register holds its source extended by the source's signedness.
bool widens(const ir_instruction* cast) {
  const ir_value* source = isel_value_operand(cast, 0);
  return cast && cast->opcode == IR_OP_CAST && !ir_instruction_is_bitcast(cast) &&
         ir_instruction_operand_count(cast) == 1 && source && narrow_counter_type(&source->type) &&
         integer_64(&cast->result_type);
}

struct loop_view {
  const isel_loop_nest& nest;
  u32 id;
  // Whether IR block `block` lies in the loop.
  bool holds(u32 block) const {
    const u32 inner = block < nest.innermost.size() ? nest.innermost[block] : kNone;
    if (inner == kNone) return false;
    const isel_loop& outer = nest.loops[id];
    return outer.enter <= nest.loops[inner].enter && nest.loops[inner].leave <= outer.leave;
  }
};

// Whether `phi` is a counter of the loop: in its head, entered with `start`
// from the preheader and coming back from one block of the loop as itself
// plus a constant, *step. The widened counter then grows by exactly *step a
// turn: a 64-bit counter in 64-bit arithmetic, a narrow one through a sum
// whose narrowing is known to keep its value (`i + 1` after `i < n`) or
// in arithmetic that does not wrap (C's `k += 3` on an int).
bool counter_steps(const isel_function_state* state, const loop_view& loop, const ir_instruction* phi,
                   const ir_value** start, i64* step) {
  const isel_loop& l = loop.nest.loops[loop.id];
  if (!phi || phi->opcode != IR_OP_PHI || ir_instruction_operand_count(phi) != 4) return false;
  const ir_value* next = nullptr;
  *start = nullptr;
  for (u64 k = 0; k < 4; k += 2) {
    const ir_value* value = isel_value_operand(phi, k);
    const ir_operand* from = ir_instruction_operand_at(phi, k + 1);
    if (!value || from->kind != IR_OPERAND_BLOCK) return false;
    const u64 block = isel_block_position(state->function, from->block);
    if (block == l.preheader)
      *start = value;
    else if (block < state->loop_depth.size() && loop.holds(static_cast<u32>(block)))
      next = value;
  }
  if (!*start || !next) return false;
  const ir_instruction* def = temp_def(state, next);
  const ir_value* x = nullptr;
  if (integer_64(&phi->result_type) || ir_instruction_has_no_signed_wrap(def))
    return constant_step(def, &x, step) && names(x, phi);
  if (!narrow_counter_type(&phi->result_type) || !def || def->opcode != IR_OP_CAST ||
      !state->fitting_narrowings.count(def->result_id))
    return false;
  const ir_instruction* widening = nullptr;
  return constant_step(temp_def(state, isel_value_operand(def, 0)), &x, step) &&
         (widening = temp_def(state, x)) != nullptr && widens(widening) &&
         names(isel_value_operand(widening, 0), phi);
}

// Whether a value is known before the loop: not a temp, or a temp made
// outside it (or moved before it).
bool invariant(const isel_function_state* state, const loop_view& loop, const ir_value* v) {
  if (v->kind != IR_VALUE_TEMP) return v->kind != IR_VALUE_CONST_FLOAT;
  const std::vector<u32>& place = state->scratch.place;
  return v->id < place.size() && place[v->id] != kNone && !loop.holds(place[v->id]);
}

// Whether arithmetic of this type is the same on the widened operands: in
// 64 bits there is nothing to widen; a narrow operation must be marked as
// never wrapping.
bool linear_arithmetic(const ir_instruction* instr) {
  return integer_64(&instr->result_type) || ir_instruction_has_no_signed_wrap(instr);
}

// An address offset as a stepped address reads it: scale * (counter *
// factor + offsets), the index widened from a narrow signed one, or the
// counter alone widened by its own signedness.
struct index_shape {
  i64 scale = 1;
  const ir_value* index = nullptr;      // before widening
  const ir_instruction* counter = nullptr;
  const ir_value* factor = nullptr;
  const ir_value* offsets[kMaxIndexOffsets] = {};
  bool subtracts[kMaxIndexOffsets] = {};
  u32 offset_count = 0;
  const ir_instruction* steps[kMaxIndexSteps] = {};  // what the offset is made of, from the top
  u32 step_count = 0;
};

// The product counter * factor (or the counter itself) of the index.
bool counter_term(const isel_function_state* state, const loop_view& loop, const ir_value* v, index_shape* out) {
  const ir_instruction* def = temp_def(state, v);
  if (!def) return false;
  if (def->opcode == IR_OP_PHI) {
    out->counter = def;
    return true;
  }
  if (def->opcode != IR_OP_MUL || ir_instruction_operand_count(def) != 2 || !linear_arithmetic(def)) return false;
  for (u64 k = 0; k < 2; ++k) {
    const ir_instruction* phi = temp_def(state, isel_value_operand(def, k));
    const ir_value* factor = isel_value_operand(def, 1 - k);
    if (phi && phi->opcode == IR_OP_PHI && factor && invariant(state, loop, factor)) {
      out->counter = phi;
      out->factor = factor;
      out->steps[out->step_count++] = def;
      return true;
    }
  }
  return false;
}

// Reads the offset of a gep as an index_shape whose counter is a phi of the
// loop's head and whose factor and offset the loop does not change.
bool read_index(const isel_function_state* state, const loop_view& loop, const ir_value* offset, index_shape* out) {
  const ir_instruction* def = temp_def(state, offset);
  if (!def || !integer_64(&def->result_type)) return false;
  const ir_value* v = offset;
  // The scale: a product or shift by a constant.
  i64 k = 0;
  const ir_value* a = ir_instruction_operand_count(def) == 2 ? isel_value_operand(def, 0) : nullptr;
  const ir_value* b = ir_instruction_operand_count(def) == 2 ? isel_value_operand(def, 1) : nullptr;
  if (def->opcode == IR_OP_MUL && a && b) {
    if (a->kind == IR_VALUE_CONST_INT) std::swap(a, b);
    if (b->kind == IR_VALUE_CONST_INT && a->kind == IR_VALUE_TEMP && (k = ir_value_const_int(b)) != 0) {
      out->scale = k;
      out->steps[out->step_count++] = def;
      v = a;
    }
  } else if (def->opcode == IR_OP_SHL && a && b && b->kind == IR_VALUE_CONST_INT &&
             (k = ir_value_const_int(b)) >= 0 && k <= 31) {
    out->scale = i64{1} << k;
    out->steps[out->step_count++] = def;
    v = a;
  }
  // The widening of a narrow index.
  def = temp_def(state, v);
  if (!def) return false;
  bool narrow = false;
  if (widens(def)) {
    out->steps[out->step_count++] = def;
    v = isel_value_operand(def, 0);
    narrow = true;
    def = temp_def(state, v);
    if (!def) return false;
  }
  out->index = v;
  // The index: the counter's product alone, or plus or minus offsets
  // (`k * 37 - j + 40`).
  while ((def->opcode == IR_OP_ADD || def->opcode == IR_OP_SUB) && ir_instruction_operand_count(def) == 2) {
    if (!linear_arithmetic(def) || out->offset_count == kMaxIndexOffsets) return false;
    out->steps[out->step_count++] = def;
    const ir_value* x = isel_value_operand(def, 0);
    const ir_value* y = isel_value_operand(def, 1);
    if (!x || !y) return false;
    if (def->opcode == IR_OP_ADD && invariant(state, loop, x)) std::swap(x, y);
    if (!invariant(state, loop, y)) return false;
    out->offsets[out->offset_count] = y;
    out->subtracts[out->offset_count++] = def->opcode == IR_OP_SUB;
    v = x;
    def = temp_def(state, v);
    if (!def) return false;
  }
  if (!counter_term(state, loop, v, out)) return false;
  // A narrow index made by arithmetic is signed (its marks say it does not
  // wrap); the counter alone widens by its own signedness.
  if (narrow && (out->offset_count || out->factor) && !out->index->type.is_signed) return false;
  return ir_type_equal(&out->counter->result_type, &out->index->type);
}

}  // namespace

// At most this many addresses are stepped per loop: each takes a register
// for the whole loop (two when its step is not a constant).
constexpr u32 kMaxSteppedPerLoop = 4;

void isel_plan_stepped_addresses(ir_function* function, isel_function_state* state) {
  (void)function;
  state->stepped.clear();
  state->stepped_by_head.clear();
  state->stepped_skipped.reset(0);
  const isel_loop_nest& nest = state->loops;
  // The places of the values are known (isel_plan_invariants) only where
  // every loop is entered through its head.
  if (!state->hoist_invariants || nest.loops.empty()) return;
  for (const isel_loop& loop : nest.loops)
    if (!loop.natural) return;
  const std::vector<u32>& place = state->scratch.place;
  std::vector<u32>& per_loop = state->scratch.stepped_per_loop;
  per_loop.assign(nest.loops.size(), 0);
  for (const isel_function_state::noted_instruction& noted : state->address_candidates) {
    const ir_instruction* gep = noted.instr;
    if (gep->opcode != IR_OP_GEP || !gep->result_id || ir_instruction_operand_count(gep) != 2 ||
        noted.block >= nest.innermost.size() || nest.innermost[noted.block] == kNone)
      continue;
    const loop_view loop{nest, nest.innermost[noted.block]};
    const isel_loop& l = nest.loops[loop.id];
    index_shape shape;
    if (l.preheader == kNone || per_loop[loop.id] >= kMaxSteppedPerLoop ||
        !read_index(state, loop, isel_value_operand(gep, 1), &shape))
      continue;
    const ir_instruction* counter = shape.counter;
    if (counter->result_id >= place.size() || place[counter->result_id] != l.head) continue;
    // The counter times a scale an address holds, plus constants, costs
    // little more than the register a stepped address would take.
    bool constant_offsets = true;
    for (u32 k = 0; k < shape.offset_count; ++k) constant_offsets = constant_offsets && shape.offsets[k]->kind == IR_VALUE_CONST_INT;
    if (!shape.factor && constant_offsets && shape.step_count <= 2 + shape.offset_count &&
        (shape.scale == 1 || shape.scale == 2 || shape.scale == 4 || shape.scale == 8))
      continue;
    const ir_value* start = nullptr;
    i64 counter_step = 0, bytes = 0;
    if (!counter_steps(state, loop, counter, &start, &counter_step) || !invariant(state, loop, isel_value_operand(gep, 0)))
      continue;
    // A constant factor times the scale is the counter's stride.
    const i64 scale = shape.scale;
    i64 stride = scale;
    if (shape.factor && shape.factor->kind == IR_VALUE_CONST_INT) {
      if (__builtin_mul_overflow(scale, isel_normalized_int(shape.factor), &stride)) continue;
      shape.factor = nullptr;
    }
    // A constant step must fit an instruction; a stride in a register is
    // multiplied by the counter's step before the loop.
    if (!shape.factor && (__builtin_mul_overflow(stride, counter_step, &bytes) || bytes != static_cast<i32>(bytes)))
      continue;
    isel_stepped_address s{gep,    isel_value_operand(gep, 0), counter, start, shape.factor, {}, {}, scale, stride,
                           counter_step, l.preheader, l.head, {}, machine_operand{}, machine_operand_make_imm(bytes, 64)};
    std::copy(shape.offsets, shape.offsets + shape.offset_count, s.offsets);
    std::copy(shape.subtracts, shape.subtracts + shape.offset_count, s.subtracts);
    std::copy(shape.steps, shape.steps + shape.step_count, s.steps);
    state->stepped.push_back(s);
    ++per_loop[loop.id];
  }
  if (state->stepped.empty()) return;
  std::stable_sort(state->stepped.begin(), state->stepped.end(),
                   [](const isel_stepped_address& a, const isel_stepped_address& b) { return a.preheader < b.preheader; });
  state->stepped_by_head.resize(state->stepped.size());
  for (u32 k = 0; k < state->stepped.size(); ++k) state->stepped_by_head[k] = k;
  std::stable_sort(state->stepped_by_head.begin(), state->stepped_by_head.end(),
                   [&](u32 a, u32 b) { return state->stepped[a].head < state->stepped[b].head; });
  state->stepped_skipped.reset(state->defs.size());
  for (const isel_stepped_address& s : state->stepped) {
    state->stepped_skipped.insert(s.gep->result_id);
    state->folded_geps.erase(s.gep->result_id);
  }
  // What forming a stepped address's first value reads before its loop:
  // a step of another address (an outer loop's `i * cols`, the inner walk's
  // row offset) is still made when one of these names it.
  isel_id_set& read_at_start = state->scratch.read_at_stepped_start;
  read_at_start.reset(state->defs.size());
  for (const isel_stepped_address& s : state->stepped) {
    const ir_value* read[3 + kMaxIndexOffsets] = {s.base, s.start, s.factor};
    std::copy(s.offsets, s.offsets + kMaxIndexOffsets, read + 3);
    for (const ir_value* v : read)
      if (v && v->kind == IR_VALUE_TEMP) read_at_start.insert(v->id);
  }
  // A step of an index that only stepped addresses read is not made at all;
  // each one skipped may free the steps below it, so the steps are looked
  // at again until none is.
  for (bool changed = true; changed;) {
    changed = false;
    for (const isel_stepped_address& s : state->stepped) {
      for (const ir_instruction* step : s.steps) {
        if (!step || state->stepped_skipped.count(step->result_id) || read_at_start.count(step->result_id)) continue;
        bool unread = true;
        for (const isel_use& use : isel_users(state, step->result_id))
          unread = unread && use.user->result_id && state->stepped_skipped.count(use.user->result_id);
        if (!unread) continue;
        state->stepped_skipped.insert(step->result_id);
        changed = true;
      }
    }
  }
}

}  // namespace korvex
