// Arrays: their bounds, element access that never leaves the array, the
// element kinds' reads and stores, and the run-time dimensioning of dynamic
// arrays (DIM with a computed bound, the re-dimensioning DIM, REDIM).
//
// A fixed array's elements are its storage (a frame block or a GLOBAL's
// global) and its bounds are constants. A dynamic array keeps a data
// pointer, an element count and a lower bound in three slots (or globals);
// its block comes from the process heap, through the run time's
// bestof_heapalloc and bestof_reallocate (zeroed; a block larger than the
// memory the system can still commit is refused at once).
#include <string>

#include "frontend/basic/pb_frontend.h"
#include "frontend/basic/pb_lower.h"
#include "frontend/basic/pb_wstring.h"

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

// i64 taken as unsigned: an ordered compare with one operand of this type
// compares unsigned, so one compare tests 0 <= x < limit.
ir_type unsigned_i64() { return ir_type{IR_TYPE_I64, 64, 0}; }

ir_value as_unsigned(pb_lower_ctx* ctx, const ir_value& value, text_span span) {
  ir_value v{};
  ir_type t = unsigned_i64();
  ir_builder_emit_cast(&v, &ctx->builder, &value, &t, &span);
  return v;
}

// An 8-byte cell of the routine, made and cleared in its entry block.
ir_value entry_cell(pb_lower_ctx* ctx, text_span span) {
  ir_basic_block* saved = ctx->builder.block;
  if (ctx->entry_block) ir_builder_set_block(&ctx->builder, ctx->entry_block);
  ir_value cell{}, zero = pb_i64_const(0);
  ir_type i64t = pb_ir_i64();
  ir_builder_emit_alloca(&cell, &ctx->builder, &i64t, &span);
  pb_emit_store(ctx, cell, zero, span);
  ir_builder_set_block(&ctx->builder, saved);
  return cell;
}

// Empties the stand-in cell of an access that failed, so it reads as 0, ""
// or an empty VARIANT; a text or VARIANT a caller left there is released,
// so a loop that fails again and again does not keep what it made.
void reset_cell(pb_lower_ctx* ctx, const pb_var* var, const ir_value& cell, text_span span) {
  pb_type_kind kind = pb_array_element_kind(var);
  if (pb_type_kind_is_text(kind)) {
    call(ctx, "bestof_str_array_free", pb_ir_void(), {cell, pb_i64_const(0), pb_i64_const(1)}, span);
  } else if (kind == PB_TYPE_VARIANT) {
    call(ctx, "bestof_variant_array_clear", pb_ir_void(), {cell, pb_i64_const(1)}, span);
  } else {
    pb_emit_store(ctx, cell, pb_i64_const(0), span);
  }
}

// Whether the array's lower-bound cell is in reach: the release routine
// an error runs reaches only a dynamic array's block and count, and the
// lower bound is then the record's.
bool has_lower_cell(const pb_var* var) {
  return var->array_lower.kind == IR_VALUE_GLOBAL || var->array_lower.id != 0;
}

// A dynamic array without elements: no block, count 0 and LBOUND 0.
comp_status store_empty(comp_status* status, pb_lower_ctx* ctx, const pb_var* var, text_span span) {
  ir_value null_value = pb_null_ptr(), zero = pb_i64_const(0);
  KX_TRY(ir_builder_emit_store(status, &ctx->builder, &var->array_data, &null_value, &span));
  if (has_lower_cell(var)) KX_TRY(ir_builder_emit_store(status, &ctx->builder, &var->array_lower, &zero, &span));
  return ir_builder_emit_store(status, &ctx->builder, &var->array_count, &zero, &span);
}

// Frees the texts of elements [first, count) of a text array's block and
// clears their cells; nothing for other kinds.
void free_texts(pb_lower_ctx* ctx, const pb_var* var, const ir_value& data, const ir_value& first,
                const ir_value& count, text_span span) {
  if (!pb_type_kind_is_text(pb_array_element_kind(var))) return;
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
  if (has_lower_cell(var)) KX_TRY(ir_builder_emit_store(status, &ctx->builder, &var->array_lower, &lower, &span));
  KX_TRY(store_and_branch(status, ctx, var->array_count, count, blocks.join, span));
  ir_builder_set_block(&ctx->builder, blocks.failed);
  call(ctx, "bestof_throw", pb_ir_void(), {pb_i64_const(7)}, span);
  KX_TRY(ir_builder_emit_branch(status, &ctx->builder, blocks.join, &span));
  ir_builder_set_block(&ctx->builder, blocks.join);
  return comp_status_ok(status);
}

}  // namespace

bool pb_array_element_supported(pb_type_kind kind) {
  pb_type element = pb_type_from_kind(kind);
  return kind == PB_TYPE_INVALID || pb_type_is_intlike(&element) || pb_type_kind_is_float(kind) ||
         pb_type_kind_is_text(kind) || kind == PB_TYPE_POINTER || kind == PB_TYPE_VARIANT;
}

