#include "ir/ir.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>
#include <utility>
#include <vector>

#include "support/heap.h"

namespace korvex {

// ---- types ----------------------------------------------------------------

ir_type ir_type_make(ir_type_kind kind, u32 bits, u8 is_signed) { return ir_type{kind, bits, is_signed}; }
ir_type ir_type_void() { return ir_type{IR_TYPE_VOID, 0, 0}; }
ir_type ir_type_bool() { return ir_type{IR_TYPE_BOOL, 1, 0}; }
ir_type ir_type_i8() { return ir_type{IR_TYPE_I8, 8, 1}; }
ir_type ir_type_i16() { return ir_type{IR_TYPE_I16, 16, 1}; }
ir_type ir_type_i32() { return ir_type{IR_TYPE_I32, 32, 1}; }
ir_type ir_type_i64() { return ir_type{IR_TYPE_I64, 64, 1}; }
ir_type ir_type_u64() { return ir_type{IR_TYPE_I64, 64, 0}; }
ir_type ir_type_f32() { return ir_type{IR_TYPE_F32, 32, 1}; }
ir_type ir_type_f64() { return ir_type{IR_TYPE_F64, 64, 1}; }
ir_type ir_type_ptr() { return ir_type{IR_TYPE_PTR, 64, 0}; }

bool ir_type_equal(const ir_type* a, const ir_type* b) {
  return a && b && a->kind == b->kind && a->bits == b->bits && a->is_signed == b->is_signed;
}
bool ir_type_is_void(const ir_type* type) { return !type || type->kind == IR_TYPE_VOID; }
bool ir_type_is_integer_like(const ir_type* type) {
  return type && ((type->kind >= IR_TYPE_BOOL && type->kind <= IR_TYPE_I64) || type->kind == IR_TYPE_PTR);
}
bool ir_type_is_float(const ir_type* type) {
  return type && (type->kind == IR_TYPE_F32 || type->kind == IR_TYPE_F64);
}
bool ir_type_is_numeric(const ir_type* type) { return ir_type_is_integer_like(type) || ir_type_is_float(type); }

u32 ir_type_size(const ir_type* type) {
  if (!type) internal_error("ir_type_size", "no type");
  switch (type->kind) {
    case IR_TYPE_VOID: return 0;
    case IR_TYPE_BOOL:
    case IR_TYPE_I8: return 1;
    case IR_TYPE_I16: return 2;
    case IR_TYPE_I32:
    case IR_TYPE_F32: return 4;
    case IR_TYPE_I64:
    case IR_TYPE_F64:
    case IR_TYPE_PTR: return 8;
  }
  internal_error("ir_type_size", "type kind %u", type->kind);
}

// ---- values ---------------------------------------------------------------

static ir_value ir_value_store(ir_value* out, const ir_value& v) {
  if (out) *out = v;
  return v;
}

ir_value ir_value_make_temp(ir_value* out, u32 id, const ir_type* type) {
  ir_value v{};
  v.kind = IR_VALUE_TEMP;
  v.id = id;
  if (type) v.type = *type;
  return ir_value_store(out, v);
}

ir_value ir_value_make_param(ir_value* out, u32 index, const ir_type* type) {
  ir_value v{};
  v.kind = IR_VALUE_PARAM;
  v.id = index;
  if (type) v.type = *type;
  return ir_value_store(out, v);
}

ir_value ir_value_make_const_int(ir_value* out, const ir_type* type, i64 value) {
  ir_value v{};
  v.kind = IR_VALUE_CONST_INT;
  if (type) v.type = *type;
  v.payload[0] = static_cast<u64>(value);
  return ir_value_store(out, v);
}

ir_value ir_value_make_const_float(ir_value* out, const ir_type* type, double value) {
  ir_value v{};
  v.kind = IR_VALUE_CONST_FLOAT;
  if (type) v.type = *type;
  std::memcpy(&v.payload[0], &value, sizeof value);
  return ir_value_store(out, v);
}

ir_value ir_value_make_global(ir_value* out, const string_view* name, const ir_type* type) {
  ir_value v{};
  v.kind = IR_VALUE_GLOBAL;
  if (type) v.type = *type;
  if (name) {
    v.payload[0] = reinterpret_cast<u64>(name->data);
    v.payload[1] = name->length;
  }
  return ir_value_store(out, v);
}

ir_value ir_value_make_block(ir_value* out, const ir_basic_block* block) {
  ir_value v{};
  v.kind = IR_VALUE_BLOCK;
  v.id = block ? block->index : 0;
  return ir_value_store(out, v);
}

i64 ir_value_const_int(const ir_value* value) { return value ? static_cast<i64>(value->payload[0]) : 0; }

double ir_value_const_float(const ir_value* value) {
  double d = 0.0;
  if (value) std::memcpy(&d, &value->payload[0], sizeof d);
  return d;
}

string_view ir_value_global_name(const ir_value* value) {
  if (!value) return string_view{nullptr, 0};
  return string_view{reinterpret_cast<const char*>(value->payload[0]), value->payload[1]};
}

bool ir_value_equal(const ir_value* a, const ir_value* b) {
  if (!a || !b || a->kind != b->kind || !ir_type_equal(&a->type, &b->type) || a->id != b->id) return false;
  if (a->kind == IR_VALUE_GLOBAL) return sv_equal(ir_value_global_name(a), ir_value_global_name(b));
  return a->payload[0] == b->payload[0] && a->payload[1] == b->payload[1];
}

static const ir_instruction* ir_function_find_definition(const ir_function* function, u32 id) {
  const ir_instruction* found = nullptr;
  if (id == 0) return nullptr;
  ir_walk_instructions(function, [&](const ir_basic_block*, const ir_instruction* ins) {
    if (ins->result_id == id) found = ins;
    return !found;
  });
  return found;
}

bool ir_value_is_pointer_like(const ir_function* function, const ir_value* value) {
  if (!value) return false;
  if (value->type.kind == IR_TYPE_PTR || value->type.kind == IR_TYPE_I64) return true;
  if (value->kind == IR_VALUE_GLOBAL) return true;
  if (value->kind != IR_VALUE_TEMP) return false;
  const ir_instruction* def = ir_function_find_definition(function, value->id);
  return def && (def->opcode == IR_OP_ALLOCA || def->opcode == IR_OP_ALLOCA_DYNAMIC || def->opcode == IR_OP_GEP);
}

// ---- opcodes --------------------------------------------------------------

const ir_op_info& ir_op(u32 opcode) {
  if (opcode >= IR_OP_COUNT) internal_error("ir_op", "opcode %u is not an IR opcode", opcode);
  return kIrOps[opcode];
}

const char* ir_opcode_name(u32 opcode) { return opcode < IR_OP_COUNT ? kIrOps[opcode].name : "?"; }

ir_opcode ir_compare_swapped(u32 opcode) {
  if (!ir_opcode_is_compare(opcode))
    internal_error("ir_compare_swapped", "opcode %u (%s) is not a compare", opcode, ir_opcode_name(opcode));
  return kIrOps[opcode].swapped;
}

ir_opcode ir_compare_negated(u32 opcode) {
  if (!ir_opcode_is_compare(opcode))
    internal_error("ir_compare_negated", "opcode %u (%s) is not a compare", opcode, ir_opcode_name(opcode));
  return kIrOps[opcode].negated;
}

bool ir_compare_holds(u32 opcode, int order) {
  switch (opcode) {
    case IR_OP_CMP_EQ: return order == 0;
    case IR_OP_CMP_NE: return order != 0;
    case IR_OP_CMP_LT: return order < 0;
    case IR_OP_CMP_LE: return order <= 0;
    case IR_OP_CMP_GT: return order > 0;
    case IR_OP_CMP_GE: return order >= 0;
    default: break;
  }
  internal_error("ir_compare_holds", "opcode %u (%s) is not a compare", opcode, ir_opcode_name(opcode));
}

bool ir_compare_integers(u32 opcode, i64 a, i64 b, bool is_unsigned) {
  if (is_unsigned) {
    const u64 ua = static_cast<u64>(a), ub = static_cast<u64>(b);
    return ir_compare_holds(opcode, ua < ub ? -1 : ua > ub ? 1 : 0);
  }
  return ir_compare_holds(opcode, a < b ? -1 : a > b ? 1 : 0);
}

bool ir_instruction_is_bitcast(const ir_instruction* instruction) {
  return instruction && instruction->opcode == IR_OP_CAST && (instruction->aux & IR_AUX_BITCAST) != 0;
}

// ---- construction ---------------------------------------------------------

void* ir_alloc_zero(u64 size) { return heap_calloc(1, size); }

comp_status ir_module_init(comp_status* status, ir_module* module, arena* a, const string_view* name) {
  if (!module) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "ir_module_init");
  *module = ir_module{};
  module->arena = a;
  if (name) module->name = *name;
  KX_TRY(vector_init(status, &module->functions, a, sizeof(ir_function*), 8));
  return vector_init(status, &module->globals, a, sizeof(ir_global*), 8);
}

