// Declaration statements and the dynamic array statements: DIM, LOCAL,
// STATIC, GLOBAL and CONST (and the names after THREADED and REGISTER),
// which create variables, lay out fixed arrays and dimension dynamic ones;
// REDIM [PRESERVE] and ERASE, which re-dimension and release dynamic arrays
// (heap blocks reached through a data slot and a count slot of the array
// variable).
#include <vector>

#include "frontend/basic/pb_lib_internal.h"
#include "frontend/basic/pb_lower.h"
#include "frontend/basic/pb_names.h"

namespace korvex {

namespace {

// A declaration whose variable could not be made: a missing name is the
// program's fault and is reported where it stands; otherwise memory ran out.
comp_status no_variable(comp_status* status, pb_lower_ctx* ctx, string_view name, text_span span, const char* what) {
  if (pb_trim(name).length == 0) return pb_report(status, ctx, span, "expected a variable name in declaration");
  return comp_status_fail(status, STATUS_NO_MEMORY, what);
}

// A declared name is made of name characters: `LOCAL a.b AS LONG` would
// make a variable no statement could reach, since "a.b" reads field b of a.
bool refused_name(comp_status* status, pb_lower_ctx* ctx, string_view name, text_span span) {
  if (name.length == 0 || pb_is_variable_name(name)) return false;
  (void)pb_report_named(status, ctx, pb_span_of(ctx->fe, name, span), "not a name a variable can be declared under",
                        name);  // *status read by the caller
  return true;
}

// The bounds lo TO hi of a negative lo as the array keeps them, from 0
// (0 TO hi - lo); returns the shift, -lo, that subscripts take. A range
// too large to shift is left too large, for the size check to refuse.
i64 shifted_bounds(i64* lo, i64* hi) {
  if (*lo < -PB_ARRAY_MAX_ELEMENTS) {
    *lo = 0;
    *hi = PB_ARRAY_MAX_ELEMENTS;
    return 0;
  }
  i64 shift = -*lo;
  *hi = *hi > PB_ARRAY_MAX_ELEMENTS - shift ? PB_ARRAY_MAX_ELEMENTS : *hi + shift;
  *lo = 0;
  return shift;
}

// Fixed GLOBAL arrays above this many elements are refused: their image
// would swell the program file.
constexpr u64 kMaxGlobalArrayElements = u64{1} << 21;

struct declaration {
  pb_lower_ctx* ctx;
  text_span span;
  bool global_line;
  bool const_line;
  u8 predeclare;
  bool static_line;
  bool local_line;
  // Whether a type word that names no type is refused here: on the line
  // lowered, and on a GLOBAL line outside the routines, which is only read
  // ahead. A line read ahead may stand in a #IF branch that is not compiled.
  bool checks_types;
  arena* a() { return ctx->fe->module->arena; }

  // A parameter of the routine hides a GLOBAL of its name: the GLOBAL line
  // leaves it a parameter.
  bool hidden_by_parameter(string_view name) {
    if (!global_line) return false;
    pb_var* existing = pb_var_of_key(ctx, name);
    return existing && pb_var_is_param(ctx, existing);
  }

  // A STATIC's initializer runs the first time its line is reached, not at
  // every call: a constant becomes the cell's first value, any other value
  // is computed and stored under a flag of the cell's own, so a later call
  // keeps what the cell holds then.
  comp_status initialize_static(comp_status* status, pb_var* var, string_view init) {
    if (var->storage.kind != IR_VALUE_GLOBAL) return comp_status_ok(status);
    ir_module* module = ctx->fe->module;
    string_view flag_name = pb_join_sv(a(), pb_global_name(var->storage), sv(".once"));
    ir_value flag{};
    if (ir_module_find_global(module, &flag_name)) {
      ir_type i64 = pb_ir_i64();
      ir_value_make_global(&flag, &flag_name, &i64);
    } else {
      KX_TRY(pb_make_private_flag(status, module, flag_name, &flag));
    }
    KX_TRY(pb_ensure_open_block(status, ctx));
    ir_value ran{}, zero = pb_i64_const(0), one = pb_i64_const(1);
    ir_value done_before = pb_load(ctx, flag, pb_ir_i64(), span);
    ir_builder_emit_cmp(&ran, &ctx->builder, IR_OP_CMP_NE, &done_before, &zero, &span);
    ir_basic_block* run = pb_new_block(ctx, "static_init");
    ir_basic_block* done = pb_new_block(ctx, "static_done");
    if (!run || !done) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC STATIC blocks");
    KX_TRY(ir_builder_emit_cond_branch(status, &ctx->builder, &ran, done, run, &span));
    ir_builder_set_block(&ctx->builder, run);
    KX_TRY(ir_builder_emit_store(status, &ctx->builder, &flag, &one, &span));
    pb_value v{};
    comp_status evaluation;
    if (comp_status_is_ok(pb_eval_expr(&evaluation, ctx, init, span, &v))) {
      if (!pb_set_initial_image(ctx, var, &v)) KX_TRY(pb_store_scalar(status, ctx, var, &v, &span));
    } else if (evaluation.code != STATUS_REPORTED) {
      *status = evaluation;
      return *status;
    }
    KX_TRY(pb_ensure_open_block(status, ctx));
    KX_TRY(ir_builder_emit_branch(status, &ctx->builder, done, &span));
    ir_builder_set_block(&ctx->builder, done);
    // The cell holds the first value or whatever a later call left there.
    pb_forget_known_values(ctx);
    return comp_status_ok(status);
  }

