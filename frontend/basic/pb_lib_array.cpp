// The ARRAY statements: SORT, SCAN, INSERT, DELETE, ASSIGN / COPY, REVERSE,
// SHIFT, SWAP and UNIQUE. Each finds the array variable (fixed or dynamic),
// takes its data pointer and element count, evaluates its operands and
// emits one run-time call; INSERT, DELETE and UNIQUE store the element
// count the routine returns into a dynamic array's count slot, SCAN its
// result into a variable.
//
// Elements are 8 bytes: integers, CUR amounts (the amount times 10000),
// doubles, a SINGLE's float in the first 4 bytes, string pointers or
// VARIANT handles. The routines see a run of elements and count positions
// from 0 there, so every subscript operand has the run's first subscript
// taken off, and SCAN's position gets it added back; string arrays have
// routines of their own, which copy and free the texts, floating arrays
// compare and scan by value (a SINGLE array's routines read its elements'
// floats), and CUR amounts as the integers that hold them, which order and
// compare as the amounts do. A VARIANT array's elements are only moved
// (REVERSE, SWAP): no routine compares, copies or frees what a handle
// holds.
//
// The run is read in one place for every member (open_range): from the
// start subscript written in the array's parentheses, `a(i)`, or LBOUND,
// for the FOR count written after them, `a(i) FOR n`, or to UBOUND. A run
// that leaves the array raises error 9 and the statement does nothing.
//
// A form that does not fit (no parentheses, no such array, an operand
// missing, a start subscript or FOR count the member does not take) is
// refused at its line, naming the statement's form and the array.
#include <string>

#include "frontend/basic/pb_lib.h"
#include "frontend/basic/pb_lib_internal.h"
#include "frontend/basic/pb_lower.h"