ir_function* ir_module_create_function(ir_module* module, const string_view* name, const ir_type* return_type) {
  if (!module) return nullptr;
  auto* function = static_cast<ir_function*>(ir_alloc_zero(sizeof(ir_function)));
  if (!function) return nullptr;
  if (name) function->name = *name;
  if (return_type) function->return_type = *return_type;
  comp_status s;
  if (!comp_status_is_ok(vector_init(&s, &function->params, module->arena, sizeof(ir_param), 8)) ||
      !comp_status_is_ok(vector_init(&s, &function->blocks, module->arena, sizeof(ir_basic_block*), 8)) ||
      !comp_status_is_ok(vector_push(&s, &module->functions, &function))) {
    vector_dispose(&function->params);
    vector_dispose(&function->blocks);
    std::free(function);
    return nullptr;
  }
  return function;
}

ir_global* ir_module_create_global(ir_module* module, const string_view* name, const ir_type* value_type) {
  if (!module) return nullptr;
  auto* global = static_cast<ir_global*>(ir_alloc_zero(sizeof(ir_global)));
  if (!global) return nullptr;
  if (name) global->name = *name;
  if (value_type) global->value_type = *value_type;
  comp_status s;
  if (!comp_status_is_ok(vector_init(&s, &global->initializer, module->arena, 1, 0)) ||
      !comp_status_is_ok(vector_init(&s, &global->relocations, module->arena, sizeof(ir_global_relocation), 0)) ||
      !comp_status_is_ok(vector_push(&s, &module->globals, &global))) {
    vector_dispose(&global->initializer);
    vector_dispose(&global->relocations);
    std::free(global);
    return nullptr;
  }
  return global;
}

