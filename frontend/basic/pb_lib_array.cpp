// The ARRAY statements: SORT, SCAN, INSERT, DELETE, ASSIGN / COPY, REVERSE,
// SHIFT, SWAP and UNIQUE. Each finds the array variable (fixed or dynamic),
// takes its data pointer and element count, evaluates its operands and
// emits one run-time call; INSERT, DELETE and UNIQUE store the element
// count the routine returns into a dynamic array's count slot, SCAN its
// result into a variable.
//
// Elements are 8 bytes: integers, CUR amounts (the amount times 10000),
// doubles, a SINGLE's float in the first 4 bytes, string pointers or
// VARIANT handles. The routines see the elements from LBOUND to UBOUND and
// count positions from 0 there, so every subscript operand has the lower
// bound taken off, and SCAN's position gets it added back; string arrays
// have routines of their own, which copy and free the texts, floating
// arrays compare and scan by value (a SINGLE array's routines read its
// elements' floats), and CUR amounts as the integers that hold them, which
// order and compare as the amounts do. A VARIANT array's elements are only
// moved (REVERSE, SWAP): no routine compares, copies or frees what a handle
// holds.
//
// A form that does not fit (no parentheses, no such array, an operand
// missing) is refused at its line, naming the statement's form and the
// array.
#include <string>

#include "frontend/basic/pb_lib.h"
#include "frontend/basic/pb_lib_internal.h"