namespace korvex {

namespace {

enum element_form { ELEMENT_NONE, ELEMENT_INT, ELEMENT_CUR, ELEMENT_FLOAT, ELEMENT_STRING, ELEMENT_VARIANT };

// The array operand at the start of the operand text:
// "name(first) FOR count", the start subscript and the FOR count optional.
struct array_operand {
  pb_var* var;
  string_view inside;  // trimmed text between the parentheses: the start subscript
  bool has_for;        // FOR follows the parentheses
  string_view count;   // trimmed text after FOR, up to the next comma
  string_view tail;    // trimmed text after the parentheses and the FOR count
  bool closed;         // a closing parenthesis was found
};

bool is_array(const pb_var* var) { return var && var->type.kind == PB_TYPE_ARRAY && var->has_storage; }

// The kind the elements are read and written in (untyped elements are
// integers, as element reads take them; a WSTRING's text is held as a
// STRING's is).
element_form form_of(const pb_var* var) {
  pb_type_kind kind = pb_array_element_kind(var);
  if (kind == PB_TYPE_INVALID || pb_type_kind_is_integer(kind) || kind == PB_TYPE_POINTER) return ELEMENT_INT;
  if (kind == PB_TYPE_CUR) return ELEMENT_CUR;
  if (pb_type_kind_is_float(kind)) return ELEMENT_FLOAT;
  if (pb_type_kind_is_text(kind)) return ELEMENT_STRING;
  if (kind == PB_TYPE_VARIANT) return ELEMENT_VARIANT;
  return ELEMENT_NONE;
}

bool find_array(pb_lower_ctx* ctx, string_view text, array_operand* out) {
  *out = array_operand{};
  u64 open = pb_find_char_top(text, '(');
  if (open == PB_NPOS) return false;
  string_view name = pb_trim(string_view{text.data, open});
  out->var = pb_find_var(ctx, name);
  if (!is_array(out->var)) return false;
  u64 close = pb_find_closing_paren(text, open);
  if (close != PB_NPOS) {
    out->closed = true;
    out->inside = pb_trim(string_view{text.data + open + 1, close - open - 1});
    out->tail = pb_trim(pb_lib_after(text, close + 1));
  }
  // "FOR count" runs to the comma before the next operand, which the tail
  // keeps.
  if (out->closed && pb_starts_with_keyword(out->tail, "FOR")) {
    string_view rest = pb_after_keyword(out->tail, "FOR");
    u64 comma = pb_find_char_top(rest, ',');
    out->has_for = true;
    out->count = pb_trim(pb_lib_slice(rest, 0, comma));
    out->tail = comma == PB_NPOS ? string_view{} : pb_lib_after(rest, comma);
  }
  return true;
}

// The operands a member takes after its keyword, as its refusals show them,
// whether it only moves elements (so takes a VARIANT array too), and
// whether it takes a start subscript and a FOR count.
struct array_form {
  const char* keyword;
  const char* form;
  bool moves_only;
  bool takes_first;
  bool takes_count;
};
constexpr array_form kSortForm{"ARRAY SORT", "a([first]) [FOR count] [, ASCEND | DESCEND]", false, true, true};
constexpr array_form kScanForm{"ARRAY SCAN", "a([first]) [FOR count], value, variable", false, true, true};
constexpr array_form kInsertForm{"ARRAY INSERT", "a(i) [FOR count], value or a() i, value", false, true, true};
constexpr array_form kDeleteForm{"ARRAY DELETE", "a(i) [FOR count] or a() i", false, true, true};
constexpr array_form kShiftForm{"ARRAY SHIFT", "a([first]) [FOR count], places, fill", false, true, true};
constexpr array_form kSwapForm{"ARRAY SWAP", "a(), i, j", true, false, false};
constexpr array_form kReverseForm{"ARRAY REVERSE", "a([first]) [FOR count]", true, true, true};
// A dynamic array loses the places UNIQUE empties at its end, which a run
// short of UBOUND does not have: UNIQUE takes no FOR count.
constexpr array_form kUniqueForm{"ARRAY UNIQUE", "a([first])", false, true, false};
constexpr array_form kAssignForm{"ARRAY ASSIGN", "a([first]) [FOR count], b([first]) [FOR count]", false, true, true};
constexpr array_form kCopyForm{"ARRAY COPY", "a([first]) [FOR count], b([first]) [FOR count]", false, true, true};

// "ARRAY SHIFT requires a([first]) [FOR count], places, fill 'a'": operands
// short of the form.
comp_status refuse_form(comp_status* status, pb_lower_ctx* ctx, const array_form& member, string_view name,
                        const text_span* span) {
  return pb_report_named(status, ctx, *span, std::string(member.keyword) + " requires " + member.form, name);
}

// Text after a member's whole form ("ARRAY REVERSE a() junk"): written at
// the statement's end and not begun by a comma, it is what the statement
// left, refused by the check of the statement's end; any other text is a
// form that does not fit.
comp_status refuse_after_form(comp_status* status, pb_lower_ctx* ctx, const array_form& member, string_view tail,
                              string_view name, const text_span* span) {
  tail = pb_trim(tail);
  if (tail.length > 0 && tail.data[0] != ',' && pb_ends_statement(ctx, tail))
    return pb_check_statement_end(status, ctx->fe, *span, tail);
  return refuse_form(status, ctx, member, name, span);
}

// The name written before the operand's parenthesis, or before its first
// comma.
string_view written_name(string_view operand) {
  u64 open = pb_find_char_top(operand, '(');
  if (open == PB_NPOS) open = pb_find_char_top(operand, ',');
  return pb_trim(open == PB_NPOS ? operand : pb_lib_slice(operand, 0, open));
}

// "ARRAY SWAP requires an array: a(), i, j 'n'": the operand names no array.
comp_status refuse_no_array(comp_status* status, pb_lower_ctx* ctx, const array_form& member, string_view operand,
                            const text_span* span) {
  return pb_report_named(status, ctx, *span, std::string(member.keyword) + " requires an array: " + member.form,
                         written_name(operand));
}

// "ARRAY SCAN of a VARIANT array is not supported 'v'": a member that reads,
// stores or drops elements, of an array of VARIANT handles.
comp_status refuse_variant_elements(comp_status* status, pb_lower_ctx* ctx, const char* keyword, const pb_var* var,
                                   const text_span* span) {
  return pb_report_named(status, ctx, *span, std::string(keyword) + " of a VARIANT array is not supported", var->name);
}

// The array named at the start of a statement's operands, of an element
// kind the member takes; an operand that names no array (or whose
// parenthesis is not closed), and any other element kind, is reported.
bool statement_array(comp_status* status, pb_lower_ctx* ctx, const array_form& member, string_view operands,
                     const text_span* span, array_operand* out) {
  if (!find_array(ctx, operands, out) || !out->closed) {
    (void)refuse_no_array(status, ctx, member, operands, span);  // the caller reads *status
    return false;
  }
  if (pb_array_rank(out->var) > 1) {
    (void)pb_report_named(status, ctx, *span, std::string(member.keyword) + " takes arrays of one dimension",
                          out->var->name);  // the caller reads *status
    return false;
  }
  element_form form = form_of(out->var);
  if (form == ELEMENT_VARIANT && !member.moves_only) {
    (void)refuse_variant_elements(status, ctx, member.keyword, out->var, span);  // as above
    return false;
  }
  if (form != ELEMENT_NONE) return true;
  (void)pb_report_named(status, ctx, *span, std::string(member.keyword) + " takes arrays of numbers and texts",
                        out->var->name);  // as above
  return false;
}

// The array a member's statement names first, after the member's keyword.
bool keyword_array(comp_status* status, pb_lower_ctx* ctx, const array_form& member, const string_view* text,
                   const text_span* span, array_operand* out) {
  return statement_array(status, ctx, member, pb_after_keyword(*text, member.keyword), span, out);
}

// The elements a routine works on: the address of the first, their number
// and the subscript of the first; `lower` is the array's LBOUND.
struct element_span {
  ir_value data;
  ir_value count;
  ir_value first;
  ir_value lower;
};

// The whole array's elements, LBOUND to UBOUND.
element_span span_of(pb_lower_ctx* ctx, pb_var* var, const text_span* span) {
  element_span out{};
  if (!pb_array_elements_in_bounds(ctx, var, *span, &out.data, &out.count, &out.first)) {
    out.data = pb_null_ptr();
    out.count = pb_lib_i64_const(0);
    out.first = pb_lib_i64_const(0);
  }
  // An array declared from a negative lower bound keeps its elements from
  // position 0: its first subscript is that less the shift.
  if (var->subscript_shift != 0 && out.first.kind == IR_VALUE_CONST_INT) {
    out.first = pb_lib_i64_const(ir_value_const_int(&out.first) - var->subscript_shift);
  } else if (var->subscript_shift != 0) {
    ir_type i64t = pb_ir_i64();
    ir_value shift = pb_lib_i64_const(var->subscript_shift), first{};
    ir_builder_emit_binary(&first, &ctx->builder, IR_OP_SUB, &i64t, &out.first, &shift, span);
    out.first = first;
  }
  out.lower = out.first;
  return out;
}

ir_value add_or_sub(pb_lower_ctx* ctx, u32 opcode, const ir_value& value, const ir_value& first, const text_span* span) {
  if (first.kind == IR_VALUE_CONST_INT && ir_value_const_int(&first) == 0) return value;
  ir_type i64t = pb_ir_i64();
  ir_value out{};
  ir_builder_emit_binary(&out, &ctx->builder, opcode, &i64t, &value, &first, span);
  return out;
}

// The routine changed the elements: none keeps a value known while
// compiling.
void forget_elements(pb_var* var) {
  for (u64 i = 0; i < var->array_cells.count; ++i) vector_get<pb_const_cell>(&var->array_cells, i)->known = 0;
}

// A dynamic array's count slot takes the count a routine returns: the
// routine counted the elements from LBOUND on, so the count becomes
// count - (those elements) + result, which leaves an array without
// elements without them. A fixed array keeps its count.
void store_count(pb_lower_ctx* ctx, pb_var* var, const ir_value* result, const element_span& elements,
                 const text_span* span) {
  if (var->is_dynamic_array && result->id != 0) {
    ir_type i64t = pb_ir_i64();
    ir_value total{};
    ir_value before{};
    ir_value count{};
    ir_builder_emit_load(&total, &ctx->builder, &var->array_count, &i64t, span);
    ir_builder_emit_binary(&before, &ctx->builder, IR_OP_SUB, &i64t, &total, &elements.count, span);
    ir_builder_emit_binary(&count, &ctx->builder, IR_OP_ADD, &i64t, &before, result, span);
    pb_emit_store(ctx, var->array_count, count, *span);
  }
  forget_elements(var);
}

// The routine of a member for an element form: CUR amounts and VARIANT
// handles are words the integer routines move and compare.
const char* by_form(element_form form, const char* integers, const char* floats, const char* strings) {
  return form == ELEMENT_STRING ? strings : form == ELEMENT_FLOAT ? floats : integers;
}

// Whether the elements are SINGLEs, whose cells hold a 4-byte float (the
// floating routines of their own read it).
bool single_elements(const pb_var* var) { return pb_slot_ir_type(pb_array_element_kind(var)).kind == IR_TYPE_F32; }

// A subscript as a 0-based position among the elements: the value less the
// first subscript.
ir_value position_of(pb_lower_ctx* ctx, const ir_value& subscript, const element_span& elements,
                     const text_span* span) {
  return add_or_sub(ctx, IR_OP_SUB, subscript, elements.first, span);
}

// A part of the array operand the member does not take, or a FOR without
// its count: "ARRAY SWAP takes no start subscript: a(), i, j 'a'".
comp_status refuse_part(comp_status* status, pb_lower_ctx* ctx, const array_form& member, const char* what,
                        const pb_var* var, const text_span* span) {
  return pb_report_named(status, ctx, *span, std::string(member.keyword) + " " + what + ": " + member.form,
                         var->name);
}

// The start subscript and FOR count written with an array, evaluated.
struct range_operands {
  pb_value first;
  pb_value count;
  bool has_first;
  bool has_count;
};

// Evaluates the start subscript and then the FOR count of `array`; a part
// the member does not take is refused.
comp_status eval_range(comp_status* status, pb_lower_ctx* ctx, const array_form& member, const array_operand& array,
                       const text_span* span, range_operands* out) {
  *out = range_operands{};
  if (array.inside.length > 0 && !member.takes_first)
    return refuse_part(status, ctx, member, "takes no start subscript", array.var, span);
  if (array.has_for && !member.takes_count)
    return refuse_part(status, ctx, member, "takes no FOR count", array.var, span);
  if (array.has_for && array.count.length == 0)
    return refuse_part(status, ctx, member, "requires a count after FOR", array.var, span);
  if (array.inside.length > 0) {
    pb_subscripts index{};
    KX_TRY(pb_eval_subscripts(status, ctx, array.inside, *span, &index));
    if (index.count != pb_array_rank(array.var))
      return pb_report_named(status, ctx, *span, "array has one dimension", array.var->name);
    out->first = index.values[0];
    out->has_first = true;
  }
  if (array.has_for) {
    KX_TRY(pb_eval_expr(status, ctx, array.count, *span, &out->count));
    out->has_count = true;
  }
  return comp_status_ok(status);
}

// An operand of the run as an i64; a VARIANT made for it is released.
comp_status range_i64(comp_status* status, pb_lower_ctx* ctx, const pb_value* value, const text_span* span,
                      ir_value* out) {
  KX_TRY(pb_lib_to_i64(status, ctx, value, span, out));
  return pb_release_used_text(status, ctx, value, &value->ir, *span);
}

// The test that keeps a statement inside its array: `outside` raises
// error 9 and goes on at `join`, past what the statement does; both are
// null when nothing is tested. A statement that moves the elements of a
// STRING * n or WSTRING * n array works on a stand-in of their texts
// (hold_places), which close_range copies back into the elements' own
// buffers; from `kept` on the elements leave the array.
struct range_test {
  ir_basic_block* outside;
  ir_basic_block* join;
  const pb_var* held;
  ir_value places;
  ir_value stand_in;
  ir_value count;
  ir_value kept;
};

// Goes on where the builder is when 0 <= value < limit, else to `outside`:
// one compare of the two as unsigned numbers.
comp_status branch_unless_below(comp_status* status, pb_lower_ctx* ctx, const ir_value& value, const ir_value& limit,
                                ir_basic_block* outside, const text_span* span) {
  ir_type u64t{IR_TYPE_I64, 64, 0};
  ir_value place{}, bound{}, fails{};
  ir_builder_emit_cast(&place, &ctx->builder, &value, &u64t, span);
  ir_builder_emit_cast(&bound, &ctx->builder, &limit, &u64t, span);
  ir_builder_emit_cmp(&fails, &ctx->builder, IR_OP_CMP_GE, &place, &bound, span);
  ir_basic_block* inside = pb_new_block(ctx, "pb_array_run_in");
  if (!inside) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC array blocks");
  KX_TRY(ir_builder_emit_cond_branch(status, &ctx->builder, &fails, outside, inside, span));
  ir_builder_set_block(&ctx->builder, inside);
  return comp_status_ok(status);
}

// The run of elements a statement acts on, as `range` gives it: from the
// start subscript (LBOUND when none is written) on, as many as the FOR
// count (to UBOUND when none is written). A start outside LBOUND to
// UBOUND, or a count below 0 or running past UBOUND, raises error 9 and
// the statement does nothing: its code is emitted where the builder is
// left, and close_range ends it.
comp_status open_range(comp_status* status, pb_lower_ctx* ctx, pb_var* var, const range_operands& range,
                       const text_span* span, element_span* out, range_test* test) {
  *test = range_test{};
  ir_value start{}, count{};
  if (range.has_first) KX_TRY(range_i64(status, ctx, &range.first, span, &start));
  if (range.has_count) KX_TRY(range_i64(status, ctx, &range.count, span, &count));
  *out = span_of(ctx, var, span);
  if (!range.has_first && !range.has_count) return comp_status_ok(status);
  test->outside = pb_new_block(ctx, "pb_array_run_out");
  test->join = pb_new_block(ctx, "pb_array_run_join");
  if (!test->outside || !test->join) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC array blocks");
  ir_type i64t = pb_ir_i64();
  if (range.has_first) {
    ir_value position = position_of(ctx, start, *out, span);
    KX_TRY(branch_unless_below(status, ctx, position, out->count, test->outside, span));
    ir_type ptr = pb_ir_ptr();
    ir_value eight = pb_lib_i64_const(8), offset{}, data{}, left{};
    ir_builder_emit_binary(&offset, &ctx->builder, IR_OP_MUL, &i64t, &position, &eight, span);
    ir_builder_emit_gep(&data, &ctx->builder, &out->data, &offset, &ptr, span);
    ir_builder_emit_binary(&left, &ctx->builder, IR_OP_SUB, &i64t, &out->count, &position, span);
    out->data = data;
    out->count = left;
    out->first = start;
  }
  if (range.has_count) {
    // 0 <= count <= the elements from the start on.
    ir_value one = pb_lib_i64_const(1), limit{};
    ir_builder_emit_binary(&limit, &ctx->builder, IR_OP_ADD, &i64t, &out->count, &one, span);
    KX_TRY(branch_unless_below(status, ctx, count, limit, test->outside, span));
    out->count = count;
  }
  ir_basic_block* inside = ctx->builder.block;
  ir_builder_set_block(&ctx->builder, test->outside);
  pb_lib_call(ctx, "bestof_throw", pb_ir_void(), {pb_lib_i64_const(PB_ERROR_SUBSCRIPT_OUT_OF_RANGE)}, span);
  KX_TRY(ir_builder_emit_branch(status, &ctx->builder, test->join, span));
  ir_builder_set_block(&ctx->builder, inside);
  return comp_status_ok(status);
}

// Emits `emit`, the work of INSERT or DELETE on a run, so that a run of no
// elements written `FOR 0` does nothing, as SORT, REVERSE and SCAN of it
// do; without a FOR count the run is the whole array, and one with no
// elements (ERASEd) leaves the routine to raise error 9.
comp_status when_run_holds_elements(comp_status* status, pb_lower_ctx* ctx, const range_operands& range,
                                    const element_span& elements, const text_span* span,
                                    const std::function<comp_status()>& emit) {
  if (!range.has_count) return emit();
  ir_value zero = pb_lib_i64_const(0), holds{};
  ir_builder_emit_cmp(&holds, &ctx->builder, IR_OP_CMP_NE, &elements.count, &zero, span);
  return pb_emit_either(status, ctx, holds, *span, emit, nullptr);
}

// The length n of a STRING * n or WSTRING * n array's elements; 0 for any
// other array.
i64 fixed_text_length(const pb_var* var) {
  const pb_type* element = var->type.element;
  return element && pb_is_fixed_text(*element) ? element->fixed_length : 0;
}

// For a statement that moves, drops or adds elements of the run: the
// elements of a STRING * n or WSTRING * n array keep their buffers, where
// an address VARPTR gave reaches them, so the statement works on a
// stand-in of their texts (`elements.data` becomes it) that close_range
// copies back. Any other array is worked on in place.
void hold_places(pb_lower_ctx* ctx, const pb_var* var, element_span* elements, range_test* test,
                 const text_span* span) {
  if (fixed_text_length(var) == 0) return;
  test->held = var;
  test->places = elements->data;
  test->count = elements->count;
  test->kept = elements->count;
  test->stand_in = pb_lib_call(ctx, "bestof_str_fixed_stand_in", pb_ir_ptr(), {elements->data, elements->count}, span);
  elements->data = test->stand_in;
}

// Ends the statement's code over a run: the texts of a stand-in go back
// into the elements' buffers, then both ways go on at the join.
comp_status close_range(comp_status* status, pb_lower_ctx* ctx, const range_test& test, const text_span* span) {
  if (test.held) {
    const pb_type& element = *test.held->type.element;
    pb_lib_call(ctx, "bestof_str_fixed_settle", pb_ir_void(),
                {test.places, test.stand_in, test.count, test.kept, pb_lib_i64_const(element.fixed_length),
                 pb_lib_i64_const(element.kind == PB_TYPE_WSTRING ? 1 : 0)},
                span);
  }
  if (!test.join) return comp_status_ok(status);
  KX_TRY(ir_builder_emit_branch(status, &ctx->builder, test.join, span));
  ir_builder_set_block(&ctx->builder, test.join);
  return comp_status_ok(status);
}

// An element value of the array as the routines take it: an i64, a CUR
// amount as the i64 that holds it, a double (`as_bits`: the element's cell
// as its bits in an i64, for the routines that only move words) or a text
// pointer.
comp_status element_value(comp_status* status, pb_lower_ctx* ctx, const pb_var* var, const pb_value* value,
                          bool as_bits, const text_span* span, ir_value* out) {
  element_form form = form_of(var);
  if (form == ELEMENT_STRING) return pb_value_require_ptr_ir(status, ctx, value, *span, out);
  if (form == ELEMENT_INT) return pb_lib_to_i64(status, ctx, value, span, out);
  if (form == ELEMENT_CUR) return pb_value_require_cur_ir(status, ctx, value, *span, out);
  ir_value number{};
  KX_TRY(pb_value_require_float_ir(status, ctx, value, *span, &number));
  if (!as_bits) {
    *out = number;
    return comp_status_ok(status);
  }
  // The float as the element holds it, its bits widened to the cell's 8
  // bytes (a SINGLE's 4 bytes zero-extended).
  pb_type_kind kind = pb_array_element_kind(var);
  ir_value held = pb_slot_value(ctx, kind, number, *span);
  ir_type bits = pb_slot_ir_type(kind).kind == IR_TYPE_F32 ? ir_type{IR_TYPE_I32, 32, 0} : pb_ir_i64();
  ir_builder_emit_bitcast(out, &ctx->builder, &held, &bits, span);
  if (bits.kind == IR_TYPE_I64) return comp_status_ok(status);
  ir_value narrow = *out;
  ir_type cell{IR_TYPE_I64, 64, 0};  // unsigned: the upper bytes are zero
  ir_builder_emit_cast(out, &ctx->builder, &narrow, &cell, span);
  return comp_status_ok(status);
}

// The text a routine stores into elements of the array: a STRING * n or
// WSTRING * n array takes n characters of `text`, in a text made for the
// call (`made`, freed after it); any other array
// the text itself.
ir_value text_to_store(pb_lower_ctx* ctx, const pb_var* var, const ir_value& text, const text_span* span,
                       ir_value* made) {
  *made = ir_value{};
  if (fixed_text_length(var) == 0) return text;
  ir_value copy = pb_lib_call(ctx, "bestof_strdup", pb_ir_ptr(), {text}, span);
  *made = pb_fixed_text(ctx, copy, *var->type.element, *span);
  return *made;
}

// Whether ARRAY COPY may move the source's elements into the target as
// they are: both hold floats of one width (DOUBLE and EXT a double, SINGLE
// a 4-byte float), or both integers and every value of the source is one
// the target holds (a BYTE, WORD or DWORD target keeps only its width).
bool copies_word_for_word(const pb_var* source, const pb_var* target) {
  bool from_float = form_of(source) == ELEMENT_FLOAT, to_float = form_of(target) == ELEMENT_FLOAT;
  if (from_float != to_float || single_elements(source) != single_elements(target)) return false;
  u32 from_bits = pb_unsigned_kind_bits(pb_array_element_kind(source));
  u32 to_bits = pb_unsigned_kind_bits(pb_array_element_kind(target));
  return to_float || to_bits == 0 || (from_bits != 0 && from_bits <= to_bits);
}

// The form of the elements bestof_array_copy_convert reads and writes: 0
// integers, 1 doubles, 2 SINGLEs' floats.
i64 copy_form(const pb_var* var) {
  if (form_of(var) != ELEMENT_FLOAT) return 0;
  return single_elements(var) ? 2 : 1;
}

// The operands after the array may follow a comma: "a(), 2, 5" as
// "a() 2, 5".
string_view drop_leading_comma(string_view tail) {
  if (tail.length > 0 && tail.data[0] == ',') return pb_trim(pb_lib_after(tail, 1));
  return tail;
}

// The orders of the run-time sort, one per element kind.
constexpr i64 kSortInteger = 0;
constexpr i64 kSortFloat = 1;
constexpr i64 kSortText = 2;
constexpr i64 kSortSingle = 3;

i64 sort_order_of(pb_type_kind kind) {
  if (pb_slot_ir_type(kind).kind == IR_TYPE_F32) return kSortSingle;
  if (pb_type_kind_is_float(kind)) return kSortFloat;
  if (pb_type_kind_is_text(kind)) return kSortText;
  return kSortInteger;
}

// The word an option begins with, as a refusal names it (the whole text
// when it begins with no word).
string_view option_word(string_view option) {
  u64 n = 0;
  while (n < option.length && !pb_is_space(static_cast<u8>(option.data[n])) && option.data[n] != '(' &&
         option.data[n] != ',')
    ++n;
  return n == 0 ? option : pb_lib_slice(option, 0, n);
}

// The options after SORT's array: nothing, or ASCEND or DESCEND (after a
// comma or not). Any other option, or a second one, is refused naming it.
comp_status sort_direction(comp_status* status, pb_lower_ctx* ctx, string_view tail, const text_span* span,
                           bool* descend) {
  *descend = false;
  string_view options = drop_leading_comma(tail);
  if (options.length == 0) return comp_status_ok(status);
  u64 comma = pb_find_char_top(options, ',');
  string_view head = pb_trim(pb_lib_slice(options, 0, comma));
  string_view rest = comma == PB_NPOS ? string_view{} : pb_trim(pb_lib_after(options, comma + 1));
  bool direction = pb_starts_with_keyword(head, "ASCEND") || pb_starts_with_keyword(head, "DESCEND");
  if (direction && rest.length == 0) {
    *descend = pb_starts_with_keyword(head, "DESCEND");
    // The direction ends the statement: a word after it is what it left.
    return pb_check_statement_end(status, ctx->fe, *span, pb_after_keyword(head, *descend ? "DESCEND" : "ASCEND"));
  }
  return pb_report_named(status, ctx, *span, "ARRAY SORT: option not supported (it takes ASCEND or DESCEND)",
                         option_word(direction ? rest : head));
}

// "x, y" after the array, both present; false for any other text.
bool split_pair(string_view tail, string_view* x, string_view* y) {
  u64 comma = pb_find_char_top(tail, ',');
  if (comma == PB_NPOS) return false;
  *x = pb_trim(string_view{tail.data, comma});
  *y = pb_trim(pb_lib_after(tail, comma + 1));
  return x->length > 0 && y->length > 0;
}

enum pair_member { PAIR_INSERT, PAIR_SHIFT, PAIR_SWAP };

// The operands of INSERT (position, value), SHIFT (places, fill) and SWAP
// (position, position) after the array, evaluated in the order written
// (the run's start subscript and count first). INSERT a(i) [FOR n], value
// takes the value alone: it inserts at the run's start.
struct pair_operands {
  range_operands range;
  bool at_start;
  pb_value x;
  pb_value y;
};

comp_status eval_pair(comp_status* status, pb_lower_ctx* ctx, const array_form& member, const array_operand& array,
                      bool insert, const text_span* span, pair_operands* out) {
  *out = pair_operands{};
  out->at_start = insert && array.inside.length > 0;
  string_view rest = drop_leading_comma(array.tail);
  string_view x_text{};
  string_view y_text = rest;
  bool fits = out->at_start ? rest.length > 0 && pb_find_char_top(rest, ',') == PB_NPOS
                            : split_pair(rest, &x_text, &y_text);
  if (!fits) return refuse_form(status, ctx, member, array.var->name, span);
  KX_TRY(eval_range(status, ctx, member, array, span, &out->range));
  if (!out->at_start) KX_TRY(pb_eval_expr(status, ctx, x_text, *span, &out->x));
  return pb_eval_expr(status, ctx, y_text, *span, &out->y);
}

// INSERT (position, value), SHIFT (places, fill) and SWAP (position,
// position): the array, then "x, y".
comp_status lower_pair_member(comp_status* status, pb_lower_ctx* ctx, const string_view* line, pair_member member,
                              const text_span* span) {
  static const array_form* const kForms[] = {&kInsertForm, &kShiftForm, &kSwapForm};
  const array_form& row = *kForms[member];
  KX_TRY(pb_ensure_open_block(status, ctx));
  array_operand array{};
  if (!keyword_array(status, ctx, row, line, span, &array)) return *status;
  pb_var* var = array.var;
  element_form form = form_of(var);
  pair_operands operands{};
  KX_TRY(eval_pair(status, ctx, row, array, member == PAIR_INSERT, span, &operands));
  ir_value x = pb_lib_i64_const(0);
  ir_value y{};
  if (!operands.at_start) KX_TRY(pb_lib_to_i64(status, ctx, &operands.x, span, &x));
  if (member == PAIR_SWAP) {
    KX_TRY(pb_lib_to_i64(status, ctx, &operands.y, span, &y));
  } else {
    KX_TRY(element_value(status, ctx, var, &operands.y, true, span, &y));
    // A BYTE, WORD or DWORD element holds the value modulo its width.
    if (form == ELEMENT_INT) y = pb_emit_wrap_to_kind(ctx, pb_array_element_kind(var), y, *span);
  }
  element_span elements{};
  range_test test{};
  KX_TRY(open_range(status, ctx, var, operands.range, span, &elements, &test));
  hold_places(ctx, var, &elements, &test, span);
  const ir_value& data = elements.data;
  const ir_value& count = elements.count;
  if (member != PAIR_SHIFT && !operands.at_start) x = position_of(ctx, x, elements, span);
  if (member == PAIR_SWAP) {
    y = position_of(ctx, y, elements, span);
    pb_lib_call(ctx, "bestof_array_swap_i64", pb_ir_void(), {data, count, x, y}, span);
    forget_elements(var);
    return close_range(status, ctx, test, span);
  }
  // The value goes into elements: a STRING * n array takes n characters.
  ir_value made{};
  ir_value stored = form == ELEMENT_STRING ? text_to_store(ctx, var, y, span, &made) : y;
  if (member == PAIR_INSERT) {
    const char* insert = by_form(form, "bestof_array_insert_i64", "bestof_array_insert_i64", "bestof_array_insert_str");
    KX_TRY(when_run_holds_elements(status, ctx, operands.range, elements, span, [&] {
      ir_value result = pb_lib_call(ctx, insert, pb_ir_i64(), {data, count, x, stored}, span);
      store_count(ctx, var, &result, elements, span);
      return comp_status_ok(status);
    }));
  } else {
    pb_lib_call(ctx, by_form(form, "bestof_array_shift", "bestof_array_shift", "bestof_array_shift_str"), pb_ir_void(),
                {data, count, x, stored}, span);
  }
  forget_elements(var);
  if (made.id != 0) pb_lib_call(ctx, "bestof_str_free", pb_ir_void(), {made}, span);
  KX_TRY(close_range(status, ctx, test, span));
  if (form != ELEMENT_STRING) return comp_status_ok(status);
  // A text or VARIANT made for the operand is released on either way.
  return pb_release_used_text(status, ctx, &operands.y, &y, *span);
}

// The subscript of the element SCAN found at position `found` of the run,
// or LBOUND - 1 when it found none (`found` is -1).
ir_value scan_subscript(pb_lower_ctx* ctx, const ir_value& found, const element_span& elements, bool from_start,
                        const text_span* span) {
  ir_value at = add_or_sub(ctx, IR_OP_ADD, found, elements.first, span);
  if (!from_start) return at;
  // A run from a start subscript: a miss moves the -1 from the run's first
  // subscript down to the array's LBOUND.
  ir_type i64t = pb_ir_i64();
  ir_value zero = pb_lib_i64_const(0), missed{}, miss{}, down{}, moved{}, out{};
  ir_builder_emit_cmp(&missed, &ctx->builder, IR_OP_CMP_LT, &found, &zero, span);
  ir_builder_emit_cast(&miss, &ctx->builder, &missed, &i64t, span);
  ir_builder_emit_binary(&down, &ctx->builder, IR_OP_SUB, &i64t, &elements.lower, &elements.first, span);
  ir_builder_emit_binary(&moved, &ctx->builder, IR_OP_MUL, &i64t, &miss, &down, span);
  ir_builder_emit_binary(&out, &ctx->builder, IR_OP_ADD, &i64t, &at, &moved, span);
  return out;
}

// The value ARRAY SCAN seeks and the routine that seeks it. The value is
// compared with each element as a comparison of the two does: a number
// with a fraction against the elements of an integer array as a double
// (2.5 is not found where 2 is, as CASE 2.5 does not take 2), and a
// VARIANT among numbers by what it holds.
comp_status sought_value(comp_status* status, pb_lower_ctx* ctx, const pb_var* array, const pb_value* value,
                         const text_span* span, const char** routine, ir_value* out) {
  element_form form = form_of(array);
  bool single = single_elements(array);  // the elements' floats are SINGLEs
  if (value->is_variant && form != ELEMENT_STRING) {
    *routine = form == ELEMENT_CUR     ? "bestof_array_scan_variant_cur"
               : form != ELEMENT_FLOAT ? "bestof_array_scan_variant_i64"
               : single                ? "bestof_array_scan_variant_f32"
                                       : "bestof_array_scan_variant_f64";
    if (!value->has_ir) return pb_report(status, ctx, *span, "this VARIANT has no value to use here");
    *out = value->ir;  // the VARIANT's handle
    return comp_status_ok(status);
  }
  if (form == ELEMENT_INT && value->kind == PB_VALUE_FLOAT) {
    *routine = "bestof_array_scan_i64_f64";
    return pb_value_require_float_ir(status, ctx, value, *span, out);
  }
  *routine = by_form(form, "bestof_array_scan_i64", single ? "bestof_array_scan_f32" : "bestof_array_scan_f64",
                     "bestof_array_scan_str");
  return element_value(status, ctx, array, value, false, span, out);
}

// The one array of REVERSE and UNIQUE, its run evaluated: nothing may
// follow it.
bool lone_array(comp_status* status, pb_lower_ctx* ctx, const array_form& member, const string_view* text,
                const text_span* span, array_operand* array, range_operands* range) {
  if (!keyword_array(status, ctx, member, text, span, array)) return false;
  if (array->tail.length > 0) {
    (void)refuse_after_form(status, ctx, member, array->tail, array->var->name, span);  // the caller reads *status
    return false;
  }
  return comp_status_is_ok(eval_range(status, ctx, member, *array, span, range));
}

}  // namespace

comp_status pb_lower_array_sort_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                          const text_span* span) {
  KX_TRY(pb_ensure_open_block(status, ctx));
  array_operand array{};
  if (!keyword_array(status, ctx, kSortForm, text, span, &array)) return *status;
  bool descend = false;
  KX_TRY(sort_direction(status, ctx, array.tail, span, &descend));
  range_operands range{};
  KX_TRY(eval_range(status, ctx, kSortForm, array, span, &range));
  element_span elements{};
  range_test test{};
  KX_TRY(open_range(status, ctx, array.var, range, span, &elements, &test));
  hold_places(ctx, array.var, &elements, &test, span);
  // Each kind in its own order: texts by their bytes, floats by value (the
  // cells hold floats, whose bits do not order as integers do).
  i64 order = sort_order_of(pb_array_element_kind(array.var));
  if (order == kSortInteger && !descend) {
    pb_lib_call(ctx, "bestof_array_sort_i64", pb_ir_void(), {elements.data, elements.count}, span);
  } else {
    pb_lib_call(ctx, "bestof_array_sort_typed", pb_ir_void(),
                {elements.data, elements.count, pb_i64_const(order), pb_i64_const(descend ? 1 : 0)}, span);
  }
  forget_elements(array.var);
  return close_range(status, ctx, test, span);
}