comp_status pb_refuse_element_type(comp_status* status, pb_lower_ctx* ctx, text_span span, const pb_type& element,
                                   string_view array) {
  // The element type as a declaration names it: a record by its name, any
  // other kind by its first type word.
  std::string type;
  if (element.kind == PB_TYPE_UDT) {
    type = "record " + std::string(element.name.data, element.name.length);
  } else {
    type = pb_type_kind_word(element.kind);
    if (element.fixed_length > 0) type += " * " + std::to_string(element.fixed_length);
  }
  return pb_report_named(status, ctx, span, "arrays of " + type + " are not supported", array);
}

pb_type_kind pb_array_element_kind(const pb_var* var) {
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
  out->lower = has_lower_cell(var) ? pb_load(ctx, var->array_lower, pb_ir_i64(), span) : pb_i64_const(var->lower_bound);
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
  // The routine given them reads the elements as they are: a STRING * n
  // element that holds no text yet gets its n blanks first.
  const pb_type* element = var->type.element;
  if (element && pb_is_fixed_text(*element))
    call(ctx, "bestof_str_fixed_all", pb_ir_void(),
         {*data, *count, pb_i64_const(element->fixed_length), pb_i64_const(element->kind == PB_TYPE_WSTRING ? 1 : 0)},
         span);
  return true;
}

u32 pb_array_rank(const pb_var* var) { return var && var->rank > 1 ? var->rank : 1; }

pb_subscripts pb_subscripts_of(const pb_value& index) {
  pb_subscripts out{};
  out.values[0] = index;
  out.count = 1;
  return out;
}

comp_status pb_eval_subscripts(comp_status* status, pb_lower_ctx* ctx, string_view text, text_span span,
                               pb_subscripts* out) {
  out->count = 0;
  for (string_view rest = text;;) {
    u64 comma = pb_find_char_top(rest, ',');
    string_view one = pb_trim(comma == PB_NPOS ? rest : string_view{rest.data, comma});
    if (out->count == PB_ARRAY_MAX_DIMENSIONS) return pb_report(status, ctx, span, "too many array subscripts");
    KX_TRY(pb_eval_expr(status, ctx, one, span, &out->values[out->count]));
    ++out->count;
    if (comma == PB_NPOS) return comp_status_ok(status);
    rest = string_view{rest.data + comma + 1, rest.length - comma - 1};
  }
}

namespace {

// The bounds one subscript is tested against: LBOUND and the positions
// below the end (UBOUND + 1), as IR values.
struct dimension_bounds {
  ir_value lower;
  ir_value end;
};

dimension_bounds bounds_of_dimension(const pb_var* var, const pb_array_bounds& bounds, u32 d) {
  if (pb_array_rank(var) == 1) return {bounds.lower, bounds.count};
  return {pb_i64_const(var->dims[d].lower), pb_i64_const(var->dims[d].extent)};
}

i64 shift_of_dimension(const pb_var* var, u32 d) {
  return pb_array_rank(var) == 1 ? var->subscript_shift : var->dims[d].shift;
}

// The subscripts of an array declared from a negative lower bound, moved to
// the positions the array keeps its elements at (each plus its dimension's
// shift), as integer values in `out`; `shifted` stays false for every other
// array, whose subscripts are used as written.
comp_status shift_subscripts(comp_status* status, pb_lower_ctx* ctx, const pb_var* var, const pb_subscripts* index,
                             text_span span, pb_subscripts* out, bool* shifted) {
  *shifted = var->subscript_shift != 0;
  for (u32 d = 1; d < pb_array_rank(var) && !*shifted; ++d) *shifted = var->dims[d].shift != 0;
  if (!*shifted) return comp_status_ok(status);
  *out = *index;
  for (u32 d = 0; d < index->count && d < pb_array_rank(var); ++d) {
    i64 shift = shift_of_dimension(var, d);
    pb_value* v = &out->values[d];
    if (shift == 0) continue;
    if (v->kind == PB_VALUE_INT && v->is_int_const) {
      *v = pb_value_int_const(v->int_value + shift);
      continue;
    }
    ir_value subscript{};
    KX_TRY(pb_value_require_int_ir(status, ctx, v, span, &subscript));
    KX_TRY(pb_release_used_text(status, ctx, v, &v->ir, span));  // a VARIANT made for the subscript
    pb_value moved{};
    moved.kind = PB_VALUE_INT;
    moved.has_ir = 1;
    moved.ir = binary(ctx, IR_OP_ADD, cast(ctx, subscript, pb_ir_i64(), span), pb_i64_const(shift), span);
    *v = moved;
  }
  return comp_status_ok(status);
}

// Branches to `outside` unless lower <= i < end. Every array keeps
// 0 <= LBOUND <= end, so one unsigned compare does: i - LBOUND against
// end - LBOUND. The test names `outside` first, so the element's own path
// is the one the code falls through on.
comp_status test_subscript(comp_status* status, pb_lower_ctx* ctx, const ir_value& i, const dimension_bounds& b,
                           ir_basic_block* outside, text_span span) {
  ir_type u64t = unsigned_i64();
  ir_value place = i, limit{};
  bool lower_zero = b.lower.kind == IR_VALUE_CONST_INT && ir_value_const_int(&b.lower) == 0;
  if (!lower_zero) ir_builder_emit_binary(&place, &ctx->builder, IR_OP_SUB, &u64t, &i, &b.lower, &span);
  if (b.lower.kind == IR_VALUE_CONST_INT && b.end.kind == IR_VALUE_CONST_INT)
    ir_value_make_const_int(&limit, &u64t, ir_value_const_int(&b.end) - ir_value_const_int(&b.lower));
  else if (lower_zero)
    limit = as_unsigned(ctx, b.end, span);
  else
    ir_builder_emit_binary(&limit, &ctx->builder, IR_OP_SUB, &u64t, &b.end, &b.lower, &span);
  ir_value fails{};
  ir_builder_emit_cmp(&fails, &ctx->builder, IR_OP_CMP_GE, &place, &limit, &span);
  ir_basic_block* in_bounds = pb_new_block(ctx, "pb_subscript_in");
  if (!in_bounds) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC array blocks");
  KX_TRY(ir_builder_emit_cond_branch(status, &ctx->builder, &fails, outside, in_bounds, &span));
  ir_builder_set_block(&ctx->builder, in_bounds);
  return comp_status_ok(status);
}

}  // namespace

