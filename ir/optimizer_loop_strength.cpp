// loop-strength-reduction: in a counting loop `for (k = init; k < bound;
// k++)`, a product k * C (or C times k widened) becomes a value of its own
// that starts at init * C and grows by C each turn, and an address
// base + k * C with a base the loop does not change becomes a pointer that
// steps by C: a column walk `b[k][j]` adds the row size instead of
// multiplying by it.
//
// Sound because the loop runs its body only while k < bound: k + 1 then
// never wraps in k's type, so widening k + 1 gives the widened k plus 1,
// and the stepped value equals the product on every turn (a product in k's
// own type wraps alike either way).
#include <unordered_map>
#include <vector>

#include "ir/cfg.h"
#include "ir/optimizer.h"

namespace korvex {

namespace {

// At most this many products are stepped per loop: each takes a register
// for the whole loop.
constexpr u32 kMaxSteppedPerLoop = 4;

struct loop_blocks {
  ir_basic_block* header = nullptr;
  ir_basic_block* preheader = nullptr;
  ir_basic_block* latch = nullptr;
  std::vector<u8> in_loop;  // by block index
  std::vector<ir_basic_block*> blocks;
};

// Where each temp is defined, rebuilt when instructions are added.
struct definitions {
  std::vector<ir_basic_block*> block;  // by result id

