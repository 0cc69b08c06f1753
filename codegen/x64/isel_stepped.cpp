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
// whose narrowing is known to keep its value (`i + 1` after `i < n`).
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
  if (integer_64(&phi->result_type)) return constant_step(def, &x, step) && names(x, phi);
  if (!narrow_counter_type(&phi->result_type) || !def || def->opcode != IR_OP_CAST ||
      !state->fitting_narrowings.count(def->result_id))
    return false;
  const ir_instruction* widening = nullptr;
  return constant_step(temp_def(state, isel_value_operand(def, 0)), &x, step) &&
         (widening = temp_def(state, x)) != nullptr && widens(widening) &&
         names(isel_value_operand(widening, 0), phi);
}

// The multiplier of a product `x * c`, `c * x` or `x << c` that an address
// cannot hold as a scale (1, 2, 4 and 8 cost nothing there), and x.
bool costly_product(const ir_instruction* product, const ir_value** x, i64* stride) {
  if (!product || !integer_64(&product->result_type) || ir_instruction_operand_count(product) != 2) return false;
  const ir_value* a = isel_value_operand(product, 0);
  const ir_value* b = isel_value_operand(product, 1);
  if (!a || !b) return false;
  if (product->opcode == IR_OP_MUL) {
    if (a->kind == IR_VALUE_CONST_INT) std::swap(a, b);
    if (b->kind != IR_VALUE_CONST_INT) return false;
    *stride = ir_value_const_int(b);
  } else if (product->opcode == IR_OP_SHL) {
    if (b->kind != IR_VALUE_CONST_INT || ir_value_const_int(b) < 4 || ir_value_const_int(b) > 31) return false;
    *stride = i64{1} << ir_value_const_int(b);
  } else {
    return false;
  }
  *x = a;
  const i64 s = *stride;
  return a->kind == IR_VALUE_TEMP && s != 0 && s != 1 && s != 2 && s != 4 && s != 8;
}

}  // namespace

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
  for (const isel_function_state::noted_instruction& noted : state->address_candidates) {
    const ir_instruction* gep = noted.instr;
    if (gep->opcode != IR_OP_GEP || !gep->result_id || ir_instruction_operand_count(gep) != 2 ||
        noted.block >= nest.innermost.size() || nest.innermost[noted.block] == kNone)
      continue;
    const loop_view loop{nest, nest.innermost[noted.block]};
    const isel_loop& l = nest.loops[loop.id];
    if (l.preheader == kNone) continue;
    const ir_value* x = nullptr;
    i64 stride = 0;
    if (!costly_product(temp_def(state, isel_value_operand(gep, 1)), &x, &stride)) continue;
    const ir_instruction* counter = temp_def(state, x);
    if (counter && counter->opcode != IR_OP_PHI && widens(counter))
      counter = temp_def(state, isel_value_operand(counter, 0));
    if (!counter || counter->opcode != IR_OP_PHI || counter->result_id >= place.size() ||
        place[counter->result_id] != l.head)
      continue;
    if (!integer_64(&counter->result_type) && x->id == counter->result_id) continue;
    const ir_value* start = nullptr;
    i64 step = 0, bytes = 0;
    if (!counter_steps(state, loop, counter, &start, &step) || __builtin_mul_overflow(stride, step, &bytes) ||
        bytes < INT32_MIN || bytes > INT32_MAX || bytes == 0)
      continue;
    // The base must be known before the loop.
    const ir_value* base = isel_value_operand(gep, 0);
    if (base->kind == IR_VALUE_TEMP &&
        (base->id >= place.size() || place[base->id] == kNone || loop.holds(place[base->id])))
      continue;
    state->stepped.push_back(
        isel_stepped_address{gep, base, counter, start, stride, bytes, l.preheader, l.head, machine_operand{}});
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
  // A product that only stepped addresses read is not made at all.
  for (const isel_stepped_address& s : state->stepped) {
    const u32 product = isel_value_operand(s.gep, 1)->id;
    bool unread = true;
    for (const isel_use& use : isel_users(state, product))
      unread = unread && use.user->opcode == IR_OP_GEP && use.operand == 1 &&
               state->stepped_skipped.count(use.user->result_id);
    if (unread) state->stepped_skipped.insert(product);
  }
}

}  // namespace korvex