namespace korvex {

namespace {

enum element_form { ELEMENT_NONE, ELEMENT_INT, ELEMENT_CUR, ELEMENT_FLOAT, ELEMENT_STRING, ELEMENT_VARIANT };

// The array operand at the start of the operand text: "name(...)".
struct array_operand {
  pb_var* var;
  string_view inside;  // trimmed text between the parentheses
  string_view tail;    // trimmed text after the closing parenthesis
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
  return true;
}

// The operands a member takes after its keyword, as its refusals show them,
// and whether it only moves elements (so takes a VARIANT array too).
struct array_form {
  const char* keyword;
  const char* form;
  bool moves_only;
};
constexpr array_form kScanForm{"ARRAY SCAN", "a(), value, variable", false};
constexpr array_form kShiftForm{"ARRAY SHIFT", "a(), places, fill", false};
constexpr array_form kSwapForm{"ARRAY SWAP", "a(), i, j", true};
constexpr array_form kReverseForm{"ARRAY REVERSE", "a()", true};
constexpr array_form kUniqueForm{"ARRAY UNIQUE", "a()", false};
constexpr array_form kAssignForm{"ARRAY ASSIGN", "a(), b()", false};
constexpr array_form kCopyForm{"ARRAY COPY", "a(), b()", false};

// "ARRAY SHIFT requires a(), places, fill 'a'": operands short of the form.
comp_status refuse_form(comp_status* status, pb_lower_ctx* ctx, const array_form& member, string_view name,
                        const text_span* span) {
  return pb_report_named(status, ctx, *span, std::string(member.keyword) + " requires " + member.form, name);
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
// kind the member takes; an operand that names no array, and any other
// element kind, is reported.
bool statement_array(comp_status* status, pb_lower_ctx* ctx, const array_form& member, string_view operands,
                     bool need_close, const text_span* span, array_operand* out) {
  if (!find_array(ctx, operands, out) || (need_close && !out->closed)) {
    (void)refuse_no_array(status, ctx, member, operands, span);  // the caller reads *status
    return false;
  }
  if (pb_array_rank(out->var) > 1) {
    (void)pb_diag_fn(status, ctx, *span, "ARRAY: the array must have one dimension");  // the caller reads *status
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

// The elements a routine works on, LBOUND to UBOUND: the address of the
// first, their number and the subscript of the first.
struct element_span {
  ir_value data;
  ir_value count;
  ir_value first;
};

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

// The length n of a STRING * n or WSTRING * n array's elements; 0 for any
// other array.
i64 fixed_text_length(const pb_var* var) {
  const pb_type* element = var->type.element;
  return element && pb_is_fixed_text(*element) ? element->fixed_length : 0;
}

// The text a routine stores into elements of the array: a STRING * n or
// WSTRING * n array takes n characters of `text`, in a text made for the
// call (`made`, freed by release_stored_text after it); any other array
// the text itself.
ir_value text_to_store(pb_lower_ctx* ctx, const pb_var* var, const ir_value& text, const text_span* span,
                       ir_value* made) {
  *made = ir_value{};
  if (fixed_text_length(var) == 0) return text;
  ir_value copy = pb_lib_call(ctx, "bestof_strdup", pb_ir_ptr(), {text}, span);
  *made = pb_fixed_text(ctx, copy, *var->type.element, *span);
  return *made;
}

// After the call, which copied what it stored: the cut text and a text or
// VARIANT made for the operand are released.
comp_status release_stored_text(comp_status* status, pb_lower_ctx* ctx, const pb_value* value, const ir_value& text,
                                const ir_value& made, const text_span* span) {
  if (made.id != 0) pb_lib_call(ctx, "bestof_str_free", pb_ir_void(), {made}, span);
  return pb_release_used_text(status, ctx, value, &text, *span);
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

// "x, y" after the array: both evaluated, first x then y.
comp_status two_operands(comp_status* status, pb_lower_ctx* ctx, string_view tail, const text_span* span, bool* ok,
                         pb_value* x, pb_value* y) {
  *ok = false;
  u64 comma = pb_find_char_top(tail, ',');
  if (comma == PB_NPOS) return comp_status_ok(status);
  string_view x_text = pb_trim(string_view{tail.data, comma});
  string_view y_text = pb_trim(pb_lib_after(tail, comma + 1));
  if (x_text.length == 0 || y_text.length == 0) return comp_status_ok(status);
  KX_TRY(pb_eval_expr(status, ctx, x_text, *span, x));
  KX_TRY(pb_eval_expr(status, ctx, y_text, *span, y));
  *ok = true;
  return comp_status_ok(status);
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

// The text after the array's parentheses: nothing, or ASCEND or DESCEND
// (after an optional comma). False for any other text.
bool sort_direction(string_view tail, bool* descend) {
  tail = drop_leading_comma(tail);
  *descend = false;
  if (tail.length == 0 || pb_is_keyword_line(tail, "ASCEND")) return true;
  *descend = pb_is_keyword_line(tail, "DESCEND");
  return *descend;
}

// "a(i), value" of ARRAY INSERT: the one index inside the parentheses and
// the one value after them, both evaluated, the index first.
comp_status index_and_value(comp_status* status, pb_lower_ctx* ctx, const array_operand& array, const text_span* span,
                            pb_value* index, pb_value* value) {
  string_view value_text = drop_leading_comma(array.tail);
  if (pb_find_char_top(array.inside, ',') != PB_NPOS || value_text.length == 0 ||
      pb_find_char_top(value_text, ',') != PB_NPOS)
    return pb_report_named(status, ctx, *span, "ARRAY INSERT requires a(i), value or a() i, value", array.var->name);
  KX_TRY(pb_eval_expr(status, ctx, array.inside, *span, index));
  return pb_eval_expr(status, ctx, value_text, *span, value);
}

enum pair_member { PAIR_INSERT, PAIR_SHIFT, PAIR_SWAP };

// INSERT (position, value), SHIFT (places, fill) and SWAP (position,
// position): the array, then "x, y".
comp_status lower_pair_member(comp_status* status, pb_lower_ctx* ctx, const string_view* line, pair_member member,
                              const text_span* span) {
  static const array_form kForms[] = {{"ARRAY INSERT", "a(i), value or a() i, value", false}, kShiftForm, kSwapForm};
  KX_TRY(pb_ensure_open_block(status, ctx));
  string_view operands = pb_after_keyword(*line, kForms[member].keyword);
  array_operand array{};
  if (!statement_array(status, ctx, kForms[member], operands, true, span, &array)) return *status;
  pb_var* var = array.var;
  element_form form = form_of(var);
  bool ok = false;
  pb_value xv{};
  pb_value yv{};
  if (member == PAIR_INSERT && array.inside.length > 0) {
    // "a(i), value": the index inside the parentheses, the value after them.
    KX_TRY(index_and_value(status, ctx, array, span, &xv, &yv));
    ok = true;
  } else if (!comp_status_is_ok(two_operands(status, ctx, drop_leading_comma(array.tail), span, &ok, &xv, &yv))) {
    return *status;
  }
  if (!ok) return refuse_form(status, ctx, kForms[member], written_name(operands), span);
  ir_value x{};
  ir_value y{};
  KX_TRY(pb_lib_to_i64(status, ctx, &xv, span, &x));
  if (member == PAIR_SWAP) {
    KX_TRY(pb_lib_to_i64(status, ctx, &yv, span, &y));
  } else {
    KX_TRY(element_value(status, ctx, var, &yv, true, span, &y));
    // A BYTE, WORD or DWORD element holds the value modulo its width.
    if (form == ELEMENT_INT) y = pb_emit_wrap_to_kind(ctx, pb_array_element_kind(var), y, *span);
  }
  KX_TRY(pb_ensure_open_block(status, ctx));
  element_span elements = span_of(ctx, var, span);
  const ir_value& data = elements.data;
  const ir_value& count = elements.count;
  if (member != PAIR_SHIFT) x = position_of(ctx, x, elements, span);
  if (member == PAIR_SWAP) {
    y = position_of(ctx, y, elements, span);
    pb_lib_call(ctx, "bestof_array_swap_i64", pb_ir_void(), {data, count, x, y}, span);
    forget_elements(var);
    return comp_status_ok(status);
  }
  // The value goes into elements: a STRING * n array takes n characters.
  ir_value made{};
  ir_value stored = form == ELEMENT_STRING ? text_to_store(ctx, var, y, span, &made) : y;
  if (member == PAIR_INSERT) {
    ir_value result =
        pb_lib_call(ctx, by_form(form, "bestof_array_insert_i64", "bestof_array_insert_i64", "bestof_array_insert_str"),
                    pb_ir_i64(), {data, count, x, stored}, span);
    store_count(ctx, var, &result, elements, span);
  } else {
    pb_lib_call(ctx, by_form(form, "bestof_array_shift", "bestof_array_shift", "bestof_array_shift_str"), pb_ir_void(),
                {data, count, x, stored}, span);
  }
  forget_elements(var);
  if (form != ELEMENT_STRING) return comp_status_ok(status);
  return release_stored_text(status, ctx, &yv, y, made, span);
}

}  // namespace

comp_status pb_lower_array_sort_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                          const text_span* span) {
  array_operand array{};
  string_view operands = pb_after_keyword(*text, "ARRAY SORT");
  if (!find_array(ctx, operands, &array) || !array.closed)
    return pb_report_named(status, ctx, *span, "ARRAY SORT needs an array: ARRAY SORT a() or a(first)", operands);
  // The elements from LBOUND to UBOUND are sorted: an array declared
  // (1 TO 4) keeps its unused element 0 out of the order.
  if (array.var->type.kind != PB_TYPE_ARRAY || !array.var->has_storage) return comp_status_ok(status);
  if (pb_array_rank(array.var) > 1) return pb_report(status, ctx, *span, "ARRAY: the array must have one dimension");
  bool descend = false;
  if (!sort_direction(array.tail, &descend)) return pb_report(status, ctx, *span, "ARRAY SORT: unsupported option");
  pb_type_kind kind = pb_array_element_kind(array.var);
  if (kind == PB_TYPE_VARIANT) return refuse_variant_elements(status, ctx, "ARRAY SORT", array.var, span);
  // ARRAY SORT a(i): from element i on.
  u64 open = pb_find_char_top(operands, '(');
  string_view first_text = pb_trim(pb_lib_slice(operands, open + 1, pb_find_closing_paren(operands, open)));
  pb_value first_value{};
  if (first_text.length > 0) KX_TRY(pb_eval_expr(status, ctx, first_text, *span, &first_value));
  KX_TRY(pb_ensure_open_block(status, ctx));
  element_span elements = span_of(ctx, array.var, span);
  const ir_value& data = elements.data;
  const ir_value& count = elements.count;
  // Each kind in its own order: texts by their bytes, floats by value (the
  // cells hold floats, whose bits do not order as integers do).
  i64 order = sort_order_of(kind);
  if (first_text.length > 0) {
    ir_value first{};
    KX_TRY(pb_lib_to_i64(status, ctx, &first_value, span, &first));
    pb_lib_call(ctx, "bestof_array_sort_from", pb_ir_void(),
                {data, count, position_of(ctx, first, elements, span), pb_i64_const(order), pb_i64_const(descend ? 1 : 0)},
                span);
    return comp_status_ok(status);
  }
  if (order == kSortInteger && !descend) {
    pb_lib_call(ctx, "bestof_array_sort_i64", pb_ir_void(), {data, count}, span);
    return comp_status_ok(status);
  }
  pb_lib_call(ctx, "bestof_array_sort_typed", pb_ir_void(),
              {data, count, pb_i64_const(order), pb_i64_const(descend ? 1 : 0)}, span);
  return comp_status_ok(status);
}

namespace {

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
    *routine = form != ELEMENT_FLOAT ? "bestof_array_scan_variant_i64"
               : single              ? "bestof_array_scan_variant_f32"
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

}  // namespace

comp_status pb_lower_array_scan_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                          const text_span* span) {
  KX_TRY(pb_ensure_open_block(status, ctx));
  array_operand array{};
  string_view operands = pb_after_keyword(*text, "ARRAY SCAN");
  if (!statement_array(status, ctx, kScanForm, operands, true, span, &array)) return *status;
  string_view tail = drop_leading_comma(array.tail);
  u64 comma = pb_find_char_top(tail, ',');
  string_view x_text = comma == PB_NPOS ? string_view{} : pb_trim(string_view{tail.data, comma});
  string_view target_name = comma == PB_NPOS ? string_view{} : pb_trim(pb_lib_after(tail, comma + 1));
  // "a(), = 3, TO n": the value is written without its "=".
  if (x_text.length == 0 || target_name.length == 0 || x_text.data[0] == '=')
    return refuse_form(status, ctx, kScanForm, written_name(operands), span);
  element_form form = form_of(array.var);
  pb_value xv{};
  KX_TRY(pb_eval_expr(status, ctx, x_text, *span, &xv));
  ir_value x{};
  const char* routine = nullptr;
  KX_TRY(sought_value(status, ctx, array.var, &xv, span, &routine, &x));
  KX_TRY(pb_lib_check_target(status, ctx, target_name, pb_lib_takes_integer,
                             "ARRAY SCAN: result variable must be an integer variable", span));
  KX_TRY(pb_ensure_open_block(status, ctx));
  element_span elements = span_of(ctx, array.var, span);
  ir_value found = pb_lib_call(ctx, routine, pb_ir_i64(), {elements.data, elements.count, x}, span);
  // A text or VARIANT made for the value sought is done with.
  if (form == ELEMENT_STRING || xv.is_variant) KX_TRY(pb_release_used_text(status, ctx, &xv, &x, *span));
  // The subscript of the first match; one below the lowest subscript when
  // nothing matches.
  // The position goes into a variable (made by its first use), an array
  // element or a record field of an integer kind.
  if (found.id == 0) return comp_status_ok(status);
  pb_value position = pb_lib_int_result(add_or_sub(ctx, IR_OP_ADD, found, elements.first, span));
  return pb_assign_lhs(status, ctx, &target_name, &position, span);
}

comp_status pb_lower_array_insert_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                            const text_span* span) {
  return lower_pair_member(status, ctx, text, PAIR_INSERT, span);
}

comp_status pb_lower_array_delete_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                            const text_span* span) {
  KX_TRY(pb_ensure_open_block(status, ctx));
  string_view operands = pb_after_keyword(*text, "ARRAY DELETE");
  array_operand array{};
  if (!statement_array(status, ctx, {"ARRAY DELETE", "a(i) or a() i", false}, operands, true, span, &array)) return *status;
  // "a(i)" with the index inside the parentheses, or "a() i".
  string_view x_text = array.inside.length > 0 ? array.inside : drop_leading_comma(array.tail);
  if (x_text.length == 0 || (array.inside.length > 0 && array.tail.length > 0) ||
      pb_find_char_top(x_text, ',') != PB_NPOS)
    return pb_report_named(status, ctx, *span, "ARRAY DELETE requires a(i) or a() i", array.var->name);
  pb_value xv{};
  ir_value x{};
  KX_TRY(pb_eval_expr(status, ctx, x_text, *span, &xv));
  KX_TRY(pb_lib_to_i64(status, ctx, &xv, span, &x));
  KX_TRY(pb_ensure_open_block(status, ctx));
  element_span elements = span_of(ctx, array.var, span);
  x = position_of(ctx, x, elements, span);
  ir_value result = pb_lib_call(
      ctx, by_form(form_of(array.var), "bestof_array_delete_i64", "bestof_array_delete_i64", "bestof_array_delete_str"),
      pb_ir_i64(), {elements.data, elements.count, x}, span);
  store_count(ctx, array.var, &result, elements, span);
  return comp_status_ok(status);
}

comp_status pb_lower_array_assign_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                            const text_span* span) {
  const array_form& member = pb_starts_with_keyword(*text, "ARRAY ASSIGN") ? kAssignForm : kCopyForm;
  string_view operands = pb_after_keyword(*text, member.keyword);
  array_operand first{};
  if (!statement_array(status, ctx, member, operands, true, span, &first)) return *status;
  if (first.tail.length == 0) return refuse_form(status, ctx, member, written_name(operands), span);
  array_operand second{};
  if (!statement_array(status, ctx, member, drop_leading_comma(first.tail), true, span, &second)) return *status;
  if (second.tail.length > 0) return refuse_form(status, ctx, member, written_name(operands), span);
  if ((form_of(first.var) == ELEMENT_STRING) != (form_of(second.var) == ELEMENT_STRING))
    return pb_diag_fn(status, ctx, *span, "ARRAY COPY: both arrays must hold strings, or neither");
  // A CUR amount is held as the amount times 10000: no conversion between it
  // and another number kind is made element by element.
  if ((form_of(first.var) == ELEMENT_CUR) != (form_of(second.var) == ELEMENT_CUR))
    return pb_diag_fn(status, ctx, *span, "ARRAY COPY: both arrays must hold CUR amounts, or neither");
  KX_TRY(pb_ensure_open_block(status, ctx));
  // Element by element from each array's LBOUND, as many as both hold.
  element_span source = span_of(ctx, first.var, span);
  element_span target = span_of(ctx, second.var, span);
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
  return comp_status_ok(status);
}

comp_status pb_lower_array_reverse_statement(comp_status* status, pb_lower_ctx* ctx, const string_view* text,
                                             const text_span* span) {
  array_operand array{};
  if (!statement_array(status, ctx, kReverseForm, pb_after_keyword(*text, "ARRAY REVERSE"), false, span, &array))
    return *status;
  KX_TRY(pb_ensure_open_block(status, ctx));
  element_span elements = span_of(ctx, array.var, span);
  pb_lib_call(ctx, "bestof_array_reverse_i64", pb_ir_void(), {elements.data, elements.count}, span);
  forget_elements(array.var);
  return comp_status_ok(status);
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
  array_operand array{};
  if (!statement_array(status, ctx, kUniqueForm, pb_after_keyword(*text, "ARRAY UNIQUE"), false, span, &array))
    return *status;
  KX_TRY(pb_ensure_open_block(status, ctx));
  element_span elements = span_of(ctx, array.var, span);
  const char* floats = single_elements(array.var) ? "bestof_array_unique_f32" : "bestof_array_unique_f64";
  ir_value result = pb_lib_call(ctx, by_form(form_of(array.var), "bestof_array_unique", floats, "bestof_array_unique_str"),
                                pb_ir_i64(), {elements.data, elements.count}, span);
  store_count(ctx, array.var, &result, elements, span);
  return comp_status_ok(status);
}

}  // namespace korvex