  void build(ir_function* function, u32 max) {
    block.assign(static_cast<u64>(max) + 1, nullptr);
    for (u64 b = 0; b < ir_function_block_count(function); ++b) {
      ir_basic_block* bb = ir_function_block_at(function, b);
      for (u64 i = 0; i < ir_block_instruction_count(bb); ++i) {
        u32 id = ir_block_instruction_at(bb, i)->result_id;
        if (id && id < block.size()) block[id] = bb;
      }
    }
  }
  ir_instruction* find(const ir_value& v) const {
    if (v.kind != IR_VALUE_TEMP || v.id == 0 || v.id >= block.size() || !block[v.id]) return nullptr;
    ir_basic_block* bb = block[v.id];
    for (u64 i = 0; i < ir_block_instruction_count(bb); ++i) {
      ir_instruction* ins = ir_block_instruction_at(bb, i);
      if (ins->result_id == v.id) return ins;
    }
    return nullptr;
  }
};

const ir_value* value_at(const ir_instruction* ins, u64 k) {
  const ir_operand* op = ir_instruction_operand_at(ins, k);
  return op && op->kind == IR_OPERAND_VALUE ? &op->value : nullptr;
}

bool same_temp(const ir_value* v, u32 id) { return v && v->kind == IR_VALUE_TEMP && v->id == id; }

bool is_integer(const ir_type* type) { return type->kind >= IR_TYPE_I8 && type->kind <= IR_TYPE_I64; }

// A value conversion of an integer to a wider integer.
bool is_widening(const ir_instruction* ins) {
  const ir_value* source = value_at(ins, 0);
  return ins->opcode == IR_OP_CAST && !ir_instruction_is_bitcast(ins) && source && is_integer(&source->type) &&
         is_integer(&ins->result_type) && ins->result_type.bits > source->type.bits;
}

// The innermost loops whose header has one back edge, entered from one
// preheader that goes nowhere else. Outer loops are left alone: their
// products are computed once per inner loop, and each stepped value would
// hold a register all through the inner ones.
std::vector<loop_blocks> counting_loop_candidates(comp_status* status, ir_function* function) {
  std::vector<loop_blocks> loops;
  cfg graph;
  dominance_info dom;
  if (!comp_status_is_ok(optimizer_build_cfg_and_dom_tree(status, function, &graph, &dom))) return loops;
  const u64 n = function->blocks.count;
  std::unordered_map<u64, std::vector<ir_basic_block*>> latches;
  std::vector<u64> headers;
  for (u64 i = 0; i < n; ++i) {
    cfg_node* node = cfg_get_node(&graph, i);
    for (u64 k = 0; k < node->successors.count; ++k) {
      cfg_node* s = *vector_get<cfg_node*>(&node->successors, k);
      if (!dominance_idom(&dom, node->block) || !dominance_dominates(&dom, s->block, node->block)) continue;
      if (!latches.count(s->block->index)) headers.push_back(s->block->index);
      latches[s->block->index].push_back(node->block);
    }
  }
  dominance_dispose(&dom);
  cfg_dispose(&graph);
  std::vector<u8> is_header(n, 0);
  for (u64 h : headers) is_header[h] = 1;
  for (u64 h : headers) {
    if (latches[h].size() != 1) continue;
    loop_blocks loop;
    loop.header = ir_function_block_at(function, h);
    loop.latch = latches[h][0];
    if (ir_block_predecessor_count(loop.header) != 2) continue;
    loop.in_loop.assign(n, 0);
    loop.in_loop[h] = 1;
    loop.blocks.push_back(loop.header);
    std::vector<ir_basic_block*> work;
    if (!loop.in_loop[loop.latch->index]) {
      loop.in_loop[loop.latch->index] = 1;
      loop.blocks.push_back(loop.latch);
      work.push_back(loop.latch);
    }
    while (!work.empty()) {
      ir_basic_block* x = work.back();
      work.pop_back();
      for (u64 k = 0; k < ir_block_predecessor_count(x); ++k) {
        ir_basic_block* p = ir_block_predecessor_at(x, k);
        if (loop.in_loop[p->index]) continue;
        loop.in_loop[p->index] = 1;
        loop.blocks.push_back(p);
        work.push_back(p);
      }
    }
    for (u64 k = 0; k < ir_block_predecessor_count(loop.header); ++k) {
      ir_basic_block* p = ir_block_predecessor_at(loop.header, k);
      if (!loop.in_loop[p->index]) loop.preheader = p;
    }
    if (!loop.preheader || ir_block_successor_count(loop.preheader) != 1 || loop.latch == loop.header) continue;
    bool innermost = true;
    for (ir_basic_block* block : loop.blocks) innermost = innermost && (block == loop.header || !is_header[block->index]);
    if (!innermost) continue;
    loops.push_back(std::move(loop));
  }
  return loops;
}

// The counter of a loop: a phi of its header that the header's exit test
// keeps below a bound (`k < bound` or else leave the loop) and that the
// latch steps by one, in its own type or widened and narrowed back.
struct counter {
  const ir_instruction* phi = nullptr;
  ir_value initial{};
};

bool find_counter(const loop_blocks& loop, const definitions& defs, counter* out) {
  ir_instruction* branch = ir_basic_block_get_terminator(loop.header);
  if (!branch || branch->opcode != IR_OP_BRCOND || ir_instruction_operand_count(branch) != 3) return false;
  const ir_operand* on_true = ir_instruction_operand_at(branch, 1);
  const ir_operand* on_false = ir_instruction_operand_at(branch, 2);
  if (on_true->kind != IR_OPERAND_BLOCK || on_false->kind != IR_OPERAND_BLOCK || !on_true->block || !on_false->block ||
      !loop.in_loop[on_true->block->index] || loop.in_loop[on_false->block->index])
    return false;
  const ir_value* condition = value_at(branch, 0);
  ir_instruction* compare = condition ? defs.find(*condition) : nullptr;
  if (!compare || compare->opcode != IR_OP_CMP_LT || defs.block[compare->result_id] != loop.header) return false;
  const ir_value* k = value_at(compare, 0);
  const ir_value* bound = value_at(compare, 1);
  ir_instruction* phi = k ? defs.find(*k) : nullptr;
  if (!phi || phi->opcode != IR_OP_PHI || defs.block[phi->result_id] != loop.header || !bound ||
      !is_integer(&phi->result_type) || !ir_type_equal(&bound->type, &phi->result_type) ||
      ir_instruction_operand_count(phi) != 4)
    return false;
  const ir_value* stepped = nullptr;
  for (u64 k2 = 0; k2 < 4; k2 += 2) {
    const ir_operand* from = ir_instruction_operand_at(phi, k2 + 1);
    const ir_value* v = value_at(phi, k2);
    if (!v || from->kind != IR_OPERAND_BLOCK) return false;
    if (from->block == loop.latch) stepped = v;
    else if (from->block == loop.preheader) out->initial = *v;
    else return false;
  }
  // The step: k + 1, or the narrowing of (widened k) + 1.
  ir_instruction* step = stepped ? defs.find(*stepped) : nullptr;
  if (step && step->opcode == IR_OP_CAST && !ir_instruction_is_bitcast(step) &&
      ir_type_equal(&step->result_type, &phi->result_type)) {
    ir_instruction* wide = value_at(step, 0) ? defs.find(*value_at(step, 0)) : nullptr;
    ir_instruction* widened = wide && value_at(wide, 0) ? defs.find(*value_at(wide, 0)) : nullptr;
    if (!wide || wide->opcode != IR_OP_ADD || !widened || !is_widening(widened) ||
        !same_temp(value_at(widened, 0), phi->result_id) || !ir_type_equal(&wide->result_type, &widened->result_type))
      return false;
    step = wide;
    stepped = nullptr;
  } else if (!step || step->opcode != IR_OP_ADD || !ir_type_equal(&step->result_type, &phi->result_type) ||
             !same_temp(value_at(step, 0), phi->result_id)) {
    return false;
  }
  i64 one = 0;
  if (!optimizer_operand_is_const_int(ir_instruction_operand_at(step, 1), &one) || one != 1) return false;
  out->phi = phi;
  return true;
}

// A product of the counter (or of its widening) by a constant, in the
// loop, by its result id: instructions move as others are inserted.
struct product {
  u32 id;
  ir_type type;
  i64 factor;
  bool widened;
};

bool product_of_counter(const ir_instruction* ins, const counter& k, const definitions& defs, product* out) {
  if (ins->opcode != IR_OP_MUL || ins->result_id == 0 || !is_integer(&ins->result_type) ||
      ir_instruction_operand_count(ins) != 2)
    return false;
  for (u64 side = 0; side < 2; ++side) {
    const ir_value* v = value_at(ins, side);
    i64 factor = 0;
    if (!v || !optimizer_operand_is_const_int(ir_instruction_operand_at(ins, 1 - side), &factor)) continue;
    if (same_temp(v, k.phi->result_id) && ir_type_equal(&ins->result_type, &k.phi->result_type)) {
      *out = product{ins->result_id, ins->result_type, factor, false};
      return true;
    }
    ir_instruction* cast = defs.find(*v);
    if (cast && is_widening(cast) && same_temp(value_at(cast, 0), k.phi->result_id) &&
        ir_type_equal(&cast->result_type, &ins->result_type)) {
      *out = product{ins->result_id, ins->result_type, factor, true};
      return true;
    }
  }
  return false;
}

struct rewriter {
  comp_status* status;
  ir_function* function;
  u32 next_id;