// ---- body arenas -----------------------------------------------------------
//
// A function's blocks, instruction lists and operand lists come from arenas
// of its own (one for each), so building the body makes no heap call per
// record and releasing it frees nothing one by one. Released arenas wait in a per-thread
// pool for the next function; one that needed several blocks comes back as a
// single block of its whole size, so a run of similar functions settles on
// one allocation each.
namespace {

// First block of a fresh body arena: a small function fits in it. The pool
// keeps enough arenas for the functions the code generator takes in one
// batch, and no more bytes than 16 MiB in all, which a whole-module compile
// (releasing every body at the end) would otherwise only hold.
// Not thread_local: the first use of a thread_local with a destructor
// allocates, and a failure there ends the process when memory has run out.
arena_pool body_arenas{16 * 1024, u64{16} << 20};
// The instruction lists' and the operand lists' arenas, kept the same way.
// Their blocks are large, as pages are only taken where they are written:
// a huge function's lists then lie in few pieces, which go back whole when
// the lists are compacted or the function is done.
constexpr u64 kListBlockBytes = 256 * 1024;
arena_pool list_arenas{kListBlockBytes, u64{16} << 20};
arena_pool operand_arenas{kListBlockBytes, u64{16} << 20};

// The function's body arena, and its list and operand arenas beside it,
// taken from the pools on first use; null when memory is exhausted, and
// then no block can be made.
arena* ir_function_storage(ir_function* function) {
  if (!function->body_arena) function->body_arena = arena_pool_acquire(&body_arenas);
  if (!function->list_arena) function->list_arena = arena_pool_acquire(&list_arenas);
  if (!function->operand_arena) function->operand_arena = arena_pool_acquire(&operand_arenas);
  return function->list_arena && function->operand_arena ? function->body_arena : nullptr;
}

// A list at the top of its arena grows by this many instructions at a
// time; the room it has not filled goes back when another list takes the
// top. A list that moves there takes room for at least as many.
constexpr u64 kListStep = 16;

// The list that last took the top of its list arena, or null. Only read
// while the function it belongs to has its body: releasing or compacting
// any body forgets it.
thread_local vector* top_list = nullptr;
// Set when top_list came there holding instructions, with room for as many
// again: it keeps that room when another list takes the top. A list filled
// by turns with another (the entry block, which gets each stack slot while
// the body is being filled) then moves only when its room is full, and
// appending to it stays amortised constant time.
thread_local bool top_list_keeps_room = false;

// `list` takes the top of its arena, and the list that had it gives back
// the room it has not filled, unless it keeps it.
inline void ir_list_take_top(vector* list, bool keeps_room) {
  if (vector* last = top_list; last && !top_list_keeps_room) {
    const u64 unfilled = (last->capacity - last->count) * sizeof(ir_instruction);
    if (arena_give_back_top(last->arena, static_cast<char*>(last->data) + last->capacity * sizeof(ir_instruction),
                            unfilled))
      last->capacity = last->count;
  }
  top_list = list;
  top_list_keeps_room = keeps_room;
}

// A list or operand arena holding more bytes than this once its function
// is done or compacted is freed rather than kept for the next function: a
// huge function's rooms would otherwise stay taken while its code is
// generated.
constexpr u64 kListArenaKeptBytes = u64{1} << 20;

void ir_release_arena(arena_pool* pool, arena* lists) {
  if (!lists) return;
  if (lists->total_capacity > kListArenaKeptBytes)
    arena_destroy(lists);
  else
    arena_pool_release(pool, lists);
}

}  // namespace