  comp_status add_global(comp_status* status, pb_var* var, bool storage) {
    pb_global_row row{var->name, pb_slot_ir_type(var->type.kind)};
    if (ctx->fe->globals.elem_size == sizeof(pb_global_row)) KX_TRY(vector_push(status, &ctx->fe->globals, &row));
    var->is_global = 1;
    if (storage) return pb_emit_global_storage(status, ctx, var, nullptr);
    return comp_status_ok(status);
  }

  // The value of a CONST of the routine, read by the one reader of
  // constants with the routine's names in sight (`CONST Twice = Stride *
  // 2`); false for a value that reads a variable.
  bool constant_value(string_view init, pb_value* value) {
    *value = pb_value{};
    if (init.length == 0 || !pb_read_routine_constant(ctx, init, value) || !pb_value_is_constant(*value)) return false;
    value->written = string_view{};
    return true;
  }

  // The type of a CONST of the routine: its value's, as for a CONST
  // outside the routines (`CONST Half = 3.5` is a DOUBLE, `CONST Greeting
  // = "hi"` a STRING); a value no constant gives (one that reads a
  // variable) leaves it the default integer.
  static pb_type constant_type(bool constant, const pb_value& value) {
    pb_type type = constant ? pb_constant_type(value) : pb_type{};
    return type.kind != PB_TYPE_INVALID ? type : pb_type_int();
  }

  // The constant `value` as a place of `type` holds it, for a CONST
  // written with a suffix (`CONST Width% = 8`): a whole number in an
  // integer type, a number in a floating type, a text in a STRING. False
  // where the place would convert it otherwise (it is then read from its
  // place).
  static bool constant_as(const pb_type& type, pb_value* value) {
    if (pb_type_kind_is_integer(type.kind) && value->kind == PB_VALUE_INT) {
      *value = pb_value_int_const(pb_wrap_to_kind(type.kind, value->int_value));
      return true;
    }
    if (pb_type_kind_is_float(type.kind) && (value->kind == PB_VALUE_INT || value->kind == PB_VALUE_FLOAT)) {
      double number = value->kind == PB_VALUE_INT ? static_cast<double>(value->int_value) : value->float_value;
      bool single = type.kind == PB_TYPE_SINGLE;
      *value = pb_value_float_const(single ? static_cast<double>(static_cast<float>(number)) : number);
      value->is_single = single;
      return true;
    }
    return type.kind == PB_TYPE_STRING && type.fixed_length == 0 && value->kind == PB_VALUE_STRING &&
           !value->is_wstring;
  }

  // Marks `var` as the CONST it is, holding its value when that is a
  // constant.
  void hold_constant(pb_var* var, bool constant, const pb_value& value) {
    var->is_constant = 1;
    var->constant_value = nullptr;
    if (!constant) return;
    auto* held = arena_new<pb_value>(pb_scratch_arena(ctx));
    if (held) *held = value;
    var->constant_value = held;
  }