  ir_value temp(const ir_type* type) {
    ir_value v;
    ir_value_make_temp(&v, next_id++, type);
    return v;
  }
  // Inserts `opcode` (a, b) of `type` at `index` of `block`; its result.
  ir_value insert(ir_basic_block* block, u64 index, u32 opcode, const ir_type* type, const ir_value& a,
                  const ir_value& b, const text_span& span) {
    ir_value result = temp(type);
    // After a failed insert *status keeps that failure until the caller's
    // check: a later insert must not overwrite it with its own success.
    if (!comp_status_is_ok(*status)) return result;
    ir_instruction ins;
    ir_instruction_make(&ins, opcode, type, &span);
    ins.result_id = result.id;
    if (!comp_status_is_ok(ir_instruction_add_value_operand(status, &ins, &a))) return result;
    if (opcode != IR_OP_CAST && !comp_status_is_ok(ir_instruction_add_value_operand(status, &ins, &b))) {
      ir_instruction_dispose(&ins);
      return result;
    }
    (void)optimizer_block_insert_instruction_at(status, block, index, &ins);  // checked by the caller in *status
    return result;
  }
  u64 before_terminator(ir_basic_block* block) {
    u64 at = block->instructions.count;
    return ir_basic_block_get_terminator(block) ? at - 1 : at;
  }
};

}  // namespace

comp_status optimizer_loop_strength_reduction_function(comp_status* status, void*, ir_function* function) {
  if (!function || function->blocks.count == 0) return comp_status_ok(status);
  // The candidates' search writes *status only when it fails.
  (void)comp_status_ok(status);
  std::vector<loop_blocks> loops = counting_loop_candidates(status, function);
  if (!comp_status_is_ok(*status) || loops.empty()) return *status;
  u32 max = ir_function_max_result_id(function);
  KX_TRY(optimizer_check_id_range(status, max + kMaxSteppedPerLoop * 4 * static_cast<u32>(loops.size()) + 1));
  definitions defs;
  defs.build(function, max);
  rewriter rw{status, function, max + 1};
  optimizer_replacement_map map;
  KX_TRY(optimizer_map_init(status, &map, 16));
  const ir_type i64_type{IR_TYPE_I64, 64, 1};
  for (const loop_blocks& loop : loops) {
    counter k;
    if (!find_counter(loop, defs, &k)) continue;
    // Products of the counter, and the one address each may form.
    std::vector<product> products;
    for (ir_basic_block* block : loop.blocks) {
      for (u64 i = 0; i < ir_block_instruction_count(block) && products.size() < kMaxSteppedPerLoop; ++i) {
        product p;
        if (product_of_counter(ir_block_instruction_at(block, i), k, defs, &p)) products.push_back(p);
      }
    }
    if (products.empty()) continue;
    const text_span span = k.phi->span;
    const ir_value counter_initial = k.initial;
    for (const product& p : products) {
      const ir_type type = p.type;
      // Its one use, when that is an address base + product with a base
      // from outside the loop: the address is stepped instead.
      const ir_instruction* address = nullptr;
      u32 uses = 0;
      for (ir_basic_block* block : loop.blocks)
        for (u64 i = 0; i < ir_block_instruction_count(block); ++i) {
          const ir_instruction* ins = ir_block_instruction_at(block, i);
          for (u64 o = 0; o < ir_instruction_operand_count(ins); ++o)
            if (same_temp(value_at(ins, o), p.id)) {
              ++uses;
              if (ins->opcode == IR_OP_GEP && o == 1 && ir_instruction_operand_count(ins) == 2) address = ins;
            }
        }
      if (uses != 1) address = nullptr;
      ir_value base{};
      if (address) {
        base = *value_at(address, 0);
        ir_basic_block* base_block = base.kind == IR_VALUE_TEMP ? defs.block[base.id] : nullptr;
        if (base.kind == IR_VALUE_TEMP && (!base_block || loop.in_loop[base_block->index])) address = nullptr;
      }
      const ir_type value_type = address ? address->result_type : type;
      const u32 replaced = address ? address->result_id : p.id;
      // The start, computed in the preheader: init (widened) times C, and
      // the base plus that.
      ir_basic_block* pre = loop.preheader;
      ir_value start = counter_initial;
      if (start.kind == IR_VALUE_CONST_INT) {
        // A constant start is multiplied here, in the product's width.
        i64 first = optimizer_normalize_int(&start.type, ir_value_const_int(&start));
        u64 product_bits = static_cast<u64>(first) * static_cast<u64>(p.factor);
        ir_value_make_const_int(&start, &type, optimizer_normalize_int(&type, static_cast<i64>(product_bits)));
      } else {
        if (p.widened) start = rw.insert(pre, rw.before_terminator(pre), IR_OP_CAST, &type, start, start, span);
        ir_value factor;
        ir_value_make_const_int(&factor, &type, p.factor);
        start = rw.insert(pre, rw.before_terminator(pre), IR_OP_MUL, &type, start, factor, span);
      }
      if (address) start = rw.insert(pre, rw.before_terminator(pre), IR_OP_GEP, &value_type, base, start, span);
      KX_TRY(*status);
      // The stepped value: a phi at the header, plus C at the latch.
      ir_value stepped = rw.temp(&value_type);
      ir_value step;
      ir_value_make_const_int(&step, address ? &i64_type : &type, p.factor);
      ir_value next = rw.insert(loop.latch, rw.before_terminator(loop.latch), address ? IR_OP_GEP : IR_OP_ADD,
                                &value_type, stepped, step, span);
      KX_TRY(*status);
      ir_instruction phi;
      ir_instruction_make(&phi, IR_OP_PHI, &value_type, &span);
      phi.result_id = stepped.id;
      KX_TRY(ir_instruction_add_value_operand(status, &phi, &start));
      KX_TRY(ir_instruction_add_block_operand(status, &phi, pre));
      KX_TRY(ir_instruction_add_value_operand(status, &phi, &next));
      KX_TRY(ir_instruction_add_block_operand(status, &phi, loop.latch));
      KX_TRY(optimizer_block_insert_instruction_at(status, loop.header, optimizer_phi_insert_index(loop.header), &phi));
      KX_TRY(optimizer_map_add(status, &map, replaced, &stepped));
    }
    defs.build(function, rw.next_id);
  }
  optimizer_replace_uses_resolved(function, &map);
  optimizer_map_dispose(&map);
  return *status;
}

}  // namespace korvex