namespace {

// The part of an access every way shares once its place in the data is
// known: the element's address on the way in, and the way out, which raises
// the error (and releases `dropped_text`, and empties the stand-in cell).
comp_status finish_access(comp_status* status, pb_lower_ctx* ctx, const pb_var* var, const ir_value& data,
                          const ir_value& position, text_span span, bool with_cell, pb_array_access* out,
                          const ir_value* dropped_text) {
  ir_type ptr = pb_ir_ptr();
  ir_value offset = binary(ctx, IR_OP_MUL, position, pb_i64_const(8), span);
  ir_builder_emit_gep(&out->address, &ctx->builder, &data, &offset, &ptr, &span);
  out->position = position;
  // Outside: the error goes to the armed handler; without one the access
  // is skipped (or reaches the routine's own stand-in cell).
  ir_basic_block* inside = ctx->builder.block;
  ir_builder_set_block(&ctx->builder, out->outside);
  // The text is freed first: a handler the error reaches never comes back.
  if (dropped_text) call(ctx, "bestof_str_free", pb_ir_void(), {*dropped_text}, span);
  call(ctx, "bestof_throw", pb_ir_void(), {pb_i64_const(PB_ERROR_SUBSCRIPT_OUT_OF_RANGE)}, span);
  if (with_cell) {
    out->cell = entry_cell(ctx, span);
    reset_cell(ctx, var, out->cell, span);
  }
  KX_TRY(ir_builder_emit_branch(status, &ctx->builder, out->join, &span));
  ir_builder_set_block(&ctx->builder, inside);
  return comp_status_ok(status);
}

// The bounds of dimension `d` of a fixed array as its DIM wrote them.
std::string declared_bounds(const pb_var* var, u32 d) {
  const bool one = pb_array_rank(var) == 1;
  const i64 shift = one ? var->subscript_shift : var->dims[d].shift;
  const i64 lower = (one ? var->lower_bound : var->dims[d].lower) - shift;
  const i64 upper = (one ? static_cast<i64>(var->element_count) : var->dims[d].extent) - 1 - shift;
  return std::to_string(lower) + " TO " + std::to_string(upper);
}

// A constant subscript outside a fixed array's bounds: the access raises
// error 9 when it runs; the compile says so at its line, naming the array
// and its bounds. `index` holds the subscripts as the array keeps them
// (moved by the shift of a negative lower bound).
comp_status warn_outside_bounds(comp_status* status, pb_lower_ctx* ctx, const pb_var* var,
                                const pb_subscripts* index, text_span span) {
  std::string subscripts, bounds;
  for (u32 d = 0; d < index->count; ++d) {
    const i64 shift = pb_array_rank(var) == 1 ? var->subscript_shift : var->dims[d].shift;
    subscripts += (d ? ", " : "") + std::to_string(index->values[d].int_value - shift);
    bounds += (d ? ", " : "") + declared_bounds(var, d);
  }
  return pb_warn_named(status, ctx->fe, span,
                       "subscript (" + subscripts + ") is outside the array's bounds (" + bounds +
                           "): error 9 is raised when it runs",
                       var->name);
}

bool make_access_blocks(pb_lower_ctx* ctx, pb_array_access* out) {
  out->outside = pb_new_block(ctx, "pb_subscript_out");
  out->join = pb_new_block(ctx, "pb_subscript_join");
  return out->outside && out->join;
}

}  // namespace