  // One declarator without AS: a suffixed name ("n% = 3", "t$$"), a CONST
  // with its value, or a dynamic array given new bounds.
  comp_status declare_without_as(comp_status* status, string_view declarator) {
    u64 eq = pb_find_assignment_eq(declarator);
    string_view name = pb_trim(eq == PB_NPOS ? declarator : pb_lib_slice(declarator, 0, eq));
    string_view init = eq == PB_NPOS ? string_view{} : pb_trim(pb_lib_after(declarator, eq + 1));
    pb_type suffix{};
    string_view stripped = pb_strip_suffix(name, &suffix);
    if (suffix.kind != 0) {
      if (refused_name(status, ctx, stripped, span)) return *status;
      if (hidden_by_parameter(stripped)) return comp_status_ok(status);
      if (local_line) KX_TRY(pb_hide_global_for_local(status, ctx, stripped, span));
      pb_var* var = pb_create_var(ctx, stripped, &suffix, 0, &span);
      if (!var) return no_variable(status, ctx, stripped, span, "BASIC suffix var");
      if (const_line) {
        pb_value value{};
        bool constant = eq != PB_NPOS && constant_value(init, &value) && constant_as(var->type, &value);
        hold_constant(var, constant, value);
      }
      if (global_line) KX_TRY(add_global(status, var, false));
      if (static_line) KX_TRY(pb_emit_static_storage(status, ctx, var));
      if (static_line && !predeclare && eq != PB_NPOS) return initialize_static(status, var, init);
      if (!predeclare && eq != PB_NPOS) {
        pb_value v{};
        KX_TRY(pb_eval_expr(status, ctx, init, span, &v));
        if (global_line) KX_TRY(pb_emit_global_storage(status, ctx, var, &v));
        return pb_store_scalar(status, ctx, var, &v, &span);
      }
      if (global_line) return pb_emit_global_storage(status, ctx, var, nullptr);
      return comp_status_ok(status);
    }
    if (const_line && eq != PB_NPOS) {
      if (refused_name(status, ctx, name, span)) return *status;
      pb_value value{};
      bool constant = constant_value(init, &value);
      pb_type type = constant_type(constant, value);
      pb_var* var = pb_create_var(ctx, name, &type, 0, &span);
      if (!var) return no_variable(status, ctx, name, span, "BASIC CONST var");
      hold_constant(var, constant, value);
      if (!predeclare && init.length > 0) {
        pb_value v{};
        KX_TRY(pb_eval_expr(status, ctx, init, span, &v));
        return pb_store_scalar(status, ctx, var, &v, &span);
      }
      return comp_status_ok(status);
    }
    u64 open = pb_find_char_top(name, '(');
    if (open != PB_NPOS) {
      u64 close = pb_find_closing_paren(name, open);
      pb_var* var = close == PB_NPOS ? nullptr : pb_var_of_key(ctx, pb_trim(pb_lib_slice(name, 0, open)));
      // Re-dimensioning: new elements where the statement stands.
      if (var && var->is_dynamic_array)
        return give_bounds(status, var, pb_trim(pb_lib_slice(name, 0, open)), pb_trim(pb_lib_slice(name, open + 1, close)));
    }
    return pb_report(status, ctx, span, "declaration requires AS and a type");
  }

  pb_type array_of(const pb_type& declared) {
    pb_type t = declared;
    t.kind = PB_TYPE_ARRAY;
    t.ir = pb_ir_ptr();
    t.element = nullptr;
    if (declared.kind != 0) {
      pb_type* element = arena_new<pb_type>(a());
      if (element) {
        *element = declared;
        t.element = element;
      }
    }
    return t;
  }

  // A bound written as a number or as a constant expression ("-%N", "2 * 3").
  bool constant_bound(string_view text, i64* value) {
    bool ok = false;
    *value = pb_parse_i64_sv(text, &ok);
    return ok || (text.length > 0 && pb_fold_constant_int(ctx, text, value));
  }

  // Declares the array `name` with the bound text (empty: a dynamic array
  // without elements). A plain "hi" or "lo TO hi" makes a fixed array of
  // hi + 1 elements; any other bound a dynamic array whose elements are
  // allocated where the statement stands (not while predeclaring). A
  // declaration of an existing dynamic array re-dimensions it.
  // A fixed array of several dimensions, "hi" or "lo TO hi" each, all
  // constants: its elements are one block, the last subscript moving
  // fastest.
  comp_status declare_dimensions(comp_status* status, string_view name, const pb_type& array, string_view bounds) {
    auto* dims = arena_new<pb_array_dim>(a(), PB_ARRAY_MAX_DIMENSIONS);
    if (!dims) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC array dimensions");
    u32 rank = 0;
    u64 count = 1;
    KX_TRY(read_dimensions(status, bounds, dims, &rank, &count));
    pb_var* var = nullptr;
    KX_TRY(create_array(status, name, array, count, &var));
    var->rank = rank;
    var->dims = dims;
    var->subscript_shift = dims[0].shift;
    pb_array_set_initial_lower(ctx, var, dims[0].lower, span);
    return keep_array(status, var);
  }

  // The constant dimensions the bound text gives; a fault is reported at
  // the statement.
  comp_status read_dimensions(comp_status* status, string_view bounds, pb_array_dim* dims, u32* rank, u64* count) {
    auto bound = [&](string_view text, i64* value) { return constant_bound(text, value); };
    if (const char* fault = pb_constant_dimensions(bounds, bound, dims, rank, count))
      return pb_report(status, ctx, span, fault);
    return comp_status_ok(status);
  }

  // A GLOBAL array whose shape a DIM gives (pb_global_shape).
  static bool shaped_global(const pb_var* var) { return var->is_global && var->rank > 1 && var->element_count == 0; }

  // DIM of an existing dynamic array gives it its elements where the
  // statement stands.
  comp_status give_bounds(comp_status* status, pb_var* var, string_view name, string_view bounds) {
    KX_TRY(pb_lib_refuse_empty_items(status, ctx, "the array's bounds", bounds, &span));
    if (shaped_global(var)) return dimension_shaped_global(status, var, name, bounds);
    if (predeclare) return comp_status_ok(status);
    return pb_array_dimension(status, ctx, var, bounds, 0, span);
  }