void ir_block_dispose(ir_basic_block* block) {
  if (!block) return;
  for (u64 i = 0; i < block->instructions.count; ++i)
    vector_dispose(&vector_get<ir_instruction>(&block->instructions, i)->operands);
  vector_dispose(&block->instructions);
  vector_dispose(&block->predecessors);
  vector_dispose(&block->successors);
  if (!block->storage) std::free(block);
}

// Room a new block's edge lists start with, in the same piece of the body
// arena as the block: most blocks end in a branch to one or two others.
// Longer lists grow by doubling. The instruction list takes its room in the
// list arena when the first instruction comes.
constexpr u64 kBlockFirstEdges = 2;

ir_basic_block* ir_function_create_block(ir_function* function, const string_view* name) {
  return ir_function_create_block_sized(function, name, 0, kBlockFirstEdges);
}

ir_basic_block* ir_function_create_block_sized(ir_function* function, const string_view* name, u64 instructions,
                                               u64 edges) {
  if (!function) return nullptr;
  arena* storage = ir_function_storage(function);
  if (!storage) return nullptr;
  if (edges == 0) edges = 1;
  constexpr u64 kEdgesAt = arena_align_up(sizeof(ir_basic_block), alignof(ir_basic_block*));
  const u64 edge_bytes = edges * sizeof(ir_basic_block*);
  auto* room = static_cast<char*>(arena_alloc(storage, kEdgesAt + 2 * edge_bytes, alignof(ir_basic_block)));
  if (!room) return nullptr;
  auto* block = new (room) ir_basic_block{};
  block->storage = function->operand_arena;
  if (name) block->name = *name;
  block->index = static_cast<u32>(function->blocks.count);
  block->instructions = vector{nullptr, sizeof(ir_instruction), 0, 0, function->list_arena};
  if (instructions) {
    ir_list_take_top(&block->instructions, false);
    block->instructions.data =
        arena_alloc(function->list_arena, instructions * sizeof(ir_instruction), alignof(ir_instruction));
    if (!block->instructions.data) return nullptr;
    block->instructions.capacity = instructions;
  }
  block->predecessors = vector{room + kEdgesAt, sizeof(ir_basic_block*), 0, edges, storage};
  block->successors = vector{room + kEdgesAt + edge_bytes, sizeof(ir_basic_block*), 0, edges, storage};
  comp_status s;
  if (!comp_status_is_ok(vector_push(&s, &function->blocks, &block))) return nullptr;
  return block;
}

comp_status ir_function_place_blocks(comp_status* status, ir_function* function, const ir_block_placement* moves,
                                     u64 count) {
  if (!function || (count && !moves)) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "ir_function_place_blocks");
  const u64 n = function->blocks.count;
  if (count == 0 || n < 3) return comp_status_ok(status);
  auto** blocks = static_cast<ir_basic_block**>(function->blocks.data);
  try {
    // Block i sorts as 2i + 1; a moved block as 2 * at, just before the
    // block made at `at` and after the one made before it.
    std::vector<std::pair<u64, ir_basic_block*>> keyed(n);
    for (u64 i = 0; i < n; ++i) keyed[i] = {2 * i + 1, blocks[i]};
    for (u64 k = 0; k < count; ++k) {
      const ir_block_placement& m = moves[k];
      if (!m.block || m.block->index >= n || blocks[m.block->index] != m.block || m.block->index == 0) continue;
      keyed[m.block->index].first = 2 * std::min(std::max<u64>(m.at, 1), n);
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (u64 i = 0; i < n; ++i) {
      blocks[i] = keyed[i].second;
      blocks[i]->index = static_cast<u32>(i);
    }
  } catch (const std::bad_alloc&) {
    return comp_status_fail(status, STATUS_NO_MEMORY, "ir_function_place_blocks");
  }
  return comp_status_ok(status);
}

comp_status ir_function_add_parameter(comp_status* status, ir_function* function, const string_view* name,
                                      const ir_type* type) {
  if (!function) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "ir_function_add_parameter");
  ir_param param{};
  if (name) param.name = *name;
  if (type) param.type = *type;
  param.index = static_cast<u32>(function->params.count);
  return vector_push(status, &function->params, &param);
}

