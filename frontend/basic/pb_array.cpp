// Arrays: their bounds, element access that never leaves the array, the
// element kinds' reads and stores, and the run-time dimensioning of dynamic
// arrays (DIM with a computed bound, the re-dimensioning DIM, REDIM).
//
// A fixed array's elements are its storage (a frame block or a GLOBAL's
// global) and its bounds are constants. A dynamic array keeps a data
// pointer, an element count and a lower bound in three slots (or globals);
// its block comes from the process heap.
#include "frontend/basic/pb_frontend.h"
#include "frontend/basic/pb_lower.h"

namespace korvex {

namespace {

ir_value call(pb_lower_ctx* ctx, const char* name, ir_type result, std::initializer_list<ir_value> args,
              text_span span) {
  return pb_call_routine(ctx, name, result, args, &span);
}

ir_value binary(pb_lower_ctx* ctx, u32 opcode, const ir_value& l, const ir_value& r, text_span span) {
  ir_value v{};
  ir_type t = pb_ir_i64();
  ir_builder_emit_binary(&v, &ctx->builder, opcode, &t, &l, &r, &span);
  return v;
}

ir_value cast(pb_lower_ctx* ctx, const ir_value& value, ir_type type, text_span span) {
  if (value.type.kind == type.kind) return value;
  ir_value v{};
  ir_builder_emit_cast(&v, &ctx->builder, &value, &type, &span);
  return v;
}

// 1 when the compare holds, else 0, as an i64.
ir_value compare01(pb_lower_ctx* ctx, u32 opcode, const ir_value& l, const ir_value& r, text_span span) {
  ir_value flag{};
  ir_builder_emit_cmp(&flag, &ctx->builder, opcode, &l, &r, &span);
  return cast(ctx, flag, pb_ir_i64(), span);
}


bool is_float_kind(u32 kind) { return kind == PB_TYPE_SINGLE || kind == PB_TYPE_DOUBLE || kind == PB_TYPE_EXT; }
bool is_string_kind(u32 kind) { return kind == PB_TYPE_STRING || kind == PB_TYPE_WSTRING; }

// The 8-byte cell of the module that a subscript outside its array reaches:
// such a read gives what the cell holds (0 until an outside write), such a
// write stays in it.
ir_value outside_cell(pb_lower_ctx* ctx) {
  ir_module* module = ctx->fe->module;
  string_view name = sv(".pb.array.outside");
  ir_type ptr = pb_ir_ptr();
  if (!ir_module_find_global(module, &name)) {
    ir_global* g = ir_module_create_global(module, &name, &ptr);
    comp_status s;
    if (g && comp_status_is_ok(vector_init(&s, &g->initializer, module->arena, 1, 16))) {
      u8 zero = 0;
      for (int i = 0; i < 16; ++i) vector_push(&s, &g->initializer, &zero);
      g->is_internal = 1;
    }
  }
  ir_value address{};
  ir_value_make_global(&address, &name, &ptr);
  return address;
}

// Runs `emit` only when `value` (a ptr) is not null; continues after it.
template <typename F>
comp_status when_not_null(comp_status* status, pb_lower_ctx* ctx, const ir_value& value, text_span span, F emit) {
  ir_basic_block* then_block = pb_new_block(ctx, "pb_array_block");
  ir_basic_block* join = pb_new_block(ctx, "pb_array_join");
  if (!then_block || !join) return comp_status_fail(status, STATUS_NO_MEMORY, "PB array blocks");
  ir_value null_value = pb_null_ptr(), is_set{};
  ir_builder_emit_cmp(&is_set, &ctx->builder, IR_OP_CMP_NE, &value, &null_value, &span);
  KX_TRY(ir_builder_emit_cond_branch(status, &ctx->builder, &is_set, then_block, join, &span));
  ir_builder_set_block(&ctx->builder, then_block);
  emit();
  KX_TRY(ir_builder_emit_branch(status, &ctx->builder, join, &span));
  ir_builder_set_block(&ctx->builder, join);
  return comp_status_ok(status);
}

// Frees the texts of elements [first, count) of a text array's block and
// clears their cells; nothing for other kinds.
void free_texts(pb_lower_ctx* ctx, const pb_var* var, const ir_value& data, const ir_value& first,
                const ir_value& count, text_span span) {
  if (!is_string_kind(pb_array_element_kind(var))) return;
  call(ctx, "bestof_str_array_free", pb_ir_void(), {data, first, count}, span);
}

// Frees a dynamic array's block, its texts first.
void free_block(pb_lower_ctx* ctx, const pb_var* var, const ir_value& data, const ir_value& count, text_span span) {
  free_texts(ctx, var, data, pb_i64_const(0), count, span);
  ir_value heap = call(ctx, "GetProcessHeap", pb_ir_ptr(), {}, span);
  call(ctx, "HeapFree", pb_ir_i64(), {heap, pb_i64_const(0), data}, span);
}

// The blocks that end a re-dimensioning: `made` stores the new block, its
// count and lower bound; `failed` raises run-time error 7 ("Out of memory")
// and leaves the array as it was; both go on at `join`.
struct redim_blocks {
  ir_basic_block* made;
  ir_basic_block* failed;
  ir_basic_block* join;
};

bool make_redim_blocks(pb_lower_ctx* ctx, redim_blocks* blocks) {
  blocks->made = pb_new_block(ctx, "pb_redim_made");
  blocks->failed = pb_new_block(ctx, "pb_redim_failed");
  blocks->join = pb_new_block(ctx, "pb_redim_join");
  return blocks->made && blocks->failed && blocks->join;
}

// Goes to `yes` when the i64 flag is non-zero, else to `no`.
comp_status branch_on(comp_status* status, pb_lower_ctx* ctx, const ir_value& flag, ir_basic_block* yes,
                      ir_basic_block* no, text_span span) {
  ir_value set{}, zero = pb_i64_const(0);
  ir_builder_emit_cmp(&set, &ctx->builder, IR_OP_CMP_NE, &flag, &zero, &span);
  return ir_builder_emit_cond_branch(status, &ctx->builder, &set, yes, no, &span);
}

// Goes to `made` when the block pointer is not null, else to `failed`.
comp_status branch_on_block(comp_status* status, pb_lower_ctx* ctx, const ir_value& block, ir_basic_block* made,
                            ir_basic_block* failed, text_span span) {
  ir_value made_flag = compare01(ctx, IR_OP_CMP_NE, cast(ctx, block, pb_ir_i64(), span), pb_i64_const(0), span);
  return branch_on(status, ctx, made_flag, made, failed, span);
}

comp_status store_and_branch(comp_status* status, pb_lower_ctx* ctx, const ir_value& cell, const ir_value& value,
                             ir_basic_block* next, text_span span) {
  KX_TRY(ir_builder_emit_store(status, &ctx->builder, &cell, &value, &span));
  return ir_builder_emit_branch(status, &ctx->builder, next, &span);
}

// Ends a re-dimensioning: where the builder is (on the way from `made`) it
// stores the block (unless the way there did), the count and the lower
// bound; `failed` raises the error; both continue at `join`.
comp_status finish_redim(comp_status* status, pb_lower_ctx* ctx, pb_var* var, const redim_blocks& blocks,
                         const ir_value* block, const ir_value& count, const ir_value& lower, text_span span) {
  if (block) KX_TRY(ir_builder_emit_store(status, &ctx->builder, &var->array_data, block, &span));
  if (lower.type.kind != IR_TYPE_VOID)
    KX_TRY(ir_builder_emit_store(status, &ctx->builder, &var->array_lower, &lower, &span));
  KX_TRY(store_and_branch(status, ctx, var->array_count, count, blocks.join, span));
  ir_builder_set_block(&ctx->builder, blocks.failed);
  call(ctx, "bestof_throw", pb_ir_void(), {pb_i64_const(7)}, span);
  KX_TRY(ir_builder_emit_branch(status, &ctx->builder, blocks.join, &span));
  ir_builder_set_block(&ctx->builder, blocks.join);
  return comp_status_ok(status);
}

}  // namespace

bool pb_array_element_supported(u32 kind) {
  pb_type element = pb_type_from_kind(kind);
  return kind == PB_TYPE_INVALID || pb_type_is_intlike(&element) || is_float_kind(kind) || is_string_kind(kind) ||
         kind == PB_TYPE_POINTER || kind == PB_TYPE_VARIANT;
}

u32 pb_array_element_kind(const pb_var* var) {
  return var && var->type.element ? var->type.element->kind : PB_TYPE_INVALID;
}

bool pb_array_bounds_of(pb_lower_ctx* ctx, pb_var* var, text_span span, pb_array_bounds* out) {
  *out = pb_array_bounds{};
  if (!ctx || !var || var->type.kind != PB_TYPE_ARRAY || !var->has_storage) return false;
  if (!var->is_dynamic_array) {
    ir_value zero = pb_i64_const(0);
    ir_type ptr = pb_ir_ptr();
    ir_builder_emit_gep(&out->data, &ctx->builder, &var->storage, &zero, &ptr, &span);
    out->count = pb_i64_const(static_cast<i64>(var->element_count));
    out->lower = pb_i64_const(var->lower_bound);
    return true;
  }
  out->data = pb_load(ctx, var->array_data, pb_ir_ptr(), span);
  out->count = pb_load(ctx, var->array_count, pb_ir_i64(), span);
  // An array made from another variable (SPLIT) may keep its lower bound
  // only in the record.
  bool has_lower_cell = var->array_lower.kind == IR_VALUE_GLOBAL || var->array_lower.id != 0;
  out->lower = has_lower_cell ? pb_load(ctx, var->array_lower, pb_ir_i64(), span) : pb_i64_const(var->lower_bound);
  return true;
}

bool pb_array_elements_in_bounds(pb_lower_ctx* ctx, pb_var* var, text_span span, ir_value* data, ir_value* count,
                                 ir_value* first_out) {
  pb_array_bounds bounds{};
  if (!pb_array_bounds_of(ctx, var, span, &bounds)) return false;
  // first = max(lower, 0); n = max(count - first, 0)
  ir_value first = bounds.lower;
  if (first.kind == IR_VALUE_CONST_INT) {
    if (ir_value_const_int(&first) < 0) first = pb_i64_const(0);
  } else {
    first = binary(ctx, IR_OP_MUL, first, compare01(ctx, IR_OP_CMP_GT, first, pb_i64_const(0), span), span);
  }
  ir_value n = binary(ctx, IR_OP_SUB, bounds.count, first, span);
  *count = binary(ctx, IR_OP_MUL, n, compare01(ctx, IR_OP_CMP_GT, n, pb_i64_const(0), span), span);
  ir_type ptr = pb_ir_ptr();
  ir_value offset = binary(ctx, IR_OP_MUL, first, pb_i64_const(8), span);
  ir_builder_emit_gep(data, &ctx->builder, &bounds.data, &offset, &ptr, &span);
  if (first_out) *first_out = first;
  return true;
}

comp_status pb_array_element_address(comp_status* status, pb_lower_ctx* ctx, pb_var* var, const pb_value* index,
                                     text_span span, ir_value* out) {
  ir_value i{};
  KX_TRY(pb_value_require_int_ir(status, ctx, index, span, &i));
  i = cast(ctx, i, pb_ir_i64(), span);
  bool constant = index->kind == PB_VALUE_INT && index->is_int;
  ir_type ptr = pb_ir_ptr();
  if (!var->is_dynamic_array && constant) {
    // A constant subscript of a fixed array is checked here, once.
    if (index->int_value < 0 || static_cast<u64>(index->int_value) >= var->element_count)
      return pb_report(status, ctx, span, "array subscript out of range");
    ir_value offset = pb_i64_const(index->int_value * 8);
    ir_builder_emit_gep(out, &ctx->builder, &var->storage, &offset, &ptr, &span);
    return comp_status_ok(status);
  }
  pb_array_bounds bounds{};
  if (!pb_array_bounds_of(ctx, var, span, &bounds)) return pb_report(status, ctx, span, "array has no storage");
  ir_value offset = constant ? pb_i64_const(static_cast<i64>(static_cast<u64>(index->int_value) * 8u))
                             : binary(ctx, IR_OP_MUL, i, pb_i64_const(8), span);
  ir_value element{};
  ir_builder_emit_gep(&element, &ctx->builder, &bounds.data, &offset, &ptr, &span);
  // inside = 0 <= i < count, as 0 or 1; the address is the element's when
  // inside and the outside cell's otherwise, chosen without a branch:
  // outside + (element - outside) * inside.
  ir_value inside = binary(ctx, IR_OP_AND, compare01(ctx, IR_OP_CMP_GE, i, pb_i64_const(0), span),
                           compare01(ctx, IR_OP_CMP_LT, i, bounds.count, span), span);
  ir_value outside = cast(ctx, outside_cell(ctx), pb_ir_i64(), span);
  ir_value distance = binary(ctx, IR_OP_SUB, cast(ctx, element, pb_ir_i64(), span), outside, span);
  ir_value chosen = binary(ctx, IR_OP_ADD, outside, binary(ctx, IR_OP_MUL, distance, inside, span), span);
  *out = cast(ctx, chosen, ptr, span);
  return comp_status_ok(status);
}

comp_status pb_array_read(comp_status* status, pb_lower_ctx* ctx, pb_var* var, const pb_value* index, text_span span,
                          pb_value* out) {
  ir_value address{};
  KX_TRY(pb_array_element_address(status, ctx, var, index, span, &address));
  KX_TRY(pb_release_used_text(status, ctx, index, &index->ir, span));  // a VARIANT made for the subscript
  u32 kind = pb_array_element_kind(var);
  pb_value v{};
  v.has_ir = 1;
  v.address = address;
  v.address_kind = kind == PB_TYPE_INVALID ? PB_TYPE_QUAD : kind;
  if (is_float_kind(kind)) {
    v.kind = PB_VALUE_FLOAT;
    v.ir = pb_load(ctx, address, pb_ir_f64(), span);
  } else if (is_string_kind(kind) || kind == PB_TYPE_VARIANT) {
    // The element keeps its text: the value is borrowed.
    v.kind = PB_VALUE_STRING;
    v.is_variant = kind == PB_TYPE_VARIANT;
    v.ir = pb_load(ctx, address, pb_ir_ptr(), span);
  } else if (kind == PB_TYPE_CUR) {
    v = pb_cur_value(ctx, pb_load(ctx, address, pb_ir_i64(), span), span);
    v.address = address;
    v.address_kind = kind;
  } else {
    v.kind = PB_VALUE_INT;
    v.ir = pb_load(ctx, address, pb_ir_i64(), span);
  }
  *out = v;
  return comp_status_ok(status);
}

comp_status pb_array_write(comp_status* status, pb_lower_ctx* ctx, pb_var* var, const pb_value* index,
                           const pb_value* value, text_span span) {
  u32 kind = pb_array_element_kind(var);
  ir_value stored{};
  if (kind == PB_TYPE_VARIANT) {
    ir_value address{};
    KX_TRY(pb_array_element_address(status, ctx, var, index, span, &address));
    KX_TRY(pb_release_used_text(status, ctx, index, &index->ir, span));
    return pb_store_variant_at_address(status, ctx, &address, value, &span);
  }
  // The value is converted before the element's address is computed, so a
  // conversion error leaves nothing half done.
  if (is_string_kind(kind)) {
    if (value->kind != PB_VALUE_STRING || value->is_variant) {
      if (!value->is_variant) return pb_report(status, ctx, span, "cannot assign non-string to STRING array element");
      ir_value text{};
      KX_TRY(pb_value_require_ptr_ir(status, ctx, value, span, &text));
      stored = call(ctx, "bestof_strdup", pb_ir_ptr(), {text}, span);
      KX_TRY(pb_release_used_text(status, ctx, value, &text, span));
    } else {
      KX_TRY(pb_value_require_ptr_ir(status, ctx, value, span, &stored));
      // The element owns its text: a borrowed one is copied.
      if (!value->owned) stored = call(ctx, "bestof_strdup", pb_ir_ptr(), {stored}, span);
    }
  } else if (is_float_kind(kind)) {
    KX_TRY(pb_value_require_float_ir(status, ctx, value, span, &stored));
  } else if (kind == PB_TYPE_CUR) {
    KX_TRY(pb_value_require_cur_ir(status, ctx, value, span, &stored));
  } else {
    KX_TRY(pb_value_require_int_ir(status, ctx, value, span, &stored));
    stored = cast(ctx, stored, pb_ir_i64(), span);
  }
  ir_value address{};
  KX_TRY(pb_array_element_address(status, ctx, var, index, span, &address));
  KX_TRY(pb_release_used_text(status, ctx, index, &index->ir, span));
  if (!is_string_kind(kind)) return ir_builder_emit_store(status, &ctx->builder, &address, &stored, &span);
  // The element's old text is freed once the new one is in place, as a
  // STRING variable's is.
  ir_value old = pb_load(ctx, address, pb_ir_ptr(), span);
  KX_TRY(ir_builder_emit_store(status, &ctx->builder, &address, &stored, &span));
  call(ctx, "bestof_str_free", pb_ir_void(), {old}, span);
  return comp_status_ok(status);
}

void pb_array_set_initial_lower(pb_lower_ctx* ctx, pb_var* var, i64 lower, text_span span) {
  var->lower_bound = lower;
  if (!var->is_dynamic_array || var->array_lower.kind == IR_VALUE_GLOBAL || var->array_lower.id == 0) return;
  ir_basic_block* saved = ctx->builder.block;
  if (ctx->entry_block) ir_builder_set_block(&ctx->builder, ctx->entry_block);
  comp_status s;
  ir_value value = pb_i64_const(lower);
  ir_builder_emit_store(&s, &ctx->builder, &var->array_lower, &value, &span);
  ir_builder_set_block(&ctx->builder, saved);
}

comp_status pb_array_dimension(comp_status* status, pb_lower_ctx* ctx, pb_var* var, string_view bounds, u8 preserve,
                               text_span span) {
  if (!var->is_dynamic_array) return pb_report(status, ctx, span, "REDIM requires a dynamic array");
  KX_TRY(pb_ensure_open_block(status, ctx));
  u64 to = pb_find_keyword_top(bounds, "TO");
  string_view upper_text = pb_trim(to == PB_NPOS ? bounds : string_view{bounds.data + to + 2, bounds.length - to - 2});
  string_view lower_text = to == PB_NPOS ? string_view{} : pb_trim(string_view{bounds.data, to});
  if (upper_text.length == 0) return pb_report(status, ctx, span, "array bound missing");
  pb_value upper{}, lower{};
  ir_value upper_ir{}, lower_ir{};
  KX_TRY(pb_eval_expr(status, ctx, upper_text, span, &upper));
  KX_TRY(pb_value_require_int_ir(status, ctx, &upper, span, &upper_ir));
  if (lower_text.length > 0 && (!comp_status_is_ok(pb_eval_expr(status, ctx, lower_text, span, &lower)) ||
                                !comp_status_is_ok(pb_value_require_int_ir(status, ctx, &lower, span, &lower_ir))))
    return *status;
  if (lower.kind == PB_VALUE_INT && lower.is_int && lower.int_value < 0)
    return pb_report(status, ctx, span, "negative array lower bounds are not supported");

  // count = upper + 1, 0 when negative. More than PB_ARRAY_MAX_ELEMENTS
  // (8 TiB of cells) is never asked of the heap: such a request fails at
  // once, and 8 x count cannot wrap.
  ir_value n{}, within{};
  const i64 limit = PB_ARRAY_MAX_ELEMENTS;
  if (upper.kind == PB_VALUE_INT && upper.is_int) {
    n = pb_i64_const(upper.int_value < 0 ? 0 : upper.int_value < limit ? upper.int_value + 1 : 0);
    within = pb_i64_const(upper.int_value < limit ? 1 : 0);
  } else {
    ir_value u = cast(ctx, upper_ir, pb_ir_i64(), span);
    within = compare01(ctx, IR_OP_CMP_LT, u, pb_i64_const(limit), span);
    n = binary(ctx, IR_OP_ADD, u, pb_i64_const(1), span);
    n = binary(ctx, IR_OP_MUL, n, compare01(ctx, IR_OP_CMP_GT, n, pb_i64_const(0), span), span);
  }
  ir_value count = binary(ctx, IR_OP_MUL, n, within, span);
  ir_value bytes = binary(ctx, IR_OP_MUL, count, pb_i64_const(8), span);
  ir_type ptr = pb_ir_ptr();
  ir_value lower_value = lower_text.length > 0 ? cast(ctx, lower_ir, pb_ir_i64(), span) : ir_value{};
  ir_value old = pb_load(ctx, var->array_data, ptr, span);
  ir_value old_count = pb_load(ctx, var->array_count, pb_ir_i64(), span);
  ir_value heap = call(ctx, "GetProcessHeap", ptr, {}, span);
  redim_blocks blocks{};
  ir_basic_block* allocate = pb_new_block(ctx, "pb_redim_allocate");
  if (!allocate || !make_redim_blocks(ctx, &blocks)) return comp_status_fail(status, STATUS_NO_MEMORY, "PB array blocks");
  KX_TRY(branch_on(status, ctx, within, allocate, blocks.failed, span));
  ir_builder_set_block(&ctx->builder, allocate);
  // Each way below ends in `made` with the new block (the old one released
  // or moved), or in `failed` with the array as it was.
  ir_value block{};
  const bool variant = pb_array_element_kind(var) == PB_TYPE_VARIANT;
  if (variant && preserve) {
    // The routine copies the kept elements into a fresh block, or gives the
    // old block back when it cannot make one.
    block = call(ctx, "bestof_variant_array_redim_preserve", ptr, {old, old_count, count}, span);
    ir_value kept = compare01(ctx, IR_OP_CMP_EQ, cast(ctx, block, pb_ir_i64(), span), cast(ctx, old, pb_ir_i64(), span), span);
    ir_value wanted = compare01(ctx, IR_OP_CMP_GT, count, pb_i64_const(0), span);
    ir_value made = compare01(ctx, IR_OP_CMP_EQ, binary(ctx, IR_OP_AND, kept, wanted, span), pb_i64_const(0), span);
    KX_TRY(branch_on(status, ctx, made, blocks.made, blocks.failed, span));
    ir_builder_set_block(&ctx->builder, blocks.made);
  } else if (preserve) {
    // The elements kept move with the block; a null block (never made, or
    // ERASEd) is allocated instead. New elements are zeroed.
    ir_basic_block* grow = pb_new_block(ctx, "pb_redim_grow");
    ir_basic_block* fresh = pb_new_block(ctx, "pb_redim_new");
    ir_basic_block* grow_failed = pb_new_block(ctx, "pb_redim_grow_failed");
    if (!grow || !fresh || !grow_failed) return comp_status_fail(status, STATUS_NO_MEMORY, "PB array blocks");
    ir_value has_block = compare01(ctx, IR_OP_CMP_NE, cast(ctx, old, pb_ir_i64(), span), pb_i64_const(0), span);
    KX_TRY(branch_on(status, ctx, has_block, grow, fresh, span));
    ir_builder_set_block(&ctx->builder, grow);
    // Texts of the elements a shrinking block drops are freed first.
    free_texts(ctx, var, old, count, old_count, span);
    ir_value grown = call(ctx, "HeapReAlloc", ptr, {heap, pb_i64_const(8), old, bytes}, span);
    ir_basic_block* grow_made = pb_new_block(ctx, "pb_redim_grow_made");
    if (!grow_made) return comp_status_fail(status, STATUS_NO_MEMORY, "PB array blocks");
    KX_TRY(branch_on_block(status, ctx, grown, grow_made, grow_failed, span));
    ir_builder_set_block(&ctx->builder, grow_made);
    KX_TRY(store_and_branch(status, ctx, var->array_data, grown, blocks.made, span));
    // A failed resize keeps the old block; a shrinking one no longer counts
    // the elements whose texts were freed.
    ir_builder_set_block(&ctx->builder, grow_failed);
    ir_value shrinking = compare01(ctx, IR_OP_CMP_LT, count, old_count, span);
    ir_value kept_count = binary(ctx, IR_OP_ADD, old_count,
                                 binary(ctx, IR_OP_MUL, binary(ctx, IR_OP_SUB, count, old_count, span), shrinking, span), span);
    KX_TRY(store_and_branch(status, ctx, var->array_count, kept_count, blocks.failed, span));
    ir_builder_set_block(&ctx->builder, fresh);
    ir_value made_block = call(ctx, "HeapAlloc", ptr, {heap, pb_i64_const(8), bytes}, span);
    ir_basic_block* fresh_made = pb_new_block(ctx, "pb_redim_new_made");
    if (!fresh_made) return comp_status_fail(status, STATUS_NO_MEMORY, "PB array blocks");
    KX_TRY(branch_on_block(status, ctx, made_block, fresh_made, blocks.failed, span));
    ir_builder_set_block(&ctx->builder, fresh_made);
    KX_TRY(store_and_branch(status, ctx, var->array_data, made_block, blocks.made, span));
    ir_builder_set_block(&ctx->builder, blocks.made);
  } else {
    // The new block is made before the old one is released.
    block = call(ctx, "HeapAlloc", ptr, {heap, pb_i64_const(8), bytes}, span);
    KX_TRY(branch_on_block(status, ctx, block, blocks.made, blocks.failed, span));
    ir_builder_set_block(&ctx->builder, blocks.made);
    if (variant) {
      call(ctx, "bestof_variant_array_free", pb_ir_void(), {old, old_count}, span);
    } else if (!comp_status_is_ok(
                   when_not_null(status, ctx, old, span, [&] { free_block(ctx, var, old, old_count, span); }))) {
      return *status;
    }
  }
  return finish_redim(status, ctx, var, blocks, preserve && !variant ? nullptr : &block, count, lower_value, span);
}

comp_status pb_array_erase(comp_status* status, pb_lower_ctx* ctx, pb_var* var, text_span span) {
  if (!var->is_dynamic_array) return comp_status_ok(status);
  KX_TRY(pb_ensure_open_block(status, ctx));
  ir_value data = pb_load(ctx, var->array_data, pb_ir_ptr(), span);
  if (pb_array_element_kind(var) == PB_TYPE_VARIANT) {
    ir_value count = pb_load(ctx, var->array_count, pb_ir_i64(), span);
    call(ctx, "bestof_variant_array_free", pb_ir_void(), {data, count}, span);
  } else {
    ir_value count = pb_load(ctx, var->array_count, pb_ir_i64(), span);
    KX_TRY(when_not_null(status, ctx, data, span, [&] { free_block(ctx, var, data, count, span); }));
  }
  ir_value null_value = pb_null_ptr(), zero = pb_i64_const(0);
  KX_TRY(ir_builder_emit_store(status, &ctx->builder, &var->array_data, &null_value, &span));
  return ir_builder_emit_store(status, &ctx->builder, &var->array_count, &zero, &span);
}

comp_status pb_array_release(comp_status* status, pb_lower_ctx* ctx, const pb_var* copy, text_span span) {
  if (!copy->is_dynamic_array) {
    // A fixed array in the routine's frame: its texts go with it.
    if (copy->storage.kind == IR_VALUE_GLOBAL || copy->storage.id == 0 || copy->is_global)
      return comp_status_ok(status);
    ir_value first{}, zero = pb_i64_const(0);
    ir_type ptr = pb_ir_ptr();
    ir_builder_emit_gep(&first, &ctx->builder, &copy->storage, &zero, &ptr, &span);
    free_texts(ctx, copy, first, zero, pb_i64_const(static_cast<i64>(copy->element_count)), span);
    return comp_status_ok(status);
  }
  if (copy->array_data.kind == IR_VALUE_GLOBAL || copy->array_data.id == 0) return comp_status_ok(status);
  // A GLOBAL's record is bound to its globals after its copy was taken.
  pb_var* live = pb_find_var(ctx, copy->name);
  if (live && live->is_global) return comp_status_ok(status);
  ir_value data = pb_load(ctx, copy->array_data, pb_ir_ptr(), span);
  ir_value count = pb_load(ctx, copy->array_count, pb_ir_i64(), span);
  KX_TRY(when_not_null(status, ctx, data, span, [&] { free_block(ctx, copy, data, count, span); }));
  comp_status s;
  ir_value null_value = pb_null_ptr(), zero = pb_i64_const(0);
  ir_builder_emit_store(&s, &ctx->builder, &copy->array_data, &null_value, &span);
  return ir_builder_emit_store(status, &ctx->builder, &copy->array_count, &zero, &span);
}

}  // namespace korvex