comp_status pb_array_access_begin(comp_status* status, pb_lower_ctx* ctx, pb_var* var, const pb_subscripts* index,
                                  text_span span, bool with_cell, pb_array_access* out, const ir_value* dropped_text) {
  *out = pb_array_access{};
  u32 rank = pb_array_rank(var);
  if (index->count != rank)
    return pb_report_named(status, ctx, span, rank == 1 ? "array has one dimension" : "wrong number of array subscripts",
                           var->name);
  pb_subscripts moved{};
  bool shifted = false;
  KX_TRY(shift_subscripts(status, ctx, var, index, span, &moved, &shifted));
  if (shifted) index = &moved;
  ir_value subscripts[PB_ARRAY_MAX_DIMENSIONS];
  bool constant = true;
  for (u32 d = 0; d < rank; ++d) {
    const pb_value* v = &index->values[d];
    KX_TRY(pb_value_require_int_ir(status, ctx, v, span, &subscripts[d]));
    subscripts[d] = cast(ctx, subscripts[d], pb_ir_i64(), span);
    KX_TRY(pb_release_used_text(status, ctx, v, &v->ir, span));  // a VARIANT made for the subscript
    constant = constant && v->kind == PB_VALUE_INT && v->is_int_const;
  }
  ir_type ptr = pb_ir_ptr();
  if (!var->is_dynamic_array && constant) {
    // Constant subscripts of a fixed array inside its bounds reach their
    // element directly. One outside them raises error 9 when it runs, as
    // any subscript does: it takes the checked way, with a warning here.
    u64 linear = 0;
    bool inside = true;
    for (u32 d = 0; d < rank && inside; ++d) {
      i64 n = index->values[d].int_value;
      i64 lower = rank == 1 ? var->lower_bound : var->dims[d].lower;
      i64 end = rank == 1 ? static_cast<i64>(var->element_count) : var->dims[d].extent;
      inside = n >= lower && n >= 0 && n < end;
      linear = linear * static_cast<u64>(end) + static_cast<u64>(n);
    }
    if (!inside) KX_TRY(warn_outside_bounds(status, ctx, var, index, span));
    if (inside) {
      out->position = pb_i64_const(static_cast<i64>(linear));
      ir_value offset = pb_i64_const(static_cast<i64>(linear * 8));
      ir_builder_emit_gep(&out->address, &ctx->builder, &var->storage, &offset, &ptr, &span);
      return comp_status_ok(status);
    }
  }
  pb_array_bounds bounds{};
  if (!pb_array_bounds_of(ctx, var, span, &bounds)) return pb_report(status, ctx, span, "array has no storage");
  if (!make_access_blocks(ctx, out)) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC array blocks");
  // The position counts the dimensions' spans, the last subscript moving
  // fastest; it is computed before the tests, so it stands wherever the
  // access is used (an element lent to a call is stored back there).
  ir_value linear = subscripts[0];
  for (u32 d = 1; d < rank; ++d)
    linear = binary(ctx, IR_OP_ADD, binary(ctx, IR_OP_MUL, linear, pb_i64_const(var->dims[d].extent), span),
                    subscripts[d], span);
  for (u32 d = 0; d < rank; ++d)
    KX_TRY(test_subscript(status, ctx, subscripts[d], bounds_of_dimension(var, bounds, d), out->outside, span));
  // A large array of several dimensions lives on the heap: a block the heap
  // could not give holds no element.
  if (rank > 1 && var->is_dynamic_array)
    KX_TRY(test_subscript(status, ctx, linear, {pb_i64_const(0), bounds.count}, out->outside, span));
  return finish_access(status, ctx, var, bounds.data, linear, span, with_cell, out, dropped_text);
}

comp_status pb_array_access_at(comp_status* status, pb_lower_ctx* ctx, pb_var* var, const ir_value& position,
                               text_span span, pb_array_access* out, const ir_value* dropped_text) {
  *out = pb_array_access{};
  pb_array_bounds bounds{};
  if (!pb_array_bounds_of(ctx, var, span, &bounds)) return pb_report(status, ctx, span, "array has no storage");
  if (!make_access_blocks(ctx, out)) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC array blocks");
  // The bounds as they are now: one dimension from LBOUND, several as one
  // run of positions from 0.
  dimension_bounds now = pb_array_rank(var) == 1 ? dimension_bounds{bounds.lower, bounds.count}
                                                 : dimension_bounds{pb_i64_const(0), bounds.count};
  KX_TRY(test_subscript(status, ctx, position, now, out->outside, span));
  return finish_access(status, ctx, var, bounds.data, position, span, false, out, dropped_text);
}

comp_status pb_array_access_end(comp_status* status, pb_lower_ctx* ctx, const pb_array_access* access,
                                const ir_value* fallback, text_span span, ir_value* merged) {
  if (!access->join) {
    if (merged) *merged = access->address;
    return comp_status_ok(status);
  }
  ir_basic_block* from = ctx->builder.block;
  KX_TRY(ir_builder_emit_branch(status, &ctx->builder, access->join, &span));
  ir_builder_set_block(&ctx->builder, access->join);
  if (!merged || !fallback) return comp_status_ok(status);
  ir_type ptr = pb_ir_ptr();
  ir_builder_emit_phi(merged, &ctx->builder, &ptr, &span);
  KX_TRY(ir_builder_phi_add_incoming(status, &ctx->builder, merged, &access->address, from));
  return ir_builder_phi_add_incoming(status, &ctx->builder, merged, fallback, access->outside);
}