void ir_instruction_make(ir_instruction* out, u32 opcode, const ir_type* result_type, const text_span* span) {
  if (!out) return;
  if (opcode >= IR_OP_COUNT) internal_error("ir_instruction_make", "opcode %u is not an IR opcode", opcode);
  *out = ir_instruction{};
  out->opcode = static_cast<ir_opcode>(opcode);
  if (result_type) out->result_type = *result_type;
  if (span) out->span = *span;
  // A failed first reservation leaves an empty list, and the first operand
  // added reserves again and reports the failure.
  comp_status s;
  (void)vector_init(&s, &out->operands, nullptr, sizeof(ir_operand), 4);
}

comp_status ir_instruction_add_operand(comp_status* status, ir_instruction* instruction, const ir_operand* operand) {
  if (!instruction) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "ir_instruction_add_operand");
  if (instruction->operands.elem_size == 0) {
    // A zeroed record: give it its list now.
    KX_TRY(vector_init(status, &instruction->operands, nullptr, sizeof(ir_operand), 4));
  }
  return vector_push(status, &instruction->operands, operand);
}

comp_status ir_instruction_add_value_operand(comp_status* status, ir_instruction* instruction,
                                             const ir_value* value) {
  ir_operand operand{};
  operand.kind = IR_OPERAND_VALUE;
  if (value) operand.value = *value;
  return ir_instruction_add_operand(status, instruction, &operand);
}

comp_status ir_instruction_add_block_operand(comp_status* status, ir_instruction* instruction,
                                             ir_basic_block* block) {
  ir_operand operand{};
  operand.kind = IR_OPERAND_BLOCK;
  operand.block = block;
  return ir_instruction_add_operand(status, instruction, &operand);
}

comp_status ir_instruction_add_symbol_operand(comp_status* status, ir_instruction* instruction,
                                              const string_view* name) {
  ir_operand operand{};
  operand.kind = IR_OPERAND_SYMBOL;
  if (name) operand.symbol = *name;
  return ir_instruction_add_operand(status, instruction, &operand);
}

void ir_instruction_dispose(ir_instruction* instruction) {
  if (!instruction) return;
  vector_dispose(&instruction->operands);
}

comp_status ir_block_append(comp_status* status, ir_basic_block* block, const ir_instruction* instruction) {
  if (!block || !instruction) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "ir_block_append");
  return ir_block_append_operands(status, block, instruction, static_cast<const ir_operand*>(instruction->operands.data),
                                  instruction->operands.count);
}

bool ir_block_reserve_more(ir_basic_block* block, u64 more) {
  if (!block) return false;
  vector& list = block->instructions;
  if (list.elem_size != sizeof(ir_instruction)) return false;
  const u64 needed = list.count + more;
  if (needed <= list.capacity) return true;
  comp_status s;
  if (!list.arena) return comp_status_is_ok(vector_grow(&s, &list, needed));
  constexpr u64 kSize = sizeof(ir_instruction);
  if (list.data) {
    const u64 grow = needed - list.capacity > kListStep ? needed - list.capacity : kListStep;
    if (arena_extend_top(list.arena, static_cast<char*>(list.data) + list.capacity * kSize, grow * kSize)) {
      list.capacity += grow;
      return true;
    }
  }
  // A list filled by turns with others moves seldom: it takes room for as
  // many again as it holds.
  u64 capacity = 2 * list.count > needed ? 2 * list.count : needed;
  if (capacity < kListStep) capacity = kListStep;
  ir_list_take_top(&list, list.count != 0);
  void* data = arena_alloc(list.arena, capacity * kSize, alignof(ir_instruction));
  if (!data) return false;
  if (list.count) std::memcpy(data, list.data, list.count * kSize);
  list.data = data;
  list.capacity = capacity;
  return true;
}

ir_instruction* ir_block_append_room_slow(comp_status* status, ir_basic_block* block, u64 count) {
  if (!block) {
    (void)comp_status_fail(status, STATUS_INVALID_ARGUMENT, "ir_block_append");
    return nullptr;
  }
  if (!ir_block_reserve_more(block, 1)) {
    (void)comp_status_fail(status, STATUS_NO_MEMORY, "ir_block_append");
    return nullptr;
  }
  vector operands{};
  if (block->storage) {
    // The list is exactly as long as the operands; one that grows later
    // moves within the arena.
    u64 capacity = count ? count : 1;
    void* data = arena_alloc(block->storage, capacity * sizeof(ir_operand), alignof(ir_operand));
    if (!data) {
      (void)comp_status_fail(status, STATUS_NO_MEMORY, "ir_block_append");
      return nullptr;
    }
    operands = vector{data, sizeof(ir_operand), count, capacity, block->storage};
  } else {
    if (!comp_status_is_ok(vector_init(status, &operands, nullptr, sizeof(ir_operand), count ? count : 1)))
      return nullptr;
    operands.count = count;
  }
  vector& list = block->instructions;
  ir_instruction* slot = static_cast<ir_instruction*>(list.data) + list.count++;
  *slot = ir_instruction{};
  slot->operands = operands;
  return slot;
}