comp_status pb_lower_array_scan_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                          const text_span* span) {
  KX_TRY(pb_ensure_open_block(status, ctx));
  array_operand array{};
  if (!keyword_array(status, ctx, kScanForm, text, span, &array)) return *status;
  string_view x_text{};
  string_view target_name{};
  // "a(), = 3, TO n": the value is written without its "=".
  if (!split_pair(drop_leading_comma(array.tail), &x_text, &target_name) || x_text.data[0] == '=')
    return refuse_form(status, ctx, kScanForm, array.var->name, span);
  range_operands range{};
  KX_TRY(eval_range(status, ctx, kScanForm, array, span, &range));
  element_form form = form_of(array.var);
  pb_value xv{};
  KX_TRY(pb_eval_expr(status, ctx, x_text, *span, &xv));
  ir_value x{};
  const char* routine = nullptr;
  KX_TRY(sought_value(status, ctx, array.var, &xv, span, &routine, &x));
  KX_TRY(pb_lib_check_target(status, ctx, target_name, pb_lib_takes_integer, "ARRAY SCAN",
                             "gives the subscript found to integer places", span));
  element_span elements{};
  range_test test{};
  KX_TRY(open_range(status, ctx, array.var, range, span, &elements, &test));
  ir_value found = pb_lib_call(ctx, routine, pb_ir_i64(), {elements.data, elements.count, x}, span);
  // The subscript of the first match goes into a variable (made by its
  // first use), an array element or a record field of an integer kind.
  if (found.id != 0) {
    pb_value position = pb_lib_int_result(scan_subscript(ctx, found, elements, range.has_first, span));
    KX_TRY(pb_assign_lhs(status, ctx, &target_name, &position, span));
  }
  KX_TRY(close_range(status, ctx, test, span));
  // A text or VARIANT made for the value sought is done with.
  if (form == ELEMENT_STRING || xv.is_variant) KX_TRY(pb_release_used_text(status, ctx, &xv, &x, *span));
  return comp_status_ok(status);
}