comp_status pb_array_read(comp_status* status, pb_lower_ctx* ctx, pb_var* var, const pb_subscripts* index,
                          text_span span, pb_value* out) {
  pb_array_access access{};
  ir_value address{};
  KX_TRY(pb_array_access_begin(status, ctx, var, index, span, true, &access, nullptr));
  // A STRING * n element that holds no text yet gets its n blanks.
  if (var->type.element) pb_fix_text_at(ctx, access.address, *var->type.element, span);
  KX_TRY(pb_array_access_end(status, ctx, &access, &access.cell, span, &address));
  pb_type_kind kind = pb_array_element_kind(var);
  pb_value v{};
  v.has_ir = 1;
  if (pb_type_kind_is_float(kind)) {
    v.kind = PB_VALUE_FLOAT;
    v.is_single = kind == PB_TYPE_SINGLE;
    v.ir = pb_load_slot(ctx, address, kind, span);
  } else if (pb_type_kind_is_text(kind) || kind == PB_TYPE_VARIANT) {
    // The element keeps its text: the value is borrowed.
    v.kind = PB_VALUE_STRING;
    v.is_variant = kind == PB_TYPE_VARIANT;
    pb_value_take_text_kind(&v, kind);
    v.ir = pb_load(ctx, address, pb_ir_ptr(), span);
  } else if (kind == PB_TYPE_CUR) {
    v = pb_cur_value(ctx, pb_load(ctx, address, pb_ir_i64(), span), span);
  } else {
    // A BYTE, WORD or DWORD element holds its value modulo its width, as a
    // variable of its kind does, whatever wrote its cell.
    v.kind = PB_VALUE_INT;
    v.ir = pb_emit_wrap_to_kind(ctx, kind, pb_load(ctx, address, pb_ir_i64(), span), span);
  }
  v.address = address;
  v.address_kind = kind == PB_TYPE_INVALID ? PB_TYPE_QUAD : kind;
  v.address_length = var->type.element ? var->type.element->fixed_length : 0;
  v.read_from = var;
  v.from_element = 1;
  v.element_position = access.position;
  *out = v;
  return comp_status_ok(status);
}

namespace {

// Stores a value into the element that `locate` reaches (it opens the
// checked access, given the text to release when the store is skipped),
// by the element kind's rules.
template <typename Locate>
comp_status write_element(comp_status* status, pb_lower_ctx* ctx, pb_var* var, const pb_value* value,
                          text_span span, Locate locate) {
  pb_type_kind kind = pb_array_element_kind(var);
  ir_value stored{};
  pb_array_access access{};
  if (kind == PB_TYPE_VARIANT) {
    KX_TRY(locate(&access, nullptr));
    KX_TRY(pb_store_variant_at_address(status, ctx, &access.address, value, &span));
    return pb_array_access_end(status, ctx, &access, nullptr, span, nullptr);
  }
  // The value is converted before the element's address is computed, so a
  // conversion error leaves nothing half done.
  if (pb_type_kind_is_text(kind)) {
    if (value->kind != PB_VALUE_STRING || value->is_variant) {
      if (!value->is_variant)
        return pb_report_named(status, ctx, span, "cannot assign non-string to STRING array element", var->name);
      ir_value text{};
      KX_TRY(pb_value_require_ptr_ir(status, ctx, value, span, &text));
      stored = call(ctx, "bestof_strdup", pb_ir_ptr(), {text}, span);
      KX_TRY(pb_release_used_text(status, ctx, value, &text, span));
    } else {
      KX_TRY(pb_value_require_ptr_ir(status, ctx, value, span, &stored));
      // The element owns its text: a borrowed one is copied.
      if (!value->owned) stored = call(ctx, "bestof_strdup", pb_ir_ptr(), {stored}, span);
    }
  } else {
    // A text is no number: the element would keep only whether it is empty.
    if ((value->kind == PB_VALUE_STRING || value->kind == PB_VALUE_WSTRING) && !value->is_variant)
      return pb_report_named(status, ctx, span, "cannot assign a string to a numeric array element", var->name);
    if (pb_type_kind_is_float(kind)) {
      KX_TRY(pb_value_require_float_ir(status, ctx, value, span, &stored));
      stored = pb_slot_value(ctx, kind, stored, span);
    } else {
      KX_TRY(pb_value_for_int_place(status, ctx, value, kind, span, &stored));
    }
    KX_TRY(pb_release_used_text(status, ctx, value, &value->ir, span));  // a VARIANT made for the store
  }
  // A store outside the array stores nothing; the text made for it is
  // released.
  KX_TRY(locate(&access, pb_type_kind_is_text(kind) ? &stored : nullptr));
  if (!pb_type_kind_is_text(kind)) {
    KX_TRY(ir_builder_emit_store(status, &ctx->builder, &access.address, &stored, &span));
    return pb_array_access_end(status, ctx, &access, nullptr, span, nullptr);
  }
  // Stored as into a variable of the element's type: a STRING * n element
  // copies n characters into its buffer.
  pb_store_owned_text_at(ctx, access.address, var->type.element ? *var->type.element : pb_type_string(), stored, span);
  return pb_array_access_end(status, ctx, &access, nullptr, span, nullptr);
}

}  // namespace

comp_status pb_array_write(comp_status* status, pb_lower_ctx* ctx, pb_var* var, const pb_subscripts* index,
                           const pb_value* value, text_span span) {
  return write_element(status, ctx, var, value, span, [&](pb_array_access* access, const ir_value* dropped) {
    return pb_array_access_begin(status, ctx, var, index, span, false, access, dropped);
  });
}

comp_status pb_array_store_back(comp_status* status, pb_lower_ctx* ctx, pb_var* var, const ir_value& position,
                                const pb_value* value, text_span span) {
  return write_element(status, ctx, var, value, span, [&](pb_array_access* access, const ir_value* dropped) {
    return pb_array_access_at(status, ctx, var, position, span, access, dropped);
  });
}