comp_status ir_block_append_operands(comp_status* status, ir_basic_block* block, const ir_instruction* header,
                                     const ir_operand* operands, u64 count) {
  if (!block || !header || (count && !operands))
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "ir_block_append");
  ir_instruction* slot = ir_block_append_room(status, block, count);
  if (!slot) return *status;
  vector list = slot->operands;
  *slot = *header;
  slot->operands = list;
  // Typed copies: most instructions have one to three operands, too few for
  // a call to the C library's memcpy to pay.
  auto* to = static_cast<ir_operand*>(list.data);
  for (u64 k = 0; k < count; ++k) to[k] = operands[k];
  return comp_status_ok(status);
}

// ---- queries --------------------------------------------------------------

// Open-addressing table of function positions (plus one; 0 marks an empty
// slot), holding the first function of each name. Functions are only ever
// appended to a module, so the table catches up with the ones added since
// the last lookup. Front ends look a name up for every definition and every
// call; a linear search made that quadratic in the number of functions.
struct ir_function_index {
  u64* slots;
  u64 capacity;  // a power of two, or 0
  u64 used;
  u64 indexed;  // functions[0, indexed) are in the table
};

namespace {

u64 ir_name_hash(string_view name) {
  u64 h = 1469598103934665603ull;
  for (u64 i = 0; i < name.length; ++i) h = (h ^ static_cast<u8>(name.data[i])) * 1099511628211ull;
  return h;
}

ir_function* ir_function_at(const ir_module* module, u64 i) { return *vector_get<ir_function*>(&module->functions, i); }

// The slot holding `name`, or the empty slot where it would go.
u64* ir_index_probe(const ir_module* module, const ir_function_index* index, string_view name) {
  u64 mask = index->capacity - 1;
  for (u64 at = ir_name_hash(name) & mask;; at = (at + 1) & mask) {
    u64* slot = &index->slots[at];
    if (*slot == 0) return slot;
    ir_function* f = ir_function_at(module, *slot - 1);
    if (f && sv_equal(f->name, name)) return slot;
  }
}

// Brings the table up to date with the module's functions; false when the
// arena could not provide it (the caller then searches linearly).
bool ir_index_update(ir_module* module) {
  if (!module->arena) return false;
  ir_function_index* index = module->function_index;
  if (!index) {
    index = static_cast<ir_function_index*>(arena_alloc(module->arena, sizeof(ir_function_index), 8));
    if (!index) return false;
    *index = ir_function_index{};
    module->function_index = index;
  }
  u64 count = module->functions.count;
  if (index->indexed > count) index->indexed = index->used = 0;  // cannot happen while functions are only appended
  if (index->indexed == count && index->capacity) return true;
  if (count * 2 + 2 > index->capacity) {
    u64 capacity = index->capacity ? index->capacity : 64;
    while (count * 2 + 2 > capacity) capacity *= 2;
    auto* slots = static_cast<u64*>(arena_alloc(module->arena, capacity * sizeof(u64), 8));
    if (!slots) return false;
    std::memset(slots, 0, capacity * sizeof(u64));
    index->slots = slots;
    index->capacity = capacity;
    index->used = 0;
    index->indexed = 0;
  } else if (index->indexed == 0) {
    std::memset(index->slots, 0, index->capacity * sizeof(u64));
    index->used = 0;
  }
  for (; index->indexed < count; ++index->indexed) {
    ir_function* f = ir_function_at(module, index->indexed);
    if (!f) continue;
    u64* slot = ir_index_probe(module, index, f->name);
    if (*slot) continue;  // an earlier function of that name stays the answer
    *slot = index->indexed + 1;
    ++index->used;
  }
  return true;
}

}  // namespace

ir_function* ir_module_find_function(const ir_module* module, const string_view* name) {
  if (!module || !name) return nullptr;
  // The table is a cache: building it does not change what the module holds.
  if (ir_index_update(const_cast<ir_module*>(module))) {
    u64 slot = *ir_index_probe(module, module->function_index, *name);
    return slot ? ir_function_at(module, slot - 1) : nullptr;
  }
  for (u64 i = 0; i < module->functions.count; ++i) {
    ir_function* f = ir_function_at(module, i);
    if (f && sv_equal(f->name, *name)) return f;
  }
  return nullptr;
}

ir_global* ir_module_find_global(const ir_module* module, const string_view* name) {
  if (!module || !name) return nullptr;
  for (u64 i = 0; i < module->globals.count; ++i) {
    ir_global* g = *vector_get<ir_global*>(&module->globals, i);
    if (g && sv_equal(g->name, *name)) return g;
  }
  return nullptr;
}