comp_status pb_lower_array_insert_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                            const text_span* span) {
  return lower_pair_member(status, ctx, text, PAIR_INSERT, span);
}

comp_status pb_lower_array_delete_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                            const text_span* span) {
  KX_TRY(pb_ensure_open_block(status, ctx));
  array_operand array{};
  if (!keyword_array(status, ctx, kDeleteForm, text, span, &array)) return *status;
  // "a(i) [FOR n]" deletes at the run's start; "a() i" at i.
  bool at_start = array.inside.length > 0;
  string_view x_text = drop_leading_comma(array.tail);
  // A position after a(i) mixes the two forms: the form says which is which.
  if (at_start ? x_text.length > 0 : x_text.length == 0 || pb_find_char_top(x_text, ',') != PB_NPOS)
    return refuse_form(status, ctx, kDeleteForm, array.var->name, span);
  range_operands range{};
  KX_TRY(eval_range(status, ctx, kDeleteForm, array, span, &range));
  ir_value x = pb_lib_i64_const(0);
  if (!at_start) {
    pb_value xv{};
    KX_TRY(pb_eval_expr(status, ctx, x_text, *span, &xv));
    KX_TRY(pb_lib_to_i64(status, ctx, &xv, span, &x));
  }
  element_span elements{};
  range_test test{};
  KX_TRY(open_range(status, ctx, array.var, range, span, &elements, &test));
  hold_places(ctx, array.var, &elements, &test, span);
  if (!at_start) x = position_of(ctx, x, elements, span);
  const char* erase =
      by_form(form_of(array.var), "bestof_array_delete_i64", "bestof_array_delete_i64", "bestof_array_delete_str");
  KX_TRY(when_run_holds_elements(status, ctx, range, elements, span, [&] {
    ir_value result = pb_lib_call(ctx, erase, pb_ir_i64(), {elements.data, elements.count, x}, span);
    store_count(ctx, array.var, &result, elements, span);
    return comp_status_ok(status);
  }));
  return close_range(status, ctx, test, span);
}