void pb_array_set_initial_lower(pb_lower_ctx* ctx, pb_var* var, i64 lower, text_span span) {
  var->lower_bound = lower;
  if (!var->is_dynamic_array || !has_lower_cell(var)) return;
  ir_basic_block* saved = ctx->builder.block;
  if (ctx->entry_block) ir_builder_set_block(&ctx->builder, ctx->entry_block);
  // A block the heap could not give leaves no elements, and LBOUND stays
  // within the count.
  ir_value count = pb_load(ctx, var->array_count, pb_ir_i64(), span);
  ir_value value = lower == 0 ? pb_i64_const(0)
                              : binary(ctx, IR_OP_MUL, pb_i64_const(lower),
                                       compare01(ctx, IR_OP_CMP_NE, count, pb_i64_const(0), span), span);
  pb_emit_store(ctx, var->array_lower, value, span);
  ir_builder_set_block(&ctx->builder, saved);
}

comp_status pb_array_when_resizable(comp_status* status, pb_lower_ctx* ctx, pb_var* var, text_span span,
                                    const std::function<comp_status()>& resize,
                                    const std::function<comp_status()>& fixed) {
  KX_TRY(pb_ensure_open_block(status, ctx));
  if (var->array_fixed.id == 0) return resize();
  ir_value flag = pb_load(ctx, var->array_fixed, pb_ir_i64(), span), zero = pb_i64_const(0), is_fixed{};
  ir_builder_emit_cmp(&is_fixed, &ctx->builder, IR_OP_CMP_NE, &flag, &zero, &span);
  return pb_emit_either(status, ctx, is_fixed, span, fixed, resize);
}

comp_status pb_array_refuse_new_bounds(comp_status* status, pb_lower_ctx* ctx, text_span span) {
  call(ctx, "bestof_throw", pb_ir_void(), {pb_i64_const(PB_ERROR_FIXED_BOUNDS)}, span);
  return comp_status_ok(status);
}