ir_basic_block* ir_function_find_block_by_name(const ir_function* function, const string_view* name) {
  if (!function || !name) return nullptr;
  for (u64 i = 0; i < function->blocks.count; ++i) {
    ir_basic_block* b = *vector_get<ir_basic_block*>(&function->blocks, i);
    if (b && sv_equal(b->name, *name)) return b;
  }
  return nullptr;
}

ir_param* ir_function_get_parameter(ir_function* function, u32 index) {
  return function ? vector_get<ir_param>(&function->params, index) : nullptr;
}

bool ir_function_calls_returns_twice(const ir_function* function) {
  static const char* const kReturnsTwice[] = {"bestof_try_enter", "setjmp", "_setjmp"};
  bool found = false;
  ir_walk_instructions(function, [&](const ir_basic_block*, const ir_instruction* ins) {
    if (ins->opcode != IR_OP_CALL || ins->operands.count == 0) return true;
    const ir_operand* callee = vector_get<ir_operand>(&ins->operands, 0);
    if (callee->kind != IR_OPERAND_SYMBOL) return true;
    for (const char* name : kReturnsTwice) found = found || sv_equal(callee->symbol, sv(name));
    return !found;
  });
  return found;
}

u32 ir_function_max_result_id(const ir_function* function) {
  u32 max = 0;
  ir_walk_instructions(function, [&](const ir_basic_block*, const ir_instruction* ins) {
    if (ins->result_id > max) max = ins->result_id;
  });
  return max;
}

ir_instruction* ir_basic_block_get_terminator(ir_basic_block* block) {
  if (!block || block->instructions.count == 0) return nullptr;
  ir_instruction* last = vector_get<ir_instruction>(&block->instructions, block->instructions.count - 1);
  return ir_opcode_is_terminator(last->opcode) ? last : nullptr;
}

u64 ir_module_function_count(const ir_module* module) { return module ? module->functions.count : 0; }
ir_function* ir_module_function_at(const ir_module* module, u64 index) {
  if (!module) return nullptr;
  auto* p = vector_get<ir_function*>(&module->functions, index);
  return p ? *p : nullptr;
}
u64 ir_module_global_count(const ir_module* module) { return module ? module->globals.count : 0; }
ir_global* ir_module_global_at(const ir_module* module, u64 index) {
  if (!module) return nullptr;
  auto* p = vector_get<ir_global*>(&module->globals, index);
  return p ? *p : nullptr;
}
u64 ir_function_param_count(const ir_function* function) { return function ? function->params.count : 0; }
u64 ir_block_predecessor_count(const ir_basic_block* block) { return block ? block->predecessors.count : 0; }
ir_basic_block* ir_block_predecessor_at(const ir_basic_block* block, u64 index) {
  if (!block) return nullptr;
  auto* p = vector_get<ir_basic_block*>(&block->predecessors, index);
  return p ? *p : nullptr;
}
u64 ir_block_successor_count(const ir_basic_block* block) { return block ? block->successors.count : 0; }
ir_basic_block* ir_block_successor_at(const ir_basic_block* block, u64 index) {
  if (!block) return nullptr;
  auto* p = vector_get<ir_basic_block*>(&block->successors, index);
  return p ? *p : nullptr;
}

// ---- mutation and disposal ------------------------------------------------

void ir_basic_block_remove_instruction_at(ir_basic_block* block, u64 index) {
  if (!block || index >= block->instructions.count) return;
  auto* base = static_cast<ir_instruction*>(block->instructions.data);
  vector_dispose(&base[index].operands);
  std::memmove(base + index, base + index + 1, (block->instructions.count - index - 1) * sizeof(ir_instruction));
  --block->instructions.count;
}

comp_status ir_module_function_done(comp_status* status, ir_module* module, ir_function* function) {
  if (!module || !module->function_done) return comp_status_ok(status);
  return module->function_done(status, module->function_done_context, function);
}

namespace {

// A block in the body arena goes with the arena, and so do the lists that
// live in the function's arenas: only the ones on the heap are freed one by
// one.
void ir_block_free_heap_lists(ir_basic_block* block) {
  for (u64 i = 0; i < block->instructions.count; ++i) {
    vector* operands = &vector_get<ir_instruction>(&block->instructions, i)->operands;
    if (!operands->arena) vector_dispose(operands);
  }
  for (vector* list : {&block->instructions, &block->predecessors, &block->successors})
    if (!list->arena) vector_dispose(list);
}

}  // namespace