comp_status pb_lower_array_assign_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                            const text_span* span) {
  KX_TRY(pb_ensure_open_block(status, ctx));
  const array_form& member = pb_starts_with_keyword(*text, "ARRAY ASSIGN") ? kAssignForm : kCopyForm;
  string_view operands = pb_after_keyword(*text, member.keyword);
  array_operand first{};
  if (!statement_array(status, ctx, member, operands, span, &first)) return *status;
  if (first.tail.length == 0) return refuse_form(status, ctx, member, written_name(operands), span);
  array_operand second{};
  if (!statement_array(status, ctx, member, drop_leading_comma(first.tail), span, &second)) return *status;
  if (second.tail.length > 0) return refuse_after_form(status, ctx, member, second.tail, written_name(operands), span);
  std::string keyword = member.keyword;
  if ((form_of(first.var) == ELEMENT_STRING) != (form_of(second.var) == ELEMENT_STRING))
    return pb_report_named(status, ctx, *span, keyword + ": both arrays must hold texts, or neither", second.var->name);
  // A CUR amount is held as the amount times 10000: no conversion between it
  // and another number kind is made element by element.
  if ((form_of(first.var) == ELEMENT_CUR) != (form_of(second.var) == ELEMENT_CUR))
    return pb_report_named(status, ctx, *span, keyword + ": both arrays must hold CUR amounts, or neither",
                           second.var->name);
  range_operands from{};
  range_operands into{};
  KX_TRY(eval_range(status, ctx, member, first, span, &from));
  KX_TRY(eval_range(status, ctx, member, second, span, &into));
  // Element by element from each run's first, as many as both hold.
  element_span source{};
  element_span target{};
  range_test source_test{};
  range_test target_test{};
  KX_TRY(open_range(status, ctx, first.var, from, span, &source, &source_test));
  KX_TRY(open_range(status, ctx, second.var, into, span, &target, &target_test));
  if (form_of(first.var) == ELEMENT_STRING) {
    // A STRING * n or WSTRING * n target keeps n characters of each text.
    bool wide = pb_array_element_kind(second.var) == PB_TYPE_WSTRING;
    pb_lib_call(ctx, "bestof_array_copy_str", pb_ir_void(),
                {source.data, source.count, target.data, target.count, pb_lib_i64_const(fixed_text_length(second.var)),
                 pb_lib_i64_const(wide ? 1 : 0)},
                span);
  } else if (copies_word_for_word(first.var, second.var)) {
    pb_lib_call(ctx, "bestof_array_copy", pb_ir_void(), {source.data, source.count, target.data, target.count}, span);
  } else {
    // Each element converted as an assignment converts it.
    pb_lib_call(ctx, "bestof_array_copy_convert", pb_ir_void(),
                {source.data, source.count, target.data, target.count, pb_lib_i64_const(copy_form(first.var)),
                 pb_lib_i64_const(copy_form(second.var)),
                 pb_lib_i64_const(pb_unsigned_kind_bits(pb_array_element_kind(second.var)))},
                span);
  }
  forget_elements(second.var);
  KX_TRY(close_range(status, ctx, target_test, span));
  return close_range(status, ctx, source_test, span);
}