  // DIM of a GLOBAL array whose shape DIM gives: the bounds must be the
  // shape's.
  comp_status dimension_shaped_global(comp_status* status, pb_var* var, string_view name, string_view bounds) {
    const pb_global_shape* shape = pb_global_shape_of(ctx->fe, name);
    pb_array_dim dims[PB_ARRAY_MAX_DIMENSIONS];
    u32 rank = 0;
    u64 count = 1;
    KX_TRY(read_dimensions(status, bounds, dims, &rank, &count));
    bool same = shape && rank == shape->rank;
    for (u32 d = 0; same && d < rank; ++d)
      same = dims[d].lower == shape->dims[d].lower && dims[d].extent == shape->dims[d].extent &&
             dims[d].shift == shape->dims[d].shift;
    if (!same) {
      std::string message = "a GLOBAL array keeps the dimensions its first DIM gives it";
      if (shape) message += ", at " + pb_line_text(ctx->fe, shape->line, span);
      return pb_report_named(status, ctx, span, message, name);
    }
    if (predeclare) return comp_status_ok(status);
    return pb_array_dimension_shaped(status, ctx, var, span);
  }

  // The array variable of `count` elements (0: a dynamic array), in cells
  // of the module on a GLOBAL or STATIC line: a GLOBAL's elements are an
  // image in the program file.
  comp_status create_array(comp_status* status, string_view name, const pb_type& array, u64 count, pb_var** out) {
    if (global_line && count > kMaxGlobalArrayElements)
      return pb_report(status, ctx, span, "fixed GLOBAL array too large (use a dynamic array)");
    bool module_cells = global_line || static_line;
    *out = module_cells ? pb_create_global_array_var(ctx, name, &array, count, &span)
                        : pb_create_var(ctx, name, &array, count, &span);
    if (!*out) return no_variable(status, ctx, name, span, "BASIC dynamic array var");
    return comp_status_ok(status);
  }

  // A GLOBAL or STATIC array keeps its cells from call to call.
  comp_status keep_array(comp_status* status, pb_var* var) {
    if (global_line) KX_TRY(add_global(status, var, true));
    if (static_line && !global_line) KX_TRY(pb_emit_static_storage(status, ctx, var));
    return comp_status_ok(status);
  }