namespace {

comp_status allocate_elements(comp_status* status, pb_lower_ctx* ctx, pb_var* var, const redim_blocks& blocks,
                              const ir_value& count, const ir_value& within, const ir_value& lower_value,
                              u8 preserve, text_span span);

// REDIM of a dynamic array, where it stands.
comp_status dimension_dynamic(comp_status* status, pb_lower_ctx* ctx, pb_var* var, string_view bounds, u8 preserve,
                              text_span span) {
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
  if (lower.kind == PB_VALUE_INT && lower.is_int_const && lower.int_value < 0)
    return pb_report(status, ctx, span, "negative array lower bounds are not supported");

  // count = upper + 1, 0 when negative. More than PB_ARRAY_MAX_ELEMENTS
  // (8 TiB of cells) is never asked of the heap: such a request fails at
  // once, and 8 x count cannot wrap.
  ir_value n{}, within{};
  const i64 limit = PB_ARRAY_MAX_ELEMENTS;
  ir_value u = cast(ctx, upper_ir, pb_ir_i64(), span);
  if (upper.kind == PB_VALUE_INT && upper.is_int_const) {
    n = pb_i64_const(upper.int_value < 0 ? 0 : upper.int_value < limit ? upper.int_value + 1 : 0);
    within = pb_i64_const(upper.int_value < limit ? 1 : 0);
  } else {
    within = compare01(ctx, IR_OP_CMP_LT, u, pb_i64_const(limit), span);
    n = binary(ctx, IR_OP_ADD, u, pb_i64_const(1), span);
    n = binary(ctx, IR_OP_MUL, n, compare01(ctx, IR_OP_CMP_GT, n, pb_i64_const(0), span), span);
  }
  ir_value count = binary(ctx, IR_OP_MUL, n, within, span);
  // LBOUND is 0 without "lo TO"; a lower bound below 0 or above the count
  // (lo > hi + 1) raises error 9 and leaves the array as it was, so every
  // array keeps 0 <= LBOUND <= count, which the subscript check relies on.
  ir_value lower_value = lower_text.length > 0 ? cast(ctx, lower_ir, pb_ir_i64(), span) : pb_i64_const(0);
  redim_blocks blocks{};
  if (!make_redim_blocks(ctx, &blocks)) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC array blocks");
  if (lower_text.length > 0) {
    ir_basic_block* sized = pb_new_block(ctx, "pb_redim_sized");
    ir_basic_block* reversed = pb_new_block(ctx, "pb_redim_reversed");
    if (!sized || !reversed) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC array blocks");
    // 0 <= lower <= upper + 1, tested as lower - 1 <= upper so that an upper
    // bound at the top of the range does not wrap (such an array is too
    // large: error 7 below, not 9).
    ir_value below_zero = compare01(ctx, IR_OP_CMP_LT, lower_value, pb_i64_const(0), span);
    ir_value above_upper =
        compare01(ctx, IR_OP_CMP_GT, binary(ctx, IR_OP_SUB, lower_value, pb_i64_const(1), span), u, span);
    ir_value fits{};
    ir_value wrong = binary(ctx, IR_OP_OR, below_zero, above_upper, span), zero = pb_i64_const(0);
    ir_builder_emit_cmp(&fits, &ctx->builder, IR_OP_CMP_EQ, &wrong, &zero, &span);
    KX_TRY(ir_builder_emit_cond_branch(status, &ctx->builder, &fits, sized, reversed, &span));
    ir_builder_set_block(&ctx->builder, reversed);
    call(ctx, "bestof_throw", pb_ir_void(), {pb_i64_const(PB_ERROR_SUBSCRIPT_OUT_OF_RANGE)}, span);
    KX_TRY(ir_builder_emit_branch(status, &ctx->builder, blocks.join, &span));
    ir_builder_set_block(&ctx->builder, sized);
  }
  return allocate_elements(status, ctx, var, blocks, count, within, lower_value, preserve, span);
}

// The new block of `count` elements (`within`: 1 when the count is one the
// heap is asked for, else 0: error 7), its lower bound `lower`; the old
// elements kept with `preserve`, else released.
comp_status allocate_elements(comp_status* status, pb_lower_ctx* ctx, pb_var* var, const redim_blocks& blocks,
                              const ir_value& count, const ir_value& within, const ir_value& lower_value,
                              u8 preserve, text_span span) {
  ir_value bytes = binary(ctx, IR_OP_MUL, count, pb_i64_const(8), span);
  ir_type ptr = pb_ir_ptr();
  ir_value old = pb_load(ctx, var->array_data, ptr, span);
  ir_value old_count = pb_load(ctx, var->array_count, pb_ir_i64(), span);
  ir_basic_block* allocate = pb_new_block(ctx, "pb_redim_allocate");
  if (!allocate) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC array blocks");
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
    if (!grow || !fresh || !grow_failed) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC array blocks");
    ir_value has_block = compare01(ctx, IR_OP_CMP_NE, cast(ctx, old, pb_ir_i64(), span), pb_i64_const(0), span);
    KX_TRY(branch_on(status, ctx, has_block, grow, fresh, span));
    ir_builder_set_block(&ctx->builder, grow);
    // Texts of the elements a shrinking block drops are freed first.
    free_texts(ctx, var, old, count, old_count, span);
    ir_value grown = call(ctx, "bestof_reallocate", ptr, {old, bytes}, span);
    ir_basic_block* grow_made = pb_new_block(ctx, "pb_redim_grow_made");
    if (!grow_made) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC array blocks");
    KX_TRY(branch_on_block(status, ctx, grown, grow_made, grow_failed, span));
    ir_builder_set_block(&ctx->builder, grow_made);
    KX_TRY(store_and_branch(status, ctx, var->array_data, grown, blocks.made, span));
    // A failed resize keeps the old block; a shrinking one no longer counts
    // the elements whose texts were freed.
    ir_builder_set_block(&ctx->builder, grow_failed);
    ir_value shrinking = compare01(ctx, IR_OP_CMP_LT, count, old_count, span);
    ir_value kept_count = binary(ctx, IR_OP_ADD, old_count,
                                 binary(ctx, IR_OP_MUL, binary(ctx, IR_OP_SUB, count, old_count, span), shrinking, span), span);
    if (has_lower_cell(var)) {
      // The shrunk count takes the new lower bound with it.
      ir_value old_lower = pb_load(ctx, var->array_lower, pb_ir_i64(), span);
      ir_value kept_lower =
          binary(ctx, IR_OP_ADD, old_lower,
                 binary(ctx, IR_OP_MUL, binary(ctx, IR_OP_SUB, lower_value, old_lower, span), shrinking, span), span);
      KX_TRY(ir_builder_emit_store(status, &ctx->builder, &var->array_lower, &kept_lower, &span));
    }
    KX_TRY(store_and_branch(status, ctx, var->array_count, kept_count, blocks.failed, span));
    ir_builder_set_block(&ctx->builder, fresh);
    ir_value made_block = call(ctx, "bestof_heapalloc", ptr, {bytes}, span);
    ir_basic_block* fresh_made = pb_new_block(ctx, "pb_redim_new_made");
    if (!fresh_made) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC array blocks");
    KX_TRY(branch_on_block(status, ctx, made_block, fresh_made, blocks.failed, span));
    ir_builder_set_block(&ctx->builder, fresh_made);
    KX_TRY(store_and_branch(status, ctx, var->array_data, made_block, blocks.made, span));
    ir_builder_set_block(&ctx->builder, blocks.made);
  } else {
    // The new block is made before the old one is released.
    block = call(ctx, "bestof_heapalloc", ptr, {bytes}, span);
    KX_TRY(branch_on_block(status, ctx, block, blocks.made, blocks.failed, span));
    ir_builder_set_block(&ctx->builder, blocks.made);
    if (variant) {
      call(ctx, "bestof_variant_array_free", pb_ir_void(), {old, old_count}, span);
    } else {
      KX_TRY(pb_emit_when_not_null(status, ctx, old, span, [&] {
        free_block(ctx, var, old, old_count, span);
        return comp_status_ok(status);
      }));
    }
  }
  return finish_redim(status, ctx, var, blocks, preserve && !variant ? nullptr : &block, count, lower_value, span);
}

}  // namespace