comp_status pb_lower_array_reverse_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                             const text_span* span) {
  KX_TRY(pb_ensure_open_block(status, ctx));
  array_operand array{};
  range_operands range{};
  if (!lone_array(status, ctx, kReverseForm, text, span, &array, &range)) return *status;
  element_span elements{};
  range_test test{};
  KX_TRY(open_range(status, ctx, array.var, range, span, &elements, &test));
  hold_places(ctx, array.var, &elements, &test, span);
  pb_lib_call(ctx, "bestof_array_reverse_i64", pb_ir_void(), {elements.data, elements.count}, span);
  forget_elements(array.var);
  return close_range(status, ctx, test, span);
}

comp_status pb_lower_array_shift_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                           const text_span* span) {
  return lower_pair_member(status, ctx, text, PAIR_SHIFT, span);
}

comp_status pb_lower_array_swap_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                          const text_span* span) {
  return lower_pair_member(status, ctx, text, PAIR_SWAP, span);
}

comp_status pb_lower_array_unique_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                            const text_span* span) {
  KX_TRY(pb_ensure_open_block(status, ctx));
  array_operand array{};
  range_operands range{};
  if (!lone_array(status, ctx, kUniqueForm, text, span, &array, &range)) return *status;
  element_span elements{};
  range_test test{};
  KX_TRY(open_range(status, ctx, array.var, range, span, &elements, &test));
  hold_places(ctx, array.var, &elements, &test, span);
  const char* floats = single_elements(array.var) ? "bestof_array_unique_f32" : "bestof_array_unique_f64";
  ir_value result = pb_lib_call(ctx, by_form(form_of(array.var), "bestof_array_unique", floats, "bestof_array_unique_str"),
                                pb_ir_i64(), {elements.data, elements.count}, span);
  // The places emptied at the run's end, which reaches UBOUND, leave a
  // dynamic array.
  store_count(ctx, array.var, &result, elements, span);
  if (array.var->is_dynamic_array && test.held) test.kept = result;
  return close_range(status, ctx, test, span);
}

comp_status pb_lower_array_unknown_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                             const text_span* span) {
  string_view rest = pb_after_keyword(*text, "ARRAY");
  string_view word = pb_scan_ident(&rest);
  // "array = 5" and "array(1) = 5" store into a variable of that name.
  if (word.length == 0) return pb_lower_assignment(status, ctx, text, span);
  string_view named = pb_lib_slice(*text, 0, static_cast<u64>(word.data + word.length - text->data));
  return pb_report_named(status, ctx, *span,
                         "ARRAY takes SORT, SCAN, INSERT, DELETE, ASSIGN, COPY, REVERSE, SHIFT, SWAP or UNIQUE", named);
}

}  // namespace korvex