  comp_status declare_array(comp_status* status, string_view name, const pb_type& declared, string_view bounds) {
    KX_TRY(pb_lib_refuse_empty_items(status, ctx, "the array's bounds", bounds, &span));
    if (!pb_array_element_supported(declared.kind)) return pb_refuse_element_type(status, ctx, span, declared, name);
    pb_type array = array_of(declared);
    if (hidden_by_parameter(name)) return comp_status_ok(status);
    if (local_line) KX_TRY(pb_hide_global_for_local(status, ctx, name, span));
    pb_var* existing = pb_var_of_key(ctx, name);
    if (existing && existing->type.kind != PB_TYPE_ARRAY)
      return pb_report(status, ctx, span, "array name is already a variable");
    if (existing && existing->is_dynamic_array && (existing->rank <= 1 || shaped_global(existing)) && bounds.length > 0)
      return give_bounds(status, existing, name, bounds);
    if (existing) return comp_status_ok(status);
    if (pb_find_char_top(bounds, ',') != PB_NPOS) return declare_dimensions(status, name, array, bounds);

    u64 to = pb_find_keyword_top(bounds, "TO");
    string_view upper = pb_trim(to == PB_NPOS ? bounds : pb_lib_after(bounds, to + 2));
    string_view lower = to == PB_NPOS ? string_view{} : pb_trim(pb_lib_slice(bounds, 0, to));
    // A bound written as a constant expression (an equate, a CONST, "-%N
    // TO %N") is as constant as one written as a number.
    i64 hi = 0, lo = 0;
    bool upper_ok = constant_bound(upper, &hi);
    bool lower_ok = lower.length == 0 || constant_bound(lower, &lo);
    // Elements lie at their subscripts from element 0 on. Constant bounds
    // from a negative lower bound make a fixed array whose subscripts are
    // shifted to 0; a bound known only at run time cannot be below 0.
    bool constant = bounds.length > 0 && upper_ok && lower_ok;
    if (constant && lo < 0 && lo > hi) return pb_report(status, ctx, span, "array lower bound above its upper bound");
    i64 shift = constant && lo < 0 ? shifted_bounds(&lo, &hi) : 0;
    bool fixed = constant && hi >= 0;
    u64 count = 0;
    if (fixed && lo > hi) return pb_report(status, ctx, span, "array lower bound above its upper bound");
    if (fixed) {
      if (hi >= PB_ARRAY_MAX_ELEMENTS) return pb_report(status, ctx, span, "array too large");
      count = static_cast<u64>(hi) + 1;
    }
    pb_var* var = nullptr;
    KX_TRY(create_array(status, name, array, count, &var));
    var->subscript_shift = shift;
    if (fixed) pb_array_set_initial_lower(ctx, var, lo, span);
    // "GLOBAL w() AS LONG" that a DIM gives several dimensions has their
    // shape in every routine.
    const pb_global_shape* shape = global_line && bounds.length == 0 ? pb_global_shape_of(ctx->fe, name) : nullptr;
    if (shape) {
      var->rank = shape->rank;
      var->dims = shape->dims;
      var->subscript_shift = shape->dims[0].shift;
      var->lower_bound = shape->dims[0].lower;
    }
    KX_TRY(keep_array(status, var));
    if (fixed || bounds.length == 0 || predeclare) return comp_status_ok(status);
    return pb_array_dimension(status, ctx, var, bounds, 0, span);
  }
};

// The text of the declarators after this one: those written after the type
// ("a AS LONG, b AS DOUBLE"), or the names after this one sharing its type
// ("a, b AS LONG"); empty when there are none.
void next_declarator(string_view* rest, declaration& d, string_view name_part, u64 name_comma, string_view type_part,
                     u64 type_comma, string_view type_text) {
  *rest = string_view{};
  string_view later = type_comma != PB_NPOS ? pb_trim(pb_lib_after(type_part, type_comma + 1)) : string_view{};
  if (name_comma == PB_NPOS) {
    *rest = later;
    return;
  }
  // "a, b AS CUR, c&": b takes the type too, then c& is read. The text read
  // next keeps the place of each word, where a message names it.
  string_view names = pb_trim(pb_lib_after(name_part, name_comma + 1));
  // The type ends at the comma before the later declarators.
  if (type_comma != PB_NPOS && type_comma < type_text.length) type_text = pb_trim(pb_lib_slice(type_text, 0, type_comma));
  *rest = later.length > 0 ? pb_join_mapped(d.ctx->fe, {names, sv(" AS "), type_text, sv(", "), later})
                           : pb_join_mapped(d.ctx->fe, {names, sv(" AS "), type_text});
}

// The first top-level comma of a declaration line with no declarator
// after it ("LOCAL a AS LONG," or "LOCAL a, , b AS LONG"); PB_NPOS when
// every comma stands between two. Such a comma declared nothing, in silence.
u64 comma_without_declarator(string_view line) {
  for (u64 at = 0;;) {
    string_view tail = pb_lib_after(line, at);
    u64 comma = pb_find_char_top(tail, ',');
    if (comma == PB_NPOS) return PB_NPOS;
    string_view after = pb_lib_after(tail, comma + 1);
    u64 next = pb_find_char_top(after, ',');
    if (pb_trim(next == PB_NPOS ? after : pb_lib_slice(after, 0, next)).length == 0) return at + comma;
    at += comma + 1;
  }
}

}  // namespace

const char* pb_constant_dimensions(string_view bounds, const std::function<bool(string_view, i64*)>& bound,
                                   pb_array_dim* dims, u32* rank, u64* count) {
  *rank = 0;
  *count = 1;
  for (string_view rest = bounds;;) {
    u64 comma = pb_find_char_top(rest, ',');
    string_view one = pb_trim(comma == PB_NPOS ? rest : pb_lib_slice(rest, 0, comma));
    if (*rank == PB_ARRAY_MAX_DIMENSIONS) return "too many array dimensions";
    u64 to = pb_find_keyword_top(one, "TO");
    i64 hi = 0, lo = 0;
    bool upper_ok = bound(pb_trim(to == PB_NPOS ? one : pb_lib_after(one, to + 2)), &hi);
    bool lower_ok = to == PB_NPOS || bound(pb_trim(pb_lib_slice(one, 0, to)), &lo);
    if (!upper_ok || !lower_ok) return "an array of several dimensions needs constant bounds";
    if (lo > hi) return "array lower bound above its upper bound";
    // A negative lower bound shifts the dimension's subscripts to 0.
    i64 shift = lo < 0 ? shifted_bounds(&lo, &hi) : 0;
    if (hi >= PB_ARRAY_MAX_ELEMENTS) return "array too large";
    u64 extent = static_cast<u64>(hi) + 1;
    if (*count > static_cast<u64>(PB_ARRAY_MAX_ELEMENTS) / extent) return "array too large";
    *count *= extent;
    dims[(*rank)++] = pb_array_dim{lo, static_cast<i64>(extent), shift};
    if (comma == PB_NPOS) return nullptr;
    rest = pb_lib_after(rest, comma + 1);
  }
}

comp_status pb_parse_declaration_common(comp_status* status, pb_lower_ctx* ctx, string_view line, text_span span,
                                        pb_declaration_pass pass) {
  if (!ctx || !ctx->fe || !ctx->fe->module)
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pb_parse_declaration_common");
  line = pb_trim(line);
  bool refused = false;
  if (pb_starts_with_keyword(line, "CONST")) KX_TRY(pb_check_const_statement(status, ctx->fe, line, span));
  KX_TRY(pb_define_declared_names(status, ctx, line, span, pass, &refused));
  if (refused) return comp_status_fail(status, STATUS_REPORTED, "second definition");
  bool static_line = pb_starts_with_keyword(line, "STATIC");
  const u8 predeclare = pass != pb_declaration_pass::lower;
  declaration d{ctx,         span, pb_starts_with_keyword(line, "GLOBAL"), pb_starts_with_keyword(line, "CONST"),
                predeclare,  static_line, static_line || pb_starts_with_keyword(line, "LOCAL"),
                pass == pb_declaration_pass::lower || pass == pb_declaration_pass::ahead_module_global};
  if (u64 comma = comma_without_declarator(line); comma != PB_NPOS && d.checks_types)
    return pb_report_named(status, ctx, pb_span_of(ctx->fe, pb_lib_slice(line, comma, comma + 1), span),
                           "a comma in a declaration stands before the next name", sv(","));
  string_view rest = line;
  for (bool first = true;; first = false) {
    if (!first) {
      rest = pb_trim(rest);
      if (rest.length > 0 && rest.data[0] == ',') rest = pb_trim(pb_lib_after(rest, 1));
      if (rest.length == 0) return comp_status_ok(status);
    }
    if (pb_starts_with_keyword(rest, "DIM")) rest = pb_after_keyword(rest, "DIM");
    else if (pb_starts_with_keyword(rest, "LOCAL")) rest = pb_after_keyword(rest, "LOCAL");
    else if (pb_starts_with_keyword(rest, "STATIC")) rest = pb_after_keyword(rest, "STATIC");
    else {
      if (pb_is_global_memory_statement(rest)) return pb_ensure_open_block(status, ctx);
      if (pb_starts_with_keyword(rest, "GLOBAL")) rest = pb_after_keyword(rest, "GLOBAL");
      if (pb_starts_with_keyword(rest, "CONST")) rest = pb_after_keyword(rest, "CONST");
    }

    u64 as = pb_find_keyword_top(rest, "AS");
    if (as == PB_NPOS) {
      // Declarators without AS, each up to the next top-level ','.
      u64 comma = pb_find_char_top(rest, ',');
      KX_TRY(d.declare_without_as(status, comma == PB_NPOS ? rest : pb_lib_slice(rest, 0, comma)));
      if (comma == PB_NPOS) return comp_status_ok(status);
      rest = pb_lib_after(rest, comma);
      continue;
    }

    string_view name_part = pb_trim(pb_lib_slice(rest, 0, as));
    string_view type_part = pb_trim(pb_lib_after(rest, as + 2));
    string_view type_text = type_part;
    string_view init{};
    bool has_init = false;
    u64 eq = pb_find_assignment_eq(type_part);
    if (eq != PB_NPOS) {
      type_text = pb_trim(pb_lib_slice(type_part, 0, eq));
      init = pb_trim(pb_lib_after(type_part, eq + 1));
      has_init = true;
    }
    u64 name_comma = pb_find_char_top(name_part, ',');
    string_view declarator = pb_trim(name_comma == PB_NPOS ? name_part : pb_lib_slice(name_part, 0, name_comma));
    string_view name = declarator;
    string_view bounds{};
    bool has_bounds = false;
    u64 open = pb_find_char_top(declarator, '(');
    if (open != PB_NPOS) {
      name = pb_trim(pb_lib_slice(declarator, 0, open));
      bounds = pb_trim(pb_lib_slice(declarator, open + 1, declarator.length > open + 1 ? declarator.length - 1 : open + 1));
      has_bounds = true;
    }
    // A further declarator in the type part ("a AS LONG, b AS DOUBLE").
    u64 type_comma = pb_find_char_top(type_part, ',');
    pb_type type{};
    KX_TRY(d.checks_types ? pb_parse_declared_type(status, ctx->fe, type_text, span, &type)
                          : pb_parse_type_text(status, ctx->fe, type_text, span, &type));
    // A suffix that disagrees with AS is refused for its name alone, which
    // is then made with its suffix's type: the line's other names are still
    // declared, so their uses raise nothing more.
    if (pb_refuse_suffix_against_as(status, d.checks_types ? ctx->fe : nullptr, name, type_text, span, &type))
      (void)comp_status_ok(status);
    pb_type ignored{};
    name = pb_strip_suffix(name, &ignored);
    if (refused_name(status, ctx, name, span)) return *status;
    if (has_bounds) {
      KX_TRY(d.declare_array(status, name, type, bounds));
      next_declarator(&rest, d, name_part, name_comma, type_part, type_comma, type_text);
      if (rest.length == 0) return comp_status_ok(status);
      continue;
    }
    if (d.hidden_by_parameter(name)) {
      next_declarator(&rest, d, name_part, name_comma, type_part, type_comma, type_text);
      if (rest.length == 0) return comp_status_ok(status);
      continue;
    }
    if (d.local_line) KX_TRY(pb_hide_global_for_local(status, ctx, name, span));
    pb_var* var = pb_create_var(ctx, name, &type, 0, &span);
    if (!var) return no_variable(status, ctx, name, span, "BASIC declaration var");
    if (ctx->fe->hooks_on && var->has_storage) KX_TRY(pb_emit_hook_call(status, ctx, var->name, PB_HOOK_DECLARE, span));
    if (d.global_line) KX_TRY(d.add_global(status, var, true));
    if (static_line) KX_TRY(pb_emit_static_storage(status, ctx, var));
    if (static_line && !predeclare && has_init) {
      KX_TRY(d.initialize_static(status, var, init));
    } else if (!predeclare && has_init) {
      pb_value v{};
      comp_status evaluation;
      if (comp_status_is_ok(pb_eval_expr(&evaluation, ctx, init, span, &v))) {
        bool module_global = d.global_line && ctx->routine && ctx->routine->initializes_globals;
        if (module_global && pb_set_initial_image(ctx, var, &v)) {
          next_declarator(&rest, d, name_part, name_comma, type_part, type_comma, type_text);
          if (rest.length == 0) return comp_status_ok(status);
          continue;
        }
        KX_TRY(pb_store_scalar(status, ctx, var, &v, &span));
        if (d.global_line && ((v.kind == PB_VALUE_INT && v.is_int_const) || (v.kind == PB_VALUE_FLOAT && v.is_float_const)))
          KX_TRY(pb_emit_global_storage(status, ctx, var, &v));
      } else if (evaluation.code != STATUS_REPORTED) {
        *status = evaluation;
        return *status;
      }
    }
    next_declarator(&rest, d, name_part, name_comma, type_part, type_comma, type_text);
    if (rest.length == 0) return comp_status_ok(status);
  }
}

// ---------------------------------------------------------------------------
// ERASE and REDIM
// ---------------------------------------------------------------------------

comp_status pb_lower_erase(comp_status* status, pb_lower_ctx* ctx, const string_view* line, const text_span* span) {
  // ERASE a, b() : each array named, written with or without its "()".
  string_view rest = pb_trim(pb_after_keyword(*line, "ERASE"));
  return pb_lib_for_each_item(status, ctx, "ERASE", rest, span, [&](string_view item, bool*) {
    KX_TRY(pb_check_place_end(status, ctx, item, span));
    u64 open = pb_find_char_top(item, '(');
    if (open != PB_NPOS) {
      if (pb_trim(string_view{item.data + open, item.length - open}).length != 2 || item.data[item.length - 1] != ')')
        return pb_report(status, ctx, *span, "ERASE expects array names");
      item = pb_trim(string_view{item.data, open});
    }
    pb_var* var = pb_find_var(ctx, item);
    if (!var || var->type.kind != PB_TYPE_ARRAY) return pb_report(status, ctx, *span, "ERASE expects array names");
    // An array declared with constant bounds (in the frame, a global or,
    // when large, the heap) keeps its elements' places.
    bool fixed = !var->is_dynamic_array || var->element_count > 0;
    return fixed ? pb_array_reset(status, ctx, var, *span) : pb_array_erase(status, ctx, var, *span);
  });
}

namespace {

// The type text of an item's "AS" clause (the text after AS, trimmed), or
// an empty view when the item has none.
string_view redim_type_text(string_view item) {
  u64 as = pb_find_keyword_top(item, "AS");
  if (as == PB_NPOS) return {};
  return pb_trim(string_view{item.data + as + 2, item.length - as - 2});
}

// Whether the text after an item's ")" writes AS (with or without a type
// after it).
bool writes_as(string_view after_bounds) { return pb_find_keyword_top(after_bounds, "AS") != PB_NPOS; }

// The ")" that closes the first "(" of an item, or PB_NPOS when there is
// none.
u64 redim_close(string_view item) { return pb_find_closing_paren(item, pb_find_char_top(item, '(')); }

// Whether `element` is the element type the array was made with (an array
// made without one holds the default integer).
bool same_element_type(const pb_var* array, const pb_type& element) {
  pb_type own = array->type.element ? *array->type.element : pb_type_int();
  if (own.kind == PB_TYPE_INVALID) own = pb_type_int();
  return own.kind == element.kind && own.fixed_length == element.fixed_length && sv_equal(own.name, element.name);
}

// One "name(bounds) [AS type]" item of a REDIM list; shared_type is the
// type text of a later item that an item without AS of its own takes, as
// the names of a DIM list share the type written after them.
comp_status redim_one(comp_status* status, pb_lower_ctx* ctx, string_view item, string_view shared_type, bool preserve,
                      const text_span* span) {
  u64 close = redim_close(item);
  if (close == PB_NPOS) return pb_report_named(status, ctx, *span, "REDIM requires name(bounds)", item);
  u64 open = pb_find_char_top(item, '(');
  string_view name = pb_trim(string_view{item.data, open});
  string_view bounds = pb_trim(string_view{item.data + open + 1, close - open - 1});
  KX_TRY(pb_lib_refuse_empty_items(status, ctx, "the array's bounds", bounds, span));
  string_view after_bounds = pb_trim(string_view{item.data + close + 1, item.length - close - 1});
  // "REDIM a(3) AS LONG PRESERVE": PRESERVE is REDIM's own word.
  if (u64 at = pb_find_keyword_top(after_bounds, "PRESERVE"); at != PB_NPOS) {
    string_view word{after_bounds.data + at, 8};
    return pb_report_named(status, ctx, pb_span_of(ctx->fe, word, *span),
                           "PRESERVE stands right after REDIM: REDIM PRESERVE name(bounds)", word);
  }
  // Between the ")" and AS stands nothing: a second item needs its comma.
  u64 as_at = pb_find_keyword_top(after_bounds, "AS");
  KX_TRY(pb_check_statement_end(status, ctx->fe, *span,
                                as_at == PB_NPOS ? after_bounds : string_view{after_bounds.data, as_at}));
  string_view type_text = redim_type_text(after_bounds);
  if (type_text.length == 0 && !writes_as(after_bounds)) type_text = shared_type;
  arena* a = ctx->fe->module->arena;
  pb_type element{};
  const u64 errors = ctx->fe->diagnostics->error_count;
  if (type_text.length != 0 || writes_as(after_bounds))
    KX_TRY(pb_parse_declared_type(status, ctx->fe, type_text, *span, &element));
  // A refused type is the line's only message.
  if (pb_errors_reported(ctx->fe, errors)) return comp_status_ok(status);

  pb_var* var = pb_find_var(ctx, name);
  if (var && var->type.kind != PB_TYPE_ARRAY)
    return pb_report_named(status, ctx, pb_span_of(ctx->fe, name, *span),
                           "REDIM gives an array new bounds: this variable is no array", name);
  if (!var && !pb_is_variable_name(name))
    return pb_report_named(status, ctx, *span, "REDIM needs an array's name; a record field or an expression is none", name);
  // The elements keep the array's type: an AS naming another would be read
  // as the array's own (2.75 into a LONG array reads back 2).
  if (var && var->type.kind == PB_TYPE_ARRAY && element.kind != PB_TYPE_INVALID && !same_element_type(var, element))
    return pb_report_named(status, ctx, *span, "REDIM cannot change the element type of the array", name);
  if (!var) {
    pb_type type = pb_type_from_kind(PB_TYPE_ARRAY);
    type.ir = pb_ir_ptr();
    if (element.kind != PB_TYPE_INVALID) {
      if (!pb_array_element_supported(element.kind)) return pb_refuse_element_type(status, ctx, *span, element, name);
      auto* copy = arena_new<pb_type>(a);
      if (copy) {
        *copy = element;
        type.element = copy;
      }
    }
    var = pb_create_var(ctx, name, &type, 0, span);
    if (!var) return comp_status_ok(status);
    // An array made by REDIM starts at 0.
    pb_array_set_initial_lower(ctx, var, 0, *span);
  }
  return pb_array_dimension(status, ctx, var, bounds, preserve, *span);
}

}  // namespace

// REDIM [PRESERVE] takes a list of arrays separated by commas outside
// parentheses; each is re-dimensioned in turn.
comp_status pb_lower_redim(comp_status* status, pb_lower_ctx* ctx, const string_view* line, const text_span* span) {
  string_view rest = pb_after_keyword(*line, "REDIM");
  bool preserve = pb_starts_with_i(rest, "PRESERVE ");
  if (preserve) rest = pb_after_keyword(rest, "PRESERVE");
  std::vector<string_view> items;
  KX_TRY(pb_lib_for_each_item(status, ctx, "REDIM", rest, span, [&](string_view item, bool*) {
    items.push_back(item);
    return comp_status_ok(status);
  }));
  // Walked from the end, so each item sees the AS of the nearest later item.
  std::vector<string_view> shared(items.size());
  string_view later{};
  for (u64 k = items.size(); k-- > 0;) {
    shared[k] = later;
    u64 close = redim_close(items[k]);
    if (close != PB_NPOS) {
      string_view own = redim_type_text(string_view{items[k].data + close + 1, items[k].length - close - 1});
      if (own.length != 0) later = own;
    }
  }
  for (u64 k = 0; k < items.size(); ++k) KX_TRY(redim_one(status, ctx, items[k], shared[k], preserve, span));
  return comp_status_ok(status);
}

}  // namespace korvex