comp_status pb_array_dimension(comp_status* status, pb_lower_ctx* ctx, pb_var* var, string_view bounds, u8 preserve,
                               text_span span) {
  if (pb_array_rank(var) > 1)
    return pb_report_named(status, ctx, span, "an array of several dimensions keeps its constant bounds: REDIM takes "
                           "arrays of one dimension", var->name);
  if (var->subscript_shift != 0)
    return pb_report_named(status, ctx, span, "an array with a lower bound below 0 keeps its constant bounds", var->name);
  // "DIM a(5) AS LONG" fixes the bounds; "DIM a() AS LONG" makes the array
  // that REDIM gives its bounds.
  if (!var->is_dynamic_array) {
    const pb_type element = var->type.element ? *var->type.element : pb_type_int();
    std::string type = pb_type_kind_word(element.kind == PB_TYPE_INVALID ? PB_TYPE_QUAD : element.kind);
    if (element.kind == PB_TYPE_UDT) type = std::string(element.name.data, element.name.length);
    if (element.fixed_length > 0) type += " * " + std::to_string(element.fixed_length);
    std::string message = "an array declared with constant bounds keeps them: declare it DIM " +
                          std::string(var->name.data, var->name.length) + "() AS " + type + " to REDIM it";
    return pb_report_named(status, ctx, span, message, var->name);
  }
  if (pb_find_char_top(bounds, ',') != PB_NPOS)
    return pb_report(status, ctx, span, "an array of several dimensions needs constant bounds");
  return pb_array_when_resizable(
      status, ctx, var, span, [&] { return dimension_dynamic(status, ctx, var, bounds, preserve, span); },
      [&] { return pb_array_refuse_new_bounds(status, ctx, span); });
}

comp_status pb_array_dimension_shaped(comp_status* status, pb_lower_ctx* ctx, pb_var* var, text_span span) {
  u64 count = 1;
  for (u32 d = 0; d < var->rank; ++d) count *= static_cast<u64>(var->dims[d].extent);  // bounded by its DIM's reader
  KX_TRY(pb_ensure_open_block(status, ctx));
  redim_blocks blocks{};
  if (!make_redim_blocks(ctx, &blocks)) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC array blocks");
  return allocate_elements(status, ctx, var, blocks, pb_i64_const(static_cast<i64>(count)), pb_i64_const(1),
                           pb_i64_const(var->dims[0].lower), 0, span);
}

comp_status pb_array_reset(comp_status* status, pb_lower_ctx* ctx, pb_var* var, text_span span) {
  KX_TRY(pb_ensure_open_block(status, ctx));
  pb_array_bounds bounds{};
  if (!pb_array_bounds_of(ctx, var, span, &bounds)) return pb_report(status, ctx, span, "array has no storage");
  pb_type_kind kind = pb_array_element_kind(var);
  if (var->type.element && pb_is_fixed_text(*var->type.element)) {
    // Each element keeps its one buffer, blanked.
    const pb_type& element = *var->type.element;
    call(ctx, "bestof_str_fixed_blank_all", pb_ir_void(),
         {bounds.data, bounds.count, pb_i64_const(element.fixed_length),
          pb_i64_const(element.kind == PB_TYPE_WSTRING ? 1 : 0)},
         span);
  } else if (pb_type_kind_is_text(kind)) {
    call(ctx, "bestof_str_array_free", pb_ir_void(), {bounds.data, pb_i64_const(0), bounds.count}, span);
  } else if (kind == PB_TYPE_VARIANT) {
    call(ctx, "bestof_variant_array_clear", pb_ir_void(), {bounds.data, bounds.count}, span);
  } else {
    ir_value bytes = binary(ctx, IR_OP_MUL, bounds.count, pb_i64_const(8), span);
    call(ctx, "memset", pb_ir_ptr(), {bounds.data, pb_i64_const(0), bytes}, span);
  }
  for (u64 i = 0; i < var->array_cells.count; ++i) vector_get<pb_const_cell>(&var->array_cells, i)->known = 0;
  return comp_status_ok(status);
}

comp_status pb_array_erase(comp_status* status, pb_lower_ctx* ctx, pb_var* var, text_span span) {
  if (!var->is_dynamic_array) return comp_status_ok(status);
  return pb_array_when_resizable(
      status, ctx, var, span, [&] { return pb_array_free_elements(status, ctx, var, span); },
      [&] { return pb_array_reset(status, ctx, var, span); });
}

comp_status pb_array_free_elements(comp_status* status, pb_lower_ctx* ctx, pb_var* var, text_span span) {
  KX_TRY(pb_ensure_open_block(status, ctx));
  ir_value data = pb_load(ctx, var->array_data, pb_ir_ptr(), span);
  if (pb_array_element_kind(var) == PB_TYPE_VARIANT) {
    ir_value count = pb_load(ctx, var->array_count, pb_ir_i64(), span);
    call(ctx, "bestof_variant_array_free", pb_ir_void(), {data, count}, span);
  } else {
    ir_value count = pb_load(ctx, var->array_count, pb_ir_i64(), span);
    KX_TRY(pb_emit_when_not_null(status, ctx, data, span, [&] {
      free_block(ctx, var, data, count, span);
      return comp_status_ok(status);
    }));
  }
  return store_empty(status, ctx, var, span);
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
  KX_TRY(pb_emit_when_not_null(status, ctx, data, span, [&] {
    free_block(ctx, copy, data, count, span);
    return comp_status_ok(status);
  }));
  return store_empty(status, ctx, copy, span);
}

}  // namespace korvex