void ir_function_release_body(ir_function* function) {
  if (!function) return;
  for (u64 b = 0; b < function->blocks.count; ++b) {
    ir_basic_block* block = *vector_get<ir_basic_block*>(&function->blocks, b);
    if (!block) continue;
    if (block->storage && block->storage == function->operand_arena) {
      ir_block_free_heap_lists(block);
    } else {
      ir_block_dispose(block);
    }
  }
  vector_clear(&function->blocks);
  arena_pool_release(&body_arenas, function->body_arena);
  function->body_arena = nullptr;
  ir_release_arena(&list_arenas, function->list_arena);
  function->list_arena = nullptr;
  ir_release_arena(&operand_arenas, function->operand_arena);
  function->operand_arena = nullptr;
  top_list = nullptr;
}

namespace {

// `list` copied to the start of `*room`, which moves past it, in arena
// `to` with room for exactly what it holds (the room was taken for every
// list moved into it).
void ir_list_move_exact(vector* list, arena* to, char** room) {
  void* data = nullptr;
  if (list->count) {
    data = *room;
    std::memcpy(data, list->data, list->count * list->elem_size);
    *room += list->count * list->elem_size;
  }
  *list = vector{data, list->elem_size, list->count, list->count, to};
}

}  // namespace

void ir_function_compact_lists(ir_function* function) {
  arena* old_lists = function ? function->list_arena : nullptr;
  arena* old_operands = function ? function->operand_arena : nullptr;
  if (!old_lists || !old_operands || old_lists->total_capacity + old_operands->total_capacity <= kListArenaKeptBytes)
    return;
  u64 list_bytes = 0, operand_bytes = 0;
  for (u64 b = 0; b < function->blocks.count; ++b) {
    const ir_basic_block* block = *vector_get<ir_basic_block*>(&function->blocks, b);
    if (!block || block->instructions.arena != old_lists) continue;
    const auto* list = static_cast<const ir_instruction*>(block->instructions.data);
    list_bytes += block->instructions.count * sizeof(ir_instruction);
    for (u64 i = 0; i < block->instructions.count; ++i)
      if (list[i].operands.arena == old_operands) operand_bytes += list[i].operands.count * sizeof(ir_operand);
  }
  const u64 held = list_bytes + operand_bytes;
  if (old_lists->total_capacity + old_operands->total_capacity <= held + held / 4 + kListArenaKeptBytes) return;
  // One block each of exactly the bytes the lists hold, taken whole before
  // anything moves; when they cannot be had, the lists stay where they are.
  arena* lists = arena_create(list_bytes + alignof(ir_instruction));
  arena* operands = lists ? arena_create(operand_bytes + alignof(ir_operand)) : nullptr;
  auto* list_room = static_cast<char*>(operands ? arena_alloc(lists, list_bytes, alignof(ir_instruction)) : nullptr);
  auto* operand_room =
      static_cast<char*>(list_room ? arena_alloc(operands, operand_bytes, alignof(ir_operand)) : nullptr);
  if (!operand_room) {
    arena_destroy(lists);
    arena_destroy(operands);
    return;
  }
  for (u64 b = 0; b < function->blocks.count; ++b) {
    ir_basic_block* block = *vector_get<ir_basic_block*>(&function->blocks, b);
    if (!block) continue;
    if (block->storage == old_operands) block->storage = operands;
    if (block->instructions.arena != old_lists) continue;
    ir_list_move_exact(&block->instructions, lists, &list_room);
    auto* data = static_cast<ir_instruction*>(block->instructions.data);
    for (u64 i = 0; i < block->instructions.count; ++i)
      if (data[i].operands.arena == old_operands) ir_list_move_exact(&data[i].operands, operands, &operand_room);
  }
  function->list_arena = lists;
  function->operand_arena = operands;
  ir_release_arena(&list_arenas, old_lists);
  ir_release_arena(&operand_arenas, old_operands);
  top_list = nullptr;
}

void ir_module_dispose(ir_module* module) {
  if (!module) return;
  for (u64 f = 0; f < module->functions.count; ++f) {
    ir_function* function = *vector_get<ir_function*>(&module->functions, f);
    if (!function) continue;
    ir_function_release_body(function);
    vector_dispose(&function->params);
    vector_dispose(&function->blocks);
    std::free(function);
  }
  for (u64 g = 0; g < module->globals.count; ++g) {
    ir_global* global = *vector_get<ir_global*>(&module->globals, g);
    if (!global) continue;
    vector_dispose(&global->initializer);
    vector_dispose(&global->relocations);
    std::free(global);
  }
  vector_dispose(&module->functions);
  vector_dispose(&module->globals);
  module->arena = nullptr;
  module->function_index = nullptr;
}

}  // namespace korvex
