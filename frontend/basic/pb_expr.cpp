// Expression evaluation by recursive descent over the on-demand tokenizer:
// primaries, calls, member access, the binary operator levels with constant
// folding, string and VARIANT operators, and the expression entry points.
// There is no syntax tree: every operator is applied as soon as both of its
// operands are known.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "frontend/basic/pb_builtin.h"
#include "frontend/basic/pb_builtin_fold.h"
#include "frontend/basic/pb_call_abi.h"
#include "frontend/basic/pb_frontend.h"
#include "frontend/basic/pb_lib.h"
#include "frontend/basic/pb_lower.h"
#include "frontend/basic/pb_names.h"
#include "frontend/basic/pb_pointer.h"
#include "frontend/basic/pb_wstring.h"

namespace korvex {

namespace {

arena* lexer_arena(pb_expr_lexer* lx) { return lx->ctx->fe->module->arena; }

comp_status report(comp_status* status, pb_expr_lexer* lx, const char* message) {
  return pb_report(status, lx->ctx, lx->span, message);
}

// The operator being applied, as written. The one operation not read from
// the source is INCR's + or DECR's -.
string_view operator_written(const pb_expr_lexer* lx, pb_token_kind op) {
  string_view written = pb_trim(lx->op_written);
  return written.length ? written : sv(op == PB_TOK_MINUS ? "-" : "+");
}

// `message` at the operator being applied, naming it as written.
comp_status report_operator(comp_status* status, pb_expr_lexer* lx, pb_token_kind op, const char* message) {
  string_view written = operator_written(lx, op);
  return pb_report_named(status, lx->ctx, pb_expr_span_of(lx, written), message, written);
}

// An argument of the wrong kind for its parameter: "numeric parameter of
// Show requires a numeric argument 'n'", naming the routine and the
// parameter (`kind_words` says which kind of parameter it is).
comp_status report_parameter(comp_status* status, pb_expr_lexer* lx, const pb_routine* r, const pb_param* p,
                             const char* kind_words, const char* needs) {
  std::string message = std::string(kind_words) + " parameter of " + std::string(r->name.data, r->name.length) +
                        " requires " + needs;
  return pb_report_named(status, lx->ctx, lx->span, message, p->name);
}

// An equate that has no value here, named as written at its place.
comp_status report_equate(comp_status* status, pb_expr_lexer* lx, bool text, string_view name) {
  return pb_report_named(status, lx->ctx, pb_expr_span_of(lx, name),
                         text ? "undefined text equate" : "undefined or non-constant equate", name);
}

ir_value const_i64(i64 v) {
  ir_value r{};
  ir_type t = pb_ir_i64();
  ir_value_make_const_int(&r, &t, v);
  return r;
}

ir_value const_f64(double v) {
  ir_value r{};
  ir_type t = pb_ir_f64();
  ir_value_make_const_float(&r, &t, v);
  return r;
}

ir_value null_ptr() {
  ir_value r{};
  ir_type t = pb_ir_ptr();
  ir_value_make_const_int(&r, &t, 0);
  return r;
}

ir_builder* builder(pb_expr_lexer* lx) { return &lx->ctx->builder; }

// Compare results are bool; integer arithmetic needs i64.
ir_value as_i64(pb_expr_lexer* lx, const ir_value& v) {
  if (v.type.kind == IR_TYPE_I64) return v;
  ir_value r{};
  ir_type t = pb_ir_i64();
  ir_builder_emit_cast(&r, builder(lx), &v, &t, &lx->span);
  return r;
}

ir_value emit_load(pb_expr_lexer* lx, const ir_value& address, ir_type type) {
  ir_value r{};
  ir_builder_emit_load(&r, builder(lx), &address, &type, &lx->span);
  return r;
}

ir_value emit_gep(pb_expr_lexer* lx, const ir_value& base, const ir_value& offset) {
  ir_value r{};
  ir_type ptr = pb_ir_ptr();
  ir_builder_emit_gep(&r, builder(lx), &base, &offset, &ptr, &lx->span);
  return r;
}

// An argument as it is passed: the value itself, or for a BYREF parameter the
// address of a new slot of `type` that holds the value.
ir_value emit_passed_value(pb_expr_lexer* lx, bool by_ref, ir_type type, const ir_value& value) {
  if (!by_ref) return value;
  // The slot is the routine's own, made once in its entry block.
  ir_value slot{};
  ir_basic_block* current = builder(lx)->block;
  if (lx->ctx->entry_block) ir_builder_set_block(builder(lx), lx->ctx->entry_block);
  ir_builder_emit_alloca(&slot, builder(lx), &type, &lx->span);
  ir_builder_set_block(builder(lx), current);
  pb_emit_store(lx->ctx, slot, value, lx->span);
  return slot;
}

ir_value emit_call(pb_expr_lexer* lx, string_view name, ir_type ret, const ir_value* args, u64 count) {
  ir_value r{};
  ir_builder_emit_call(&r, builder(lx), &name, &ret, args, count, &lx->span);
  return r;
}

ir_value emit_binary(pb_expr_lexer* lx, u32 opcode, ir_type type, const ir_value& l, const ir_value& r) {
  ir_value out{};
  ir_builder_emit_binary(&out, builder(lx), opcode, &type, &l, &r, &lx->span);
  return out;
}

ir_value emit_cmp(pb_expr_lexer* lx, u32 opcode, const ir_value& l, const ir_value& r) {
  ir_value out{};
  ir_builder_emit_cmp(&out, builder(lx), opcode, &l, &r, &lx->span);
  return out;
}

pb_value int_ir_value(const ir_value& ir) {
  pb_value v{};
  v.kind = PB_VALUE_INT;
  v.has_ir = 1;
  v.ir = ir;
  return v;
}

pb_value float_ir_value(const ir_value& ir) {
  pb_value v{};
  v.kind = PB_VALUE_FLOAT;
  v.has_ir = 1;
  v.ir = ir;
  return v;
}

bool is_int_const(const pb_value& v) { return v.kind == PB_VALUE_INT && v.is_int_const; }
bool is_float_const(const pb_value& v) { return v.kind == PB_VALUE_FLOAT && v.is_float_const; }

// Moves the builder to the routine's entry block for the lifetime of the
// scope, so result buffers are made once per call of the routine.
struct entry_scope {
  pb_lower_ctx* ctx;
  ir_basic_block* saved;
  explicit entry_scope(pb_lower_ctx* c) : ctx(c), saved(c->builder.block) {
    if (ctx->entry_block) ir_builder_set_block(&ctx->builder, ctx->entry_block);
  }
  ~entry_scope() { ir_builder_set_block(&ctx->builder, saved); }
  entry_scope(const entry_scope&) = delete;
  entry_scope& operator=(const entry_scope&) = delete;
};


// ---------------------------------------------------------------------------
// Primary helpers
// ---------------------------------------------------------------------------

// The place after '@' as the lexer reads it, the '@' behind it: the
// pointer variable named (null when none is declared), the field after a
// '.' (empty for none) and the place as written, "@p" or "@p.f", for the
// messages that name it.
struct pointer_text {
  pb_var* pointer;
  string_view field;
  string_view written;
};

// pointer-place = name ["." field]   (after '@'; "@p[i]" is refused)
comp_status read_pointer_place(comp_status* status, pb_expr_lexer* lx, pointer_text* out) {
  pb_lower_ctx* ctx = lx->ctx;
  if (lx->token.kind != PB_TOK_NAME) return report(status, lx, "expected pointer variable after @");
  const char* at = lx->token.text.data;
  while (at > lx->text.data && at[-1] != '@') --at;
  if (at > lx->text.data) --at;
  const char* end = lx->token.text.data + lx->token.text.length;
  out->pointer = pb_find_var(ctx, lx->token.text);
  pb_expr_next(lx);
  if (lx->token.kind == PB_TOK_DOT) {
    pb_expr_next(lx);
    if (lx->token.kind != PB_TOK_NAME) return report(status, lx, "expected field name after '.'");
    out->field = lx->token.text;
    end = out->field.data + out->field.length;
    pb_expr_next(lx);
    if (lx->token.kind == PB_TOK_DOT) return report(status, lx, "a record field has no fields");
  }
  string_view written = pb_trim(string_view{at, static_cast<u64>(end - at)});
  if (lx->token.kind == PB_TOK_LBRACKET) {
    const char* close = end;
    const char* stop = lx->text.data + lx->text.length;
    while (close < stop && *close != ']') ++close;
    if (close < stop) written = string_view{at, static_cast<u64>(close + 1 - at)};
    return pb_refuse_pointer_subscript(status, ctx, written, lx->span);
  }
  out->written = written;
  return comp_status_ok(status);
}

// VARPTR of a place of `type` whose slot is at `slot`: the slot, or for a
// STRING * n or WSTRING * n the address of the n characters its slot's
// text holds (made first when the place is fresh), the bytes SIZEOF counts:
// PEEK, POKE and MEMORY COPY of SIZEOF bytes see the text, never the
// handle that owns it. An element outside its array has no slot (null): 0.
pb_value varptr_of(pb_expr_lexer* lx, const pb_type* type, const ir_value& slot) {
  bool wide = type && type->kind == PB_TYPE_WSTRING;
  if (!type || (type->kind != PB_TYPE_STRING && !wide) || type->fixed_length <= 0) return int_ir_value(slot);
  ir_value args[3] = {slot, const_i64(type->fixed_length), const_i64(wide ? 1 : 0)};
  return int_ir_value(emit_call(lx, sv("bestof_str_fixed_at"), pb_ir_ptr(), args, 3));
}

comp_status parse_varptr(comp_status* status, pb_expr_lexer* lx, pb_value* out) {
  pb_lower_ctx* ctx = lx->ctx;
  pb_expr_next(lx);  // '('
  if (lx->token.kind == PB_TOK_AT) {
    // VARPTR(@p), VARPTR(@p.f): the address of the place the pointer
    // reaches, as VARPTR of a variable or field gives its own.
    pb_expr_next(lx);
    pointer_text place{};
    KX_TRY(read_pointer_place(status, lx, &place));
    if (lx->token.kind != PB_TOK_RPAREN) return report(status, lx, "VARPTR missing ')' ");
    pb_expr_next(lx);
    pb_type type{};
    ir_value address{};
    KX_TRY(pb_pointer_place_address(status, ctx, place.pointer, place.field, place.written, lx->span, &type, &address));
    *out = varptr_of(lx, &type, address);
    return comp_status_ok(status);
  }
  if (lx->token.kind != PB_TOK_NAME) return report(status, lx, "VARPTR requires variable name");
  string_view name = lx->token.text;
  pb_expr_next(lx);
  pb_var* var = pb_find_var(ctx, name);
  if (lx->token.kind == PB_TOK_LPAREN) {
    pb_expr_next(lx);
    pb_value index{};
    KX_TRY(pb_parse_expression(status, lx, &index));
    if (!is_int_const(index)) return report(status, lx, "VARPTR of an array element needs a constant subscript");
    if (lx->token.kind != PB_TOK_RPAREN) return report(status, lx, "VARPTR missing ')' after index");
    pb_expr_next(lx);
    if (lx->token.kind != PB_TOK_RPAREN) return report(status, lx, "VARPTR missing closing ')' ");
    pb_expr_next(lx);
    if (var && var->has_storage && var->type.kind == PB_TYPE_ARRAY) {
      // An element outside the array has no address: 0, after error 9.
      pb_array_access access{};
      ir_value address{}, none = null_ptr();
      pb_subscripts subscripts = pb_subscripts_of(index);
      KX_TRY(pb_array_access_begin(status, ctx, var, &subscripts, lx->span, false, &access));
      KX_TRY(pb_array_access_end(status, ctx, &access, &none, lx->span, &address));
      *out = varptr_of(lx, var->type.element, address);
    } else if (var && var->has_storage) {
      *out = int_ir_value(emit_gep(lx, var->storage, const_i64(static_cast<i64>(static_cast<u64>(index.int_value) * 8u))));
    } else {
      *out = pb_value_pointer_const(pb_arena_sv(lexer_arena(lx), name), index.int_value);
    }
    return comp_status_ok(status);
  }
  const pb_udt_field* field = nullptr;
  if (lx->token.kind == PB_TOK_DOT) {
    pb_expr_next(lx);
    if (lx->token.kind != PB_TOK_NAME) return report(status, lx, "VARPTR: expected field name after '.'");
    KX_TRY(pb_field_of(status, ctx, pb_record_of(ctx, var), lx->token.text, lx->span, &field));
    pb_expr_next(lx);
    if (lx->token.kind == PB_TOK_DOT) return report(status, lx, "a record field has no fields");
  }
  if (!var) return report(status, lx, "VARPTR: unknown variable");
  if (lx->token.kind != PB_TOK_RPAREN) return report(status, lx, "VARPTR missing ')' ");
  pb_expr_next(lx);
  if (field) {
    // The field's own address: the record's plus the field's offset.
    ir_value base = var->by_reference ? emit_load(lx, var->storage, pb_ir_ptr()) : var->storage;
    *out = varptr_of(lx, &field->type, emit_gep(lx, base, const_i64(field->offset)));
  } else if (var->has_storage && var->is_dynamic_array) *out = int_ir_value(emit_load(lx, var->array_data, pb_ir_ptr()));
  else if (var->has_storage && var->by_reference) *out = varptr_of(lx, &var->type, emit_load(lx, var->storage, pb_ir_ptr()));  // the caller's place
  else if (var->has_storage) *out = varptr_of(lx, &var->type, var->storage);
  else *out = pb_value_int_const(0);
  return comp_status_ok(status);
}

comp_status parse_array_element(comp_status* status, pb_expr_lexer* lx, pb_var* var, pb_value* out) {
  pb_lower_ctx* ctx = lx->ctx;
  pb_expr_next(lx);  // '('
  if (lx->token.kind == PB_TOK_RPAREN) {
    // name() stands for the whole array: the pointer constant of its name
    // at index 0, which JOIN$, UBOUND and the like take.
    pb_expr_next(lx);
    *out = pb_value_pointer_const(var->name, 0);
    return comp_status_ok(status);
  }
  pb_subscripts subscripts{};
  while (true) {
    if (subscripts.count == PB_ARRAY_MAX_DIMENSIONS) return report(status, lx, "too many array subscripts");
    KX_TRY(pb_parse_expression(status, lx, &subscripts.values[subscripts.count]));
    ++subscripts.count;
    if (lx->token.kind != PB_TOK_COMMA) break;
    pb_expr_next(lx);
  }
  if (lx->token.kind != PB_TOK_RPAREN) return report(status, lx, "array expression missing ')'");
  pb_expr_next(lx);
  const pb_value& index = subscripts.values[0];
  if (!var->is_dynamic_array && !var->has_storage) {
    if (subscripts.count != 1 || !is_int_const(index))
      return report(status, lx, "array element needs a constant subscript here");
    pb_const_cell* cell = pb_array_cell(var, index.int_value);
    if (!cell || !cell->known) return report(status, lx, "array element is out of range or not constant");
    *out = pb_value_int_const(cell->value);
    return comp_status_ok(status);
  }
  // The element is what the load reads: the cells of an array with storage
  // are not kept up to date by the stores into it.
  return pb_array_read(status, ctx, var, &subscripts, lx->span, out);
}

pb_value read_field(pb_expr_lexer* lx, const ir_value& address, const pb_type& type);

comp_status parse_deref(comp_status* status, pb_expr_lexer* lx, pb_value* out) {
  pb_lower_ctx* ctx = lx->ctx;
  pb_expr_next(lx);  // '@'
  if (lx->token.kind == PB_TOK_LPAREN) {
    pb_expr_next(lx);
    pb_value p{};
    KX_TRY(pb_parse_expression(status, lx, &p));
    if (lx->token.kind != PB_TOK_RPAREN) return report(status, lx, "@(...) missing ')'");
    pb_expr_next(lx);
    if (p.kind == PB_VALUE_POINTER && p.is_pointer_const) {
      pb_const_cell* cell = pb_array_cell(pb_find_var(ctx, p.pointer_target), p.pointer_index);
      if (!cell || !cell->known) return report(status, lx, "pointer expression target out of range");
      *out = pb_value_int_const(cell->value);
      return comp_status_ok(status);
    }
    if (p.has_ir) {
      ir_value address = p.ir.type.kind == IR_TYPE_PTR ? p.ir : pb_emit_cast_to(ctx, p.ir, pb_ir_ptr(), lx->span);
      ir_value checked{};
      KX_TRY(pb_pointer_checked_address(status, ctx, address, address, pb_type_int(), lx->span, &checked));
      *out = int_ir_value(emit_load(lx, checked, pb_ir_i64()));
      return comp_status_ok(status);
    }
    return report(status, lx, "pointer expression cannot be dereferenced");
  }
  pointer_text place_text{};
  KX_TRY(read_pointer_place(status, lx, &place_text));
  pb_var* var = place_text.pointer;
  string_view field = place_text.field, written = place_text.written;
  ir_value place{};
  // A pointer known only as a constant target (VARPTR of an element of an
  // array without storage) reads the element's known cell, an 8-byte
  // integer.
  pb_type target = var ? pb_pointer_target_type(var->type) : pb_type{};
  if (var && var->type.kind == PB_TYPE_POINTER && field.length == 0 && !pb_pointer_place(ctx, var, &lx->span, &place) &&
      var->has_const_pointer && pb_type_is_intlike(&target) && pb_type_byte_size(&target) == 8 &&
      target.kind != PB_TYPE_CUR) {
    pb_const_cell* cell = pb_array_cell(pb_find_var(ctx, var->pointer_target), var->pointer_index);
    if (!cell || !cell->known) return report(status, lx, "pointer target is not a known constant array element");
    *out = pb_value_int_const(cell->value);
    return comp_status_ok(status);
  }
  const pb_udt_field* row = nullptr;
  ir_value address{};
  KX_TRY(pb_pointer_reach(status, ctx, var, field, written, lx->span, &row, &address));
  *out = read_field(lx, address, row->type);
  out->from_field = row;
  out->field_address = address;
  return comp_status_ok(status);
}

// ---------------------------------------------------------------------------
// Calls
// ---------------------------------------------------------------------------

// What a variable's slot holds, by kind: a place is lent itself only to a
// BYREF parameter of its own kind (a BYTE place holds no QUAD, a LONG one
// no DWORD's wrapping); either text kind's slot holds a text handle.
u32 slot_class(pb_type_kind kind) {
  if (pb_type_kind_is_text(kind)) return 3;
  return kind | 0x100;
}

// What a call does for one argument once the routine has returned.
enum class after_kind {
  release_value,          // `value` was passed as `place` and is done with
  free_text_in_slot,      // `place` is a slot lent for a text the routine may replace
  clear_variant_in_slot,  // `place` is a slot lent for a VARIANT the routine may replace
  fit_text,               // `place` holds a `param_kind` * `length` text (STRING or WSTRING)
  store_back,             // `place` is a temporary of `param_kind` lent for `value`, read from `var`
};

struct after_call {
  after_kind kind;
  ir_value place;
  pb_var* var;
  pb_value value;
  i64 length;
  pb_type_kind param_kind = PB_TYPE_INVALID;
  u32 hold = 0;  // the pending hold whose slot `place` is, 0 for none
  bool frees_place = false;  // `place` is a heap block made for the call, freed once the step is done
};

// A number parameter: a text given to one would reach it as an address.
bool is_number_kind(pb_type_kind kind) {
  return pb_type_kind_is_integer(kind) || pb_type_kind_is_float(kind) || kind == PB_TYPE_CUR;
}

bool is_text_value(const pb_value& a) { return pb_value_is_text(&a); }

ir_value entry_slot(pb_lower_ctx* ctx, ir_type type, text_span span) {
  entry_scope scope(ctx);
  ir_value slot{};
  ir_builder_emit_alloca(&slot, &ctx->builder, &type, &span);
  return slot;
}

// A slot of the routine's frame lent to the callee, holding `value`.
ir_value lend_slot(pb_expr_lexer* lx, ir_type type, const ir_value& value) {
  return emit_passed_value(lx, true, type, value);
}

// A place of the number kind in the routine's frame lent to the callee,
// holding `value` (travelling as the kind's values do).
ir_value lend_place(pb_expr_lexer* lx, pb_type_kind kind, const ir_value& value) {
  ir_value place = pb_emit_place(lx->ctx, kind, lx->span);
  comp_status stored;
  pb_note_emit(lx->ctx, pb_store_slot(&stored, lx->ctx, place, kind, value, lx->span));
  return place;
}

// A slot lent to the callee holding a text or VARIANT made for the call. It
// is one of the routine's pending slots while one is free, so an error that
// leaves the callee releases what the slot then holds (the callee may have
// replaced it); `hold` names that slot, 0 for a plain slot of the frame.
ir_value lend_made(pb_expr_lexer* lx, const ir_value& made, bool variant, u32* hold) {
  pb_value v{};
  v.kind = PB_VALUE_STRING;
  v.is_variant = variant;
  v.owned = v.has_ir = 1;
  v.ir = made;
  *hold = pb_pending_hold(lx->ctx, v, lx->span);
  if (*hold) return pb_pending_place(lx->ctx, *hold, lx->span);
  return lend_slot(lx, pb_ir_ptr(), made);
}

// Releases a text or VARIANT made for the call once the routine has returned.
void release_after(std::vector<after_call>* after, const ir_value& made, bool variant) {
  pb_value v{};
  v.kind = PB_VALUE_STRING;
  v.is_variant = variant;
  v.owned = v.has_ir = 1;
  v.ir = made;
  after->push_back({after_kind::release_value, made, nullptr, v, 0});
}

// A VARIANT parameter gets a VARIANT whatever it is given: BYREF, the
// caller's VARIANT itself, else a VARIANT made for the call and released
// after it; BYVAL, a VARIANT of its own, which the routine releases (one of
// another program, or one another program calls, does not: the caller does).
comp_status pass_variant(comp_status* status, pb_expr_lexer* lx, const pb_param* p, bool callee_releases,
                         const pb_value& a, ir_value* out, std::vector<after_call>* after) {
  if (p->by_reference && pb_value_has_address(&a) && a.address_kind == PB_TYPE_VARIANT && a.is_variant) {
    *out = emit_gep(lx, a.address, const_i64(0));
    return comp_status_ok(status);
  }
  ir_value handle{};
  KX_TRY(pb_make_variant(status, lx->ctx, &a, &lx->span, &handle));
  if (p->by_reference) {
    u32 hold = 0;
    *out = lend_made(lx, handle, true, &hold);
    after->push_back({after_kind::clear_variant_in_slot, *out, nullptr, {}, 0, PB_TYPE_INVALID, hold});
    return comp_status_ok(status);
  }
  *out = handle;
  if (!callee_releases) release_after(after, handle, true);
  return comp_status_ok(status);
}

}  // namespace

// A DLL's routine keeps no copy of the text or VARIANT given to a BYVAL
// parameter, and an exported one makes its own: their callers release what
// they gave. A routine declared without a library is taken to be a BASIC
// routine of another source of the program, which releases it itself, as a
// routine of this source does: freeing it after the call too would free it
// twice.
bool pb_param_handed_over(const pb_routine* routine, const pb_param* param) {
  pb_type_kind kind = param->type.kind;
  bool keeps_no_copy = routine->declare_only && routine->library.length > 0;
  return (pb_type_kind_is_text(kind) || kind == PB_TYPE_VARIANT) && !param->by_reference &&
         !pb_param_is_array(param) && !keeps_no_copy && !routine->exported;
}

namespace {

// A text for a STRING parameter: BYVAL, a text of its own that the routine
// frees (a DLL's routine does not, nor an exported one, which takes a copy
// of its own on entry: the text is freed after the call);
// BYREF, a slot holding such a text, freed after the call with whatever the
// routine left in it.
comp_status pass_text(comp_status* status, pb_expr_lexer* lx, const pb_routine* r, const pb_param* p,
                      const pb_value& given, ir_value* out, std::vector<after_call>* after) {
  // A wide text (a WSTRINGZ place) goes as its UTF-8 form.
  pb_value a{};
  KX_TRY(pb_value_wide_to_text(status, lx->ctx, &given, lx->span, &a));
  ir_value text{};
  KX_TRY(pb_value_require_ptr_ir(status, lx->ctx, &a, lx->span, &text));
  ir_value own = text;
  if (!pb_value_owns_text(&a)) {
    own = emit_call(lx, sv("bestof_strdup"), pb_ir_ptr(), &text, 1);
    // A VARIANT an operation made for the argument is done with.
    KX_TRY(pb_release_used_text(status, lx->ctx, &a, &text, lx->span));
  }
  if (!p->by_reference) {
    *out = own;
    if (!pb_param_handed_over(r, p)) release_after(after, own, false);
    return comp_status_ok(status);
  }
  u32 hold = 0;
  *out = lend_made(lx, own, false, &hold);
  after->push_back({after_kind::free_text_in_slot, *out, nullptr, {}, 0, PB_TYPE_INVALID, hold});
  return comp_status_ok(status);
}

// A fixed buffer is lent only when it holds at least what the parameter may
// write into it; otherwise a buffer of the parameter's own size holding a
// copy of the text.
comp_status pass_buffer(comp_status* status, pb_expr_lexer* lx, const pb_param* p, const pb_value& given,
                        ir_value* out) {
  pb_lower_ctx* ctx = lx->ctx;
  pb_value a{};  // a wide text as its UTF-8 form, which the copy reads
  KX_TRY(pb_value_wide_to_text(status, ctx, &given, lx->span, &a));
  ir_value text{};
  KX_TRY(pb_value_require_ptr_ir(status, ctx, &a, lx->span, &text));
  pb_type buffer_type = p->type;
  ir_value buffer = pb_emit_entry_block(ctx, pb_type_byte_size(&buffer_type), lx->span);
  i64 n = buffer_type.fixed_length > 0 ? buffer_type.fixed_length : 8;
  ir_value args[3] = {buffer, text, const_i64(n)};
  emit_call(lx, sv(p->type.kind == PB_TYPE_WSTRINGZ ? "bestof_wstrcpy_n" : "bestof_strcpy_n"), pb_ir_ptr(), args, 3);
  *out = buffer;
  return pb_release_used_text(status, ctx, &a, &text, lx->span);
}

// A number for a number parameter (a VARIANT gives its value), as the
// parameter's kind travels: f64, a CUR's scaled form, else i64.
comp_status pass_number(comp_status* status, pb_expr_lexer* lx, pb_type_kind kind, bool by_ref, const pb_value& a,
                        ir_value* out) {
  pb_lower_ctx* ctx = lx->ctx;
  ir_value v{};
  if (pb_type_kind_is_float(kind)) {
    KX_TRY(pb_value_require_float_ir(status, ctx, &a, lx->span, &v));
  } else if (kind == PB_TYPE_CUR) {
    KX_TRY(pb_value_require_cur_ir(status, ctx, &a, lx->span, &v));
  } else {
    KX_TRY(pb_value_require_int_ir(status, ctx, &a, lx->span, &v));
    v = as_i64(lx, v);
  }
  KX_TRY(pb_release_used_text(status, ctx, &a, &a.ir, lx->span));
  *out = by_ref && pb_type_kind_is_float(kind) ? lend_place(lx, kind, v) : emit_passed_value(lx, by_ref, pb_ir_i64(), v);
  return comp_status_ok(status);
}

// An array element's cell, whatever the element's kind.
constexpr u64 kElementCellBytes = 8;

// Whether a text place (of `held` kind, `length` characters for a STRING
// * n or WSTRING * n) is lent itself to the BYREF text parameter `p`: a
// fixed text keeps its buffer for its life, which a parameter of another
// length would replace, so it is lent only to a parameter of its own kind
// and length, and otherwise goes as a temporary stored back.
bool lends_text_place(const pb_param* p, pb_type_kind held, i64 length) {
  if (!pb_type_kind_is_text(held)) return false;
  return length <= 0 || (held == p->type.kind && length == p->type.fixed_length);
}

// Whether a BYREF parameter of `p`'s kind can take the address the value
// was read from: a place whose slot holds that kind, or a fixed buffer at
// least as large as the parameter's. An array element's cell is the place
// itself where it holds what the routine reads and writes.
bool place_fits_param(const pb_param* p, const pb_value& a) {
  pb_type_kind kind = p->type.kind;
  bool buffer = kind == PB_TYPE_STRINGZ || kind == PB_TYPE_WSTRINGZ;
  bool buffer_fits = !buffer || (p->type.fixed_length > 0 && a.address_length >= p->type.fixed_length) ||
                     pb_abi_lends_whole_text(p);
  bool cell_fits = !a.from_element || !is_number_kind(kind) || pb_abi_place_holds(kind, kElementCellBytes);
  bool text_fits = !pb_type_kind_is_text(kind) || lends_text_place(p, a.address_kind, a.address_length);
  return pb_value_has_address(&a) && !a.is_udt_address && slot_class(kind) == slot_class(a.address_kind) &&
         buffer_fits && cell_fits && text_fits;
}

// An array element is lent to a routine of the program as a copy: the
// routine may give the array other elements (REDIM or ERASE of a GLOBAL, of
// the array passed beside it, or of a fixed array's copy lent with it) while
// a reference into the old block would live. A DLL's routine cannot, and
// gets the element itself (a buffer it fills may span several elements).
bool element_lent_as_copy(const pb_routine* r, const pb_value& a) {
  return a.from_element && a.read_from && !(r->declare_only && r->library.length > 0);
}

// The parameter kinds a temporary can be lent for and stored back from.
bool stores_back(pb_type_kind kind) {
  return is_number_kind(kind) || kind == PB_TYPE_POINTER || pb_type_kind_is_text(kind) ||
         kind == PB_TYPE_VARIANT || kind == PB_TYPE_STRINGZ || kind == PB_TYPE_WSTRINGZ;
}

// A BYREF argument that is not lent as it is (an array element, or a
// variable of another kind than the parameter's) goes as a temporary of the
// parameter's kind holding its value; when the routine returns, what the
// temporary then holds is stored back into the place by that place's own
// rules (converted, cut to a fixed length, through a fresh subscript test),
// so the routine's write is kept.
comp_status lend_temporary(comp_status* status, pb_expr_lexer* lx, const pb_param* p, const pb_value& a,
                           ir_value* out, std::vector<after_call>* after) {
  pb_lower_ctx* ctx = lx->ctx;
  pb_type_kind kind = p->type.kind;
  u32 hold = 0;
  bool whole_text = pb_abi_lends_whole_text(p);
  if (whole_text) {
    KX_TRY(pb_abi_whole_text_block(status, lx->ctx, kind, &a, lx->span, out));
  } else if (pb_type_kind_is_text(kind)) {
    pb_value narrowed{};  // a wide text as its UTF-8 form
    KX_TRY(pb_value_wide_to_text(status, ctx, &a, lx->span, &narrowed));
    ir_value text{};
    KX_TRY(pb_value_require_ptr_ir(status, ctx, &narrowed, lx->span, &text));
    ir_value own = text;
    if (!pb_value_owns_text(&narrowed)) {
      own = emit_call(lx, sv("bestof_strdup"), pb_ir_ptr(), &text, 1);
      KX_TRY(pb_release_used_text(status, ctx, &narrowed, &text, lx->span));
    }
    *out = lend_made(lx, own, false, &hold);
  } else if (kind == PB_TYPE_VARIANT) {
    ir_value handle{};
    KX_TRY(pb_make_variant(status, ctx, &a, &lx->span, &handle));
    *out = lend_made(lx, handle, true, &hold);
  } else if (kind == PB_TYPE_STRINGZ || kind == PB_TYPE_WSTRINGZ) {
    KX_TRY(pass_buffer(status, lx, p, a, out));
  } else {
    KX_TRY(pass_number(status, lx, kind, true, a, out));
  }
  after->push_back({after_kind::store_back, *out, a.read_from, a, 0, kind, hold, whole_text});
  return comp_status_ok(status);
}

// What a slot lent for a text or VARIANT made for the call holds once the
// routine has returned. Its pending hold ends there: from then on the
// statement owns what it holds, and a later error does not release it.
ir_value take_lent(pb_expr_lexer* lx, const after_call& a) {
  ir_value held = emit_load(lx, a.place, pb_ir_ptr());
  pb_pending_end(lx->ctx, a.hold, lx->span);
  return held;
}

// Whether a record field can be lent itself to the BYREF parameter `p`:
// it holds the parameter's kind in the parameter's width (a number of the
// same kind in a place that holds what the routine reads and writes,
// pb_abi_place_holds; a text for a STRING or WSTRING, a VARIANT), or it is
// a buffer of the same kind at least as large as the parameter's.
bool field_fits_param(const pb_param* p, const pb_udt_field* field) {
  pb_type_kind kind = p->type.kind;
  pb_type_kind held = field->type.kind;
  if (pb_type_kind_is_text(kind)) return lends_text_place(p, held, field->type.fixed_length);
  if (pb_abi_lends_whole_text(p)) return held == kind;
  if (kind == PB_TYPE_STRINGZ || kind == PB_TYPE_WSTRINGZ)
    return held == kind && p->type.fixed_length > 0 && field->type.fixed_length >= p->type.fixed_length;
  if (is_number_kind(kind)) return held == kind && pb_abi_place_holds(kind, pb_type_byte_size(&field->type));
  return held == kind && kind == PB_TYPE_VARIANT;
}

// A record field given to a BYREF parameter is the field itself (records do
// not move while a routine runs): what the routine stores there is in the
// field when it returns, a STRING * n field made n characters again then. A
// buffer field's text, read as a copy of its own, is not used.
comp_status lend_field(comp_status* status, pb_expr_lexer* lx, const pb_value& a, ir_value* out,
                       std::vector<after_call>* after) {
  const pb_udt_field* field = a.from_field;
  *out = emit_gep(lx, a.field_address, const_i64(0));
  if (pb_is_fixed_text(field->type))
    after->push_back({after_kind::fit_text, *out, nullptr, {}, field->type.fixed_length, field->type.kind});
  return pb_release_used_text(status, lx->ctx, &a, &a.ir, lx->span);
}

// What a temporary lent for a parameter of `a.param_kind` holds after the
// call, as a value: a text or VARIANT the temporary owned is handed over
// (the store takes it over or releases it).
comp_status value_in_temporary(comp_status* status, pb_expr_lexer* lx, const after_call& a, pb_value* out) {
  pb_type_kind kind = a.param_kind;
  const ir_value& place = a.place;
  pb_value v{};
  v.has_ir = 1;
  if (pb_type_kind_is_text(kind) || kind == PB_TYPE_VARIANT) {
    v.kind = PB_VALUE_STRING;
    v.is_variant = kind == PB_TYPE_VARIANT;
    v.owned = 1;
    v.ir = take_lent(lx, a);
  } else if (kind == PB_TYPE_STRINGZ) {
    v.kind = PB_VALUE_STRING;
    v.ir = place;
  } else if (kind == PB_TYPE_WSTRINGZ) {
    v.kind = PB_VALUE_WSTRING;
    v.ir = place;
    return pb_value_wide_to_text(status, lx->ctx, &v, lx->span, out);
  } else if (pb_type_kind_is_float(kind)) {
    v.kind = PB_VALUE_FLOAT;
    v.is_single = kind == PB_TYPE_SINGLE;
    v.ir = pb_load_slot(lx->ctx, place, kind, lx->span);
  } else if (kind == PB_TYPE_CUR) {
    v = pb_cur_value(lx->ctx, emit_load(lx, place, pb_ir_i64()), lx->span);
  } else {
    v.kind = PB_VALUE_INT;
    v.ir = pb_emit_wrap_to_kind(lx->ctx, kind, emit_load(lx, place, pb_ir_i64()), lx->span);
  }
  *out = v;
  return comp_status_ok(status);
}

// A GUID parameter gets an address: a BYREF one the caller's GUID place
// itself, else a copy of the GUID (a BYVAL one's the routine copies again;
// GUID$ of a text is lent as a temporary, as a constant is).
comp_status pass_guid(comp_status* status, pb_expr_lexer* lx, bool by_ref, const pb_value& a, ir_value* out) {
  ir_value source{};
  bool made = false;
  KX_TRY(pb_guid_address(status, lx->ctx, &a, lx->span, &source, &made));
  if (by_ref && !made) {
    *out = source;
    return comp_status_ok(status);
  }
  *out = pb_emit_entry_block(lx->ctx, 16, lx->span);
  pb_call_routine(lx->ctx, "bestof_guid_copy", pb_ir_void(), {*out, source}, &lx->span);
  if (made) pb_call_routine(lx->ctx, "bestof_str_free", pb_ir_void(), {source}, &lx->span);
  return comp_status_ok(status);
}

// Passes one argument by the parameter's rules: a BYREF parameter gets the
// address of the caller's variable when that variable's slot holds the
// parameter's kind, else a temporary stored back after the call (above); a
// number parameter a number, a STRING parameter a text the callee owns, a
// VARIANT parameter a VARIANT, a UDT parameter the record's address (a
// BYVAL record is copied by the callee). `p` is null for a routine known
// only by its name. What is to be done after the call is added to `after`.
comp_status pass_argument(comp_status* status, pb_expr_lexer* lx, const pb_routine* r, const pb_param* p,
                          const pb_value& a, ir_value* out, std::vector<after_call>* after) {
  bool by_ref = p && p->by_reference;
  pb_type_kind kind = p ? p->type.kind : PB_TYPE_INVALID;
  if (kind == PB_TYPE_UDT) {
    // The callee reads and writes a record of its parameter's TYPE.
    if (!a.is_udt_address || !pb_value_has_address(&a) || !pb_sv_ieq(a.udt_name, p->type.name))
      return report_parameter(status, lx, r, p, "UDT", "a UDT variable of its TYPE");
    *out = emit_gep(lx, a.address, const_i64(0));
    return comp_status_ok(status);
  }
  if (kind == PB_TYPE_GUID) return pass_guid(status, lx, by_ref, a, out);
  if (is_text_value(a) && is_number_kind(kind))
    return report_parameter(status, lx, r, p, "numeric", "a numeric argument");
  if (!is_text_value(a) && !a.is_variant && pb_type_kind_is_text(kind))
    return report_parameter(status, lx, r, p, "STRING", "a text argument");
  if (by_ref && a.from_field) {
    if (field_fits_param(p, a.from_field)) return lend_field(status, lx, a, out, after);
    if (stores_back(kind)) return lend_temporary(status, lx, p, a, out, after);
  }
  bool lends_place = by_ref && place_fits_param(p, a);
  if (by_ref && a.read_from && !a.is_udt_address && stores_back(kind) &&
      (!lends_place || element_lent_as_copy(r, a)))
    return lend_temporary(status, lx, p, a, out, after);
  if (kind == PB_TYPE_VARIANT)
    return pass_variant(status, lx, p, pb_param_handed_over(r, p), a, out, after);
  bool buffer = kind == PB_TYPE_STRINGZ || kind == PB_TYPE_WSTRINGZ;
  if (lends_place) {
    *out = emit_gep(lx, a.address, const_i64(0));
    // The routine stores whole texts through the reference: a STRING * n
    // variable is made n characters again after it.
    if (pb_type_kind_is_text(kind) && a.address_length > 0 && pb_type_kind_is_text(a.address_kind))
      after->push_back({after_kind::fit_text, *out, nullptr, {}, a.address_length, a.address_kind});
    return comp_status_ok(status);
  }
  // A text for a buffer parameter goes as a text of the buffer's own
  // encoding: with a length, a buffer of that length holding what the kind
  // holds of it (n - 1 characters); BYREF without a length the whole of
  // it, BYVAL as its address, a narrow text for a WSTRINGZ as its UTF-16
  // copy.
  bool fixed_buffer = buffer && p->type.fixed_length > 0;
  if (fixed_buffer && !by_ref && is_text_value(a)) return pass_buffer(status, lx, p, a, out);
  bool wide_copy = buffer && !fixed_buffer && !by_ref && kind == PB_TYPE_WSTRINGZ && is_text_value(a) &&
                   a.kind != PB_VALUE_WSTRING;
  if ((by_ref && pb_abi_lends_whole_text(p)) || wide_copy) {
    KX_TRY(pb_abi_whole_text_block(status, lx->ctx, kind, &a, lx->span, out));
    after->push_back({after_kind::release_value, *out, nullptr, {}, 0, PB_TYPE_INVALID, 0, true});
    return comp_status_ok(status);
  }
  if (buffer && !by_ref && kind == PB_TYPE_STRINGZ && a.kind == PB_VALUE_WSTRING) {
    pb_value narrowed{};
    KX_TRY(pb_value_wide_to_text(status, lx->ctx, &a, lx->span, &narrowed));
    return pass_argument(status, lx, r, p, narrowed, out, after);
  }
  if (by_ref && buffer) return pass_buffer(status, lx, p, a, out);
  if (pb_type_kind_is_text(kind)) return pass_text(status, lx, r, p, a, out, after);
  if (is_number_kind(kind) || (!is_text_value(a) && !a.is_variant))
    return pass_number(status, lx, kind, by_ref, a, out);
  // A text or VARIANT for a parameter of another kind (a pointer, a BYVAL
  // buffer) or for a routine known only by its name goes as its address: a
  // VARIANT's handle, a text's bytes, released after the call when made for it.
  if (a.is_variant && a.has_ir) *out = a.ir;
  else KX_TRY(pb_value_require_ptr_ir(status, lx->ctx, &a, lx->span, out));
  if (a.owned) after->push_back({after_kind::release_value, *out, nullptr, a, 0});
  return comp_status_ok(status);
}

// An optional parameter the call leaves out: its default, else an empty
// text, 0 or an empty VARIANT; a BYREF one in a slot of the caller's.
comp_status pass_missing(comp_status* status, pb_expr_lexer* lx, const pb_routine* r, const pb_param* p,
                         ir_value* out, std::vector<after_call>* after) {
  if (pb_param_is_array(p)) return pb_report_named(status, lx->ctx, lx->span, "missing array argument in BASIC call", r->name);
  if (p->has_default) {
    pb_value d{};
    KX_TRY(pb_eval_expr(status, lx->ctx, p->default_text, lx->span, &d));
    return pass_argument(status, lx, r, p, d, out, after);
  }
  pb_type_kind kind = p->type.kind;
  if (pb_type_kind_is_text(kind)) {
    pb_value empty{};
    empty.kind = PB_VALUE_STRING;
    empty.is_string_const = 1;
    return pass_text(status, lx, r, p, empty, out, after);
  }
  if (kind == PB_TYPE_VARIANT && p->by_reference) {
    *out = lend_slot(lx, pb_ir_ptr(), null_ptr());
    after->push_back({after_kind::clear_variant_in_slot, *out, nullptr, {}, 0});
    return comp_status_ok(status);
  }
  if (kind == PB_TYPE_VARIANT) *out = null_ptr();  // an empty VARIANT
  else if (pb_type_kind_is_float(kind)) *out = p->by_reference ? lend_place(lx, kind, const_f64(0.0)) : const_f64(0.0);
  else if (kind == PB_TYPE_UDT) *out = null_ptr();
  else *out = emit_passed_value(lx, p->by_reference, pb_ir_i64(), const_i64(0));
  return comp_status_ok(status);
}

// An array argument goes to its parameter as a descriptor
// (pb_array_descriptor_word) that holds the addresses of the array's own
// cells: the parameter is the caller's array itself, and a REDIM or ERASE
// through it is what every other name of the array (a GLOBAL, another
// parameter lent the same array) sees at once. A fixed array lends cells
// made for the call that hold its bounds, which do not change: the
// descriptor says they are fixed, and a REDIM through the parameter raises
// error 10.
comp_status pass_array_argument(comp_status* status, pb_expr_lexer* lx, const pb_param* p, const pb_value& a,
                                ir_value* out) {
  pb_lower_ctx* ctx = lx->ctx;
  pb_var* var = (a.kind == PB_VALUE_POINTER && a.is_pointer_const && a.pointer_index == 0)
                    ? pb_find_var(ctx, a.pointer_target)
                    : nullptr;
  if (!var || var->type.kind != PB_TYPE_ARRAY || !var->has_storage)
    return report(status, lx, "array parameter requires an array argument written name()");
  if (pb_array_element_kind(var) != p->type.kind)
    return report(status, lx, "array argument's element type differs from its parameter's");
  if (pb_array_rank(var) > 1) return report(status, lx, "an array argument must have one dimension");
  if (var->subscript_shift != 0)
    return report(status, lx, "an array declared with a negative lower bound cannot be an array argument");
  ir_value words[PB_DESCRIPTOR_WORDS];
  if (var->is_dynamic_array) {
    words[PB_DESCRIPTOR_DATA] = var->array_data;
    words[PB_DESCRIPTOR_COUNT] = var->array_count;
    words[PB_DESCRIPTOR_LOWER] = var->array_lower;
    // An array parameter passed on lends what it was lent.
    words[PB_DESCRIPTOR_FIXED] =
        var->array_fixed.id != 0 ? emit_load(lx, var->array_fixed, pb_ir_i64()) : const_i64(0);
  } else {
    pb_array_bounds bounds{};
    if (!pb_array_bounds_of(ctx, var, lx->span, &bounds))
      return report(status, lx, "array parameter requires an array argument written name()");
    ir_value cells = entry_slot(ctx, ir_type{IR_TYPE_PTR, 3 * 64, 0}, lx->span);
    const ir_value fixed_words[3] = {bounds.data, as_i64(lx, bounds.count), as_i64(lx, bounds.lower)};
    for (i64 w = 0; w < 3; ++w) {
      words[w] = w == 0 ? cells : emit_gep(lx, cells, const_i64(w * 8));
      KX_TRY(ir_builder_emit_store(status, builder(lx), &words[w], &fixed_words[w], &lx->span));
    }
    words[PB_DESCRIPTOR_FIXED] = const_i64(1);
  }
  ir_value descriptor = entry_slot(ctx, ir_type{IR_TYPE_PTR, PB_DESCRIPTOR_WORDS * 64, 0}, lx->span);
  for (i64 w = PB_DESCRIPTOR_DATA; w < PB_DESCRIPTOR_WORDS; ++w) {
    ir_value at = w == 0 ? descriptor : emit_gep(lx, descriptor, const_i64(w * 8));
    KX_TRY(ir_builder_emit_store(status, builder(lx), &at, &words[w], &lx->span));
  }
  pb_note_lent_array(ctx, var, descriptor);
  *out = descriptor;
  return comp_status_ok(status);
}

comp_status finish_step(comp_status* status, pb_expr_lexer* lx, const after_call& a) {
  pb_lower_ctx* ctx = lx->ctx;
  switch (a.kind) {
    case after_kind::release_value:
      return pb_release_used_text(status, ctx, &a.value, &a.place, lx->span);
    case after_kind::free_text_in_slot: {
      ir_value text = take_lent(lx, a);
      return pb_emit_string_free_value(status, ctx, &text, lx->span);
    }
    case after_kind::clear_variant_in_slot: {
      ir_value handle = take_lent(lx, a);
      emit_call(lx, sv("bestof_variant_clear"), pb_ir_void(), &handle, 1);
      return comp_status_ok(status);
    }
    case after_kind::fit_text: {
      pb_type place = pb_type_from_kind(a.param_kind);
      place.fixed_length = a.length;
      pb_fix_text_at(ctx, a.place, place, lx->span);
      return comp_status_ok(status);
    }
    case after_kind::store_back: {
      pb_value v{};
      KX_TRY(value_in_temporary(status, lx, a, &v));
      if (a.value.from_element)
        return pb_array_store_back(status, ctx, a.var, a.value.element_position, &v, lx->span);
      if (a.value.from_field && !a.var)
        return pb_store_field(status, ctx, a.value.field_address, a.value.from_field, &v, lx->span);
      return pb_store_scalar(status, ctx, a.var, &v, &lx->span);
    }
  }
  internal_error("finish_step", "after-call step %d is not known", static_cast<int>(a.kind));
}

comp_status finish_argument(comp_status* status, pb_expr_lexer* lx, const after_call& a) {
  KX_TRY(finish_step(status, lx, a));
  if (a.frees_place) emit_call(lx, sv("free"), pb_ir_void(), &a.place, 1);
  return comp_status_ok(status);
}

// Points the lexer's span at one argument for the time it is passed, so a
// refusal names the argument.
struct argument_span {
  pb_expr_lexer* lx;
  text_span saved;
  argument_span(pb_expr_lexer* l, const std::vector<string_view>* places, u64 i) : lx(l), saved(l->span) {
    if (places && i < places->size()) lx->span = pb_expr_span_of(lx, (*places)[i]);
  }
  ~argument_span() { lx->span = saved; }
  argument_span(const argument_span&) = delete;
  argument_span& operator=(const argument_span&) = delete;
};

}  // namespace

string_view pb_routine_symbol(pb_frontend* fe, const pb_routine* routine) {
  if (!routine->declare_only) return routine->name;
  string_view target = routine->alias.length > 0 ? routine->alias : routine->name;
  // A routine of a DLL is reached through its import slot; one declared
  // without LIB is defined by another object of the link under its alias.
  if (routine->library.length == 0) return target;
  return pb_join_sv(fe->module->arena, sv("__imp_"), target);
}

namespace {

// The number of arguments a call of `name` passes: those written, and the
// optional parameters after them. A parameter that is neither written nor
// optional would read whatever its register holds, and an argument the
// routine does not take would be lost. Either is refused naming the routine:
// an extra argument where it stands, a missing one at the call.
comp_status count_arguments(comp_status* status, pb_expr_lexer* lx, string_view name, const pb_routine* r,
                            u64 written, const std::vector<string_view>* places, u64* count) {
  *count = written;
  if (!r) return comp_status_ok(status);
  if (written > r->params.count && !r->takes_more) {
    argument_span at(lx, places, r->params.count);
    return pb_report_named(status, lx->ctx, lx->span, "extra argument in BASIC call", name);
  }
  for (u64 i = written; i < r->params.count; ++i) {
    if (!vector_get<pb_param>(&r->params, i)->optional) break;
    ++*count;
  }
  if (*count < r->params.count)
    return pb_report_named(status, lx->ctx, pb_expr_span_of(lx, name), "missing argument in BASIC call", name);
  return comp_status_ok(status);
}

// A constant lent to a BYREF parameter is lent as a temporary copy, as a
// literal is: a CONST whose value is read from its place gives the callee
// a copy of it, whose changes are lost.
pb_value constant_lent_as_copy(const pb_value& a) {
  if (!a.read_from || !a.read_from->is_constant) return a;
  pb_value copy = a;
  copy.address = ir_value{};
  copy.has_address = 0;
  copy.address_kind = PB_TYPE_INVALID;
  copy.address_length = 0;
  copy.read_from = nullptr;
  return copy;
}

// `places` holds the text of each written argument (or is null), where a
// refusal of that argument is reported.
comp_status user_call(comp_status* status, pb_expr_lexer* lx, string_view name, vector* args,
                      const std::vector<string_view>* places, pb_value* out) {
  pb_lower_ctx* ctx = lx->ctx;
  pb_routine* r = pb_find_function(ctx->fe, name);
  // `Twice#(3)` of `FUNCTION Twice&`: the suffix names the result's type.
  if (r && !r->is_sub && pb_refuse_suffix_of_use(status, ctx->fe, name, pb_routine_result_place(r),
                                                 "the FUNCTION gives", lx->span))
    return comp_status_fail(status, STATUS_REPORTED, "suffix of another type");
  u64 written = args ? args->count : 0;
  u64 count = 0;
  KX_TRY(count_arguments(status, lx, name, r, written, places, &count));
  if (count > 16) return report(status, lx, "too many arguments in one call (at most 16)");
  ir_value irs[16];
  std::vector<after_call> after;
  for (u64 i = 0; i < count; ++i) {
    const pb_param* p = (r && i < r->params.count) ? vector_get<pb_param>(&r->params, i) : nullptr;
    ir_value made{};
    if (i >= written) {
      KX_TRY(pass_missing(status, lx, r, p, &made, &after));
    } else {
      const pb_value& a = *vector_get<pb_value>(args, i);
      argument_span at(lx, places, i);
      if (p && p->by_reference && p->type.kind == PB_TYPE_UDT && a.in_parentheses)
        return pb_report_named(status, ctx, lx->span,
                               "a BYREF record parameter takes the record itself, not a copy in parentheses",
                               places && i < places->size() ? (*places)[i] : name);
      // A BYREF parameter lends the callee the caller's place, which it may
      // change: an array written without its subscript is no such place.
      string_view written_arg = places && i < places->size() ? pb_trim((*places)[i]) : string_view{};
      const pb_var* named = pb_is_variable_name(written_arg) ? pb_find_var(ctx, written_arg) : nullptr;
      if (p && p->by_reference && !pb_param_is_array(p) && named && pb_store_refusal(named) == PB_STORE_INTO_ARRAY)
        return pb_report_named(status, ctx, pb_span_of(ctx->fe, written_arg, lx->span), PB_STORE_INTO_ARRAY,
                               written_arg);
      if (p && pb_param_is_array(p)) KX_TRY(pass_array_argument(status, lx, p, a, &made));
      else KX_TRY(pass_argument(status, lx, r, p, constant_lent_as_copy(a), &made, &after));
    }
    irs[i] = pb_abi_pass_argument(ctx, r, p, made, lx->span);
  }
  // A routine of the program with OPTIONAL parameters is told which of
  // them this call leaves out (ISMISSING), just before the call.
  if (r && !r->declare_only && pb_routine_has_optional(r)) {
    u64 missing = 0;
    for (u64 i = written; i < count && i < 64; ++i) missing |= u64{1} << i;
    ir_value mask = const_i64(static_cast<i64>(missing));
    emit_call(lx, sv("bestof_arguments_missing"), pb_ir_void(), &mask, 1);
  }
  // A routine known only by its name is taken to return an integer.
  string_view callee = r ? pb_routine_symbol(ctx->fe, r) : pb_arena_sv(lexer_arena(lx), name);
  ir_value result = emit_call(lx, callee, r ? pb_abi_result_type(r) : pb_ir_i64(), irs, count);
  // Temporaries are stored back last, once every other argument is done
  // with.
  for (const after_call& a : after)
    if (a.kind != after_kind::store_back) KX_TRY(finish_argument(status, lx, a));
  for (const after_call& a : after)
    if (a.kind == after_kind::store_back) KX_TRY(finish_argument(status, lx, a));
  *out = pb_abi_take_result(ctx, r, result, lx->span);
  return comp_status_ok(status);
}

// Where the current token starts in the lexer's text (a string token's text
// is its contents, after the opening quote).
const char* token_start(const pb_expr_lexer* lx) {
  if (lx->token.kind == PB_TOK_STRING && lx->token.string_value.data) return lx->token.string_value.data - 1;
  return lx->token.text.data;
}

// The fresh values an expression holds while it evaluates more of itself,
// noted as pending (pb_pending_hold) until they are used: the notes end, in
// reverse order, when this goes out of scope.
class pending_notes {
 public:
  pending_notes(pb_lower_ctx* ctx, text_span span) : ctx_(ctx), span_(span) {}
  ~pending_notes() { end(); }
  pending_notes(const pending_notes&) = delete;
  pending_notes& operator=(const pending_notes&) = delete;
  void hold(const pb_value& value) {
    if (u32 h = pb_pending_hold(ctx_, value, span_)) holds_.push_back(h);
  }
  void end() {
    while (!holds_.empty()) {
      pb_pending_end(ctx_, holds_.back(), span_);
      holds_.pop_back();
    }
  }

 private:
  pb_lower_ctx* ctx_;
  text_span span_;
  std::vector<u32> holds_;
};

// Whether what is left of the expression, up to the bracket that closes the
// current one, names a routine of the program: a routine run there may store
// into the place a text was read from, freeing that text.
bool rest_runs_program_code(const pb_expr_lexer* lx) {
  pb_expr_lexer scan = *lx;
  u32 depth = 0;
  if (!lx->ctx || !lx->ctx->fe) return false;
  for (; scan.token.kind != PB_TOK_END; pb_expr_next(&scan)) {
    pb_token_kind kind = scan.token.kind;
    if (kind == PB_TOK_LPAREN || kind == PB_TOK_LBRACKET) {
      ++depth;
    } else if (kind == PB_TOK_RPAREN || kind == PB_TOK_RBRACKET) {
      if (depth == 0) return false;
      --depth;
    } else if (kind == PB_TOK_NAME && pb_find_function(lx->ctx->fe, scan.token.text)) {
      return true;
    }
  }
  return false;
}


// A text read from a variable, element or field is that place's own text,
// valid until the place is stored into. When a routine of the program runs
// before the text is used (`g & F()` where F assigns g, or frees the array
// it came from), the text is taken as a copy of its own first, which its
// user frees as it frees any text made for it.
// A VARIANT read from a place is that place's handle, which a store there
// changes or frees: it is copied into a VARIANT of its own the same way.
comp_status hold_read_text(comp_status* status, pb_expr_lexer* lx, pb_value* v) {
  if (v->kind != PB_VALUE_STRING || !v->has_ir || v->ir.id == 0 || v->owned || v->is_string_const)
    return comp_status_ok(status);
  if (!rest_runs_program_code(lx)) return comp_status_ok(status);
  if (v->is_variant) {
    ir_value args[2] = {null_ptr(), v->ir};
    v->ir = emit_call(lx, sv("bestof_variant_copy"), pb_ir_ptr(), args, 2);
  } else {
    ir_value text = v->ir;
    v->ir = emit_call(lx, sv("bestof_strdup"), pb_ir_ptr(), &text, 1);
  }
  v->owned = 1;
  v->has_address = 0;
  v->address = ir_value{};
  return comp_status_ok(status);
}

// A value written in its own parentheses is an expression: it names no
// place any more, so a BYREF parameter given `(i)` gets a temporary holding
// i's value and i keeps its own. A text read from a place is taken as a
// copy of its own where a routine run later in the expression could store
// into that place. A record stays the record itself, marked, so that a
// BYREF record parameter can refuse it.
comp_status as_expression(comp_status* status, pb_expr_lexer* lx, pb_value* v) {
  if (v->is_udt_address) {
    v->in_parentheses = 1;
    return comp_status_ok(status);
  }
  KX_TRY(hold_read_text(status, lx, v));
  v->address = ir_value{};
  v->has_address = 0;
  v->address_kind = PB_TYPE_INVALID;
  v->address_length = 0;
  v->read_from = nullptr;
  v->from_element = 0;
  v->element_position = ir_value{};
  v->from_field = nullptr;
  v->field_address = ir_value{};
  return comp_status_ok(status);
}

// Whether argument `index` of a call of `callee` (null for a builtin) is
// taken as a copy of its own when a later argument runs program code: a
// builtin's text argument and a BYVAL STRING parameter's are; a BYREF
// parameter is the caller's place itself.
bool argument_holds_text(const pb_routine* callee, u64 index) {
  if (!callee) return true;
  if (index >= callee->params.count) return false;
  const pb_param* p = vector_get<pb_param>(&callee->params, index);
  return !p->by_reference && (pb_type_kind_is_text(p->type.kind) || p->type.kind == PB_TYPE_VARIANT) &&
         !pb_param_is_array(p);
}

// The argument list after '(' (see pb_parse_argument_list); `places`, when
// given, receives the text of each argument; `callee` is the routine of the
// program called, null for a builtin. `written` is the list's text in the
// line when the lexer reads a copy of it.
comp_status parse_arguments(comp_status* status, pb_expr_lexer* lx, vector* out, std::vector<string_view>* places,
                            const pb_routine* callee, string_view written = {}) {
  if (!lx || !out) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pb_parse_argument_list");
  KX_TRY(vector_init(status, out, pb_scratch_arena(lx->ctx), sizeof(pb_value), 4));
  if (lx->token.kind == PB_TOK_RPAREN) {
    pb_expr_next(lx);
    return comp_status_ok(status);
  }
  // An argument made fresh is pending while the later ones are evaluated.
  pending_notes pending(lx->ctx, lx->span);
  while (true) {
    if (lx->token.kind == PB_TOK_END) return report(status, lx, "argument list without its closing ')'");
    // "S 1, , 4": an argument left out, which no parameter takes.
    if (lx->token.kind == PB_TOK_COMMA || (out->count > 0 && lx->token.kind == PB_TOK_RPAREN)) {
      const char* message = "argument left out between commas in BASIC call";
      if (!callee) return pb_expr_report_token(status, lx, message);
      return pb_report_named(status, lx->ctx, pb_span_of(lx->ctx->fe, lx->token.text, lx->span), message, callee->name);
    }
    const char* start = token_start(lx);
    // How an argument is passed is its parameter's: BYVAL or BYREF before
    // an argument would otherwise read as an unknown variable.
    if (lx->token.kind == PB_TOK_NAME &&
        (pb_sv_ieq_cstr(lx->token.text, "BYVAL") || pb_sv_ieq_cstr(lx->token.text, "BYREF")) &&
        !pb_find_var(lx->ctx, lx->token.text))
      return pb_expr_report_token(status, lx,
                                  "BYVAL and BYREF are written in the routine's header, not before an argument");
    pb_value v{};
    KX_TRY(pb_parse_expression(status, lx, &v));
    // An element lent BYREF goes as a copy of what it held here (a routine
    // run by a later argument may free its block).
    if (lx->token.kind == PB_TOK_COMMA && (argument_holds_text(callee, out->count) || v.from_element))
      KX_TRY(hold_read_text(status, lx, &v));
    KX_TRY(vector_push(status, out, &v));
    pending.hold(v);
    const char* end = token_start(lx);
    if (places) places->push_back(start && end >= start ? pb_trim(string_view{start, static_cast<u64>(end - start)})
                                                        : string_view{});
    if (lx->token.kind == PB_TOK_COMMA) {
      pb_expr_next(lx);
      continue;
    }
    if (lx->token.kind == PB_TOK_RPAREN) {
      pb_expr_next(lx);
      return comp_status_ok(status);
    }
    // A list written without parentheses to the statement's end ("Show 3
    // junk"): the word after an argument is what the statement left.
    if (written.data && pb_begins_word(lx->token.text)) {
      const char* at = token_start(lx);
      const u64 offset = at && at >= lx->text.data ? static_cast<u64>(at - lx->text.data) : written.length;
      if (offset < written.length) {
        string_view left{written.data + offset, written.length - offset};
        if (pb_ends_statement(lx->ctx, left)) return pb_check_statement_end(status, lx->ctx->fe, lx->span, left);
      }
    }
    return pb_expr_report_token(status, lx, "expected ',' or ')' in the argument list");
  }
}

// A value the statement drops: a text or VARIANT handed over is released.
comp_status drop_result(comp_status* status, pb_lower_ctx* ctx, const pb_value& result, text_span span) {
  if (!result.owned) return comp_status_ok(status);
  return pb_release_used_text(status, ctx, &result, &result.ir, span);
}

}  // namespace

comp_status pb_emit_user_call(comp_status* status, pb_lower_ctx* ctx, string_view name, text_span span,
                              pb_value* out) {
  pb_expr_lexer lx{};
  lx.ctx = ctx;
  lx.span = span;
  pb_value result{};
  KX_TRY(user_call(status, &lx, name, nullptr, nullptr, &result));
  if (out) *out = result;
  else KX_TRY(drop_result(status, ctx, result, span));
  return comp_status_ok(status);
}

comp_status pb_emit_routine_call(comp_status* status, pb_lower_ctx* ctx, string_view name, string_view arguments,
                                 text_span span) {
  pb_expr_lexer lx{};
  lx.ctx = ctx;
  lx.span = span;
  // The list is read as the evaluator reads one after its '(' .
  lx.text = pb_join_sv(ctx->fe->module->arena, arguments, sv(")"));
  pb_expr_next(&lx);
  vector args{};
  std::vector<string_view> places;
  KX_TRY(parse_arguments(status, &lx, &args, &places, pb_find_function(ctx->fe, name), arguments));
  if (lx.token.kind != PB_TOK_END) return pb_expr_report_token(status, &lx, "unexpected text after the expression");
  // The arguments were read from a copy of the line's text: each is named
  // by its place in the line.
  for (string_view& place : places)
    if (place.data) place.data = arguments.data + (place.data - lx.text.data);
  pb_value result{};
  KX_TRY(user_call(status, &lx, name, &args, &places, &result));
  return drop_result(status, ctx, result, span);
}

namespace {

// The arguments of INPUT$ after its '(': a count, then an optional file
// number with or without its '#'.
comp_status parse_input_chars(comp_status* status, pb_expr_lexer* lx, string_view name, pb_value* out) {
  vector args{};
  KX_TRY(vector_init(status, &args, pb_scratch_arena(lx->ctx), sizeof(pb_value), 2));
  while (lx->token.kind != PB_TOK_RPAREN) {
    if (args.count > 0) {
      if (lx->token.kind != PB_TOK_COMMA)
        return pb_expr_report_token(status, lx, "expected ',' or ')' in the argument list");
      pb_expr_next(lx);
      if (lx->token.kind == PB_TOK_INVALID && lx->token.text.length == 1 && lx->token.text.data[0] == '#')
        pb_expr_next(lx);
    }
    if (lx->token.kind == PB_TOK_END) return report(status, lx, "argument list without its closing ')'");
    pb_value v{};
    KX_TRY(pb_parse_expression(status, lx, &v));
    KX_TRY(vector_push(status, &args, &v));
  }
  pb_expr_next(lx);
  return pb_builtin_call(status, lx, name, &args, out);
}

comp_status parse_call(comp_status* status, pb_expr_lexer* lx, string_view name, pb_value* out) {
  pb_lower_ctx* ctx = lx->ctx;
  pb_expr_next(lx);  // '('
  if ((pb_sv_ieq_cstr(name, "CODEPTR") || pb_sv_ieq_cstr(name, "FUNCPTR")) && lx->token.kind == PB_TOK_NAME) {
    string_view target = pb_arena_sv(lexer_arena(lx), lx->token.text);
    pb_value arg{};
    arg.kind = PB_VALUE_STRING;
    arg.is_string_const = 1;
    arg.text = target;
    arg.has_ir = 1;
    pb_make_string_literal(&arg.ir, ctx, target);
    pb_expr_next(lx);
    if (lx->token.kind != PB_TOK_RPAREN) return report(status, lx, "expected ')' after the routine name of CODEPTR");
    pb_expr_next(lx);
    vector args{};
    KX_TRY(vector_init(status, &args, pb_scratch_arena(lx->ctx), sizeof(pb_value), 1));
    KX_TRY(vector_push(status, &args, &arg));
    return pb_builtin_call(status, lx, name, &args, out);
  }
  // ISMISSING(p) of an OPTIONAL parameter: whether the caller left it out.
  if (pb_sv_ieq_cstr(name, "ISMISSING") && !pb_find_function(ctx->fe, name) && lx->token.kind == PB_TOK_NAME) {
    pb_expr_lexer ahead = *lx;
    string_view parameter = lx->token.text;
    pb_expr_next(&ahead);
    bool taken = false;
    if (ahead.token.kind == PB_TOK_RPAREN) KX_TRY(pb_is_missing(status, ctx, parameter, lx->span, &taken, out));
    if (taken) {
      *lx = ahead;
      pb_expr_next(lx);
      return comp_status_ok(status);
    }
  }
  // INPUT$(n, #f): the file number may be written with its '#', as the
  // file statements write it.
  if (pb_sv_ieq_cstr(name, "INPUT$") && !pb_find_function(ctx->fe, name)) return parse_input_chars(status, lx, name, out);
  // PEEK(VARIANT, p): a type word that no memory code has is refused as
  // written, before it would read as a variable or a product.
  if ((pb_sv_ieq_cstr(name, "PEEK") || pb_sv_ieq_cstr(name, "POKE")) && !pb_find_function(ctx->fe, name) &&
      token_start(lx)) {
    string_view rest{token_start(lx), static_cast<u64>(lx->text.data + lx->text.length - token_start(lx))};
    u64 end = pb_scan_find(rest, [&](u64 i, const pb_scan_state& at) {
      return at.parens == 0 && at.brackets == 0 && (rest.data[i] == ',' || rest.data[i] == ')');
    });
    KX_TRY(pb_refuse_memory_type(status, ctx, pb_sv_ieq_cstr(name, "PEEK") ? "PEEK" : "POKE",
                                 string_view{rest.data, end == PB_NPOS ? rest.length : end}, lx->span));
  }
  vector args{};
  std::vector<string_view> places;
  KX_TRY(parse_arguments(status, lx, &args, &places, pb_find_function(ctx->fe, name)));
  // A routine of the program hides the builtin of its name: a FUNCTION Max
  // or Tally is the one the program means. A SUB gives no value to use.
  if (const pb_routine* r = pb_find_function(ctx->fe, name)) {
    if (r->is_sub) return pb_report(status, ctx, pb_expr_span_of(lx, name), "a SUB has no value to use");
    return user_call(status, lx, name, &args, &places, out);
  }
  comp_status builtin;
  const comp_status called = pb_builtin_call(&builtin, lx, name, &args, out);
  if (comp_status_is_ok(called)) return comp_status_ok(status);
  if (called.code != STATUS_NOT_FOUND) return *status = called;
  // No routine of the program, no DECLARE and no builtin that takes these
  // arguments: refused here, where the name is written, instead of a call
  // of a symbol that the link cannot find.
  text_span at = pb_expr_span_of(lx, name);
  if (pb_builtin_is_known(name)) return pb_report_named(status, ctx, at, "builtin does not take these arguments", name);
  if (pb_find_macro(ctx->fe, name)) return pb_report_named(status, ctx, at, PB_MACRO_IN_EXPRESSION, name);
  return pb_report_named(status, ctx, at, "unknown function", name);
}

// ---------------------------------------------------------------------------
// Member access
// ---------------------------------------------------------------------------

u64 element_udt_size(pb_frontend* fe, const pb_type& type) {
  if (!type.element) return 8;
  pb_udt* udt = pb_find_struct(fe, type.element->name);
  return (udt && udt->size > 0) ? udt->size : 8;
}

comp_status container_method(comp_status* status, pb_expr_lexer* lx, pb_var* var, pb_value* out) {
  pb_lower_ctx* ctx = lx->ctx;
  bool udt = var->type.element != nullptr;
  pb_expr_next(lx);  // '.'
  if (lx->token.kind != PB_TOK_NAME) return report(status, lx, "expected method name after '.'");
  string_view method = pb_arena_sv(lexer_arena(lx), lx->token.text);
  pb_expr_next(lx);
  bool is_new = pb_sv_ieq_cstr(method, "NEW");
  if (udt && is_new) {
    // An empty argument list may follow: u.New and u.New() are the same.
    if (lx->token.kind == PB_TOK_LPAREN) {
      pb_expr_next(lx);
      if (lx->token.kind != PB_TOK_RPAREN) return report(status, lx, "expected ')' after container method arguments");
      pb_expr_next(lx);
    }
    const char* kind = pb_container_variant_suffix(var->type.name);
    char name[64];
    std::snprintf(name, sizeof name, "c_hlib_udt%s_new", kind ? kind : "arr");
    ir_value size = const_i64(static_cast<i64>(element_udt_size(ctx->fe, var->type)));
    ir_value handle = emit_call(lx, sv(name), pb_ir_ptr(), &size, 1);
    if (handle.id == 0) return report(status, lx, "UDT container New failed");
    *out = int_ir_value(handle);
    return comp_status_ok(status);
  }
  pb_container_call* call = pb_lookup_container_method(lexer_arena(lx), var->type.name, method, udt ? 1 : 0);
  if (!call) return report(status, lx, "unknown container method");
  ir_value irs[8];
  u64 n = 0;
  if (!is_new && !call->iterator) {
    ir_value handle = emit_load(lx, var->storage, pb_ir_ptr());
    if (var->by_reference) handle = emit_load(lx, handle, pb_ir_ptr());
    irs[n++] = handle;
  }
  ir_value buffer{};
  bool buffer_form = udt && call->returns_element;
  if (buffer_form) {
    pb_udt* u = var->type.element ? pb_find_struct(ctx->fe, var->type.element->name) : nullptr;
    if (u && u->size > 0) buffer = pb_emit_entry_block(ctx, u->size, lx->span);
    if (!u || u->size == 0 || buffer.id == 0) return report(status, lx, "UDT container result alloca failed");
  }
  bool parenthesised = lx->token.kind == PB_TOK_LPAREN;
  if (parenthesised) pb_expr_next(lx);
  for (u32 i = 0; i < call->arg_count; ++i) {
    pb_value a{};
    KX_TRY(pb_parse_expression(status, lx, &a));
    if (i + 1 < call->arg_count && lx->token.kind == PB_TOK_COMMA) pb_expr_next(lx);
    ir_value arg{};
    if (udt && call->element_args[i]) {
      if (!a.is_udt_address || a.address.id == 0)
        return report(status, lx, "container method requires a UDT variable argument");
      arg = emit_gep(lx, a.address, const_i64(0));
    } else if (a.kind == PB_VALUE_STRING && a.has_ir) {
      arg = a.ir;
    } else if (call->double_args[i]) {
      KX_TRY(pb_value_require_float_ir(status, ctx, &a, lx->span, &arg));
    } else {
      KX_TRY(pb_value_require_int_ir(status, ctx, &a, lx->span, &arg));
      arg = as_i64(lx, arg);
    }
    if (n >= 8) return report(status, lx, "too many arguments to container method");
    irs[n++] = arg;
  }
  if (parenthesised) {
    if (lx->token.kind != PB_TOK_RPAREN) return report(status, lx, "expected ')' after container method arguments");
    pb_expr_next(lx);
  }
  if (buffer_form) {
    if (n >= 8) return report(status, lx, "too many arguments to container method");
    irs[n++] = buffer;
  }
  ir_type ret = pb_ir_i64();
  if (buffer_form || call->result == 0) ret = pb_ir_void();
  else if (call->result == 9 || call->result == 10) ret = pb_ir_ptr();
  else if (call->result == 8) ret = pb_ir_f64();
  string_view fname{call->function, std::strlen(call->function)};
  if (fname.length > 79) fname.length = 79;
  ir_value result = emit_call(lx, fname, ret, irs, n);
  if (pb_sv_ieq_cstr(method, "FINAL")) {
    ir_value zero = null_ptr();
    KX_TRY(ir_builder_emit_store(status, builder(lx), &var->storage, &zero, &lx->span));
  }
  pb_value v{};
  v.has_ir = 1;
  if (buffer_form) {
    v.is_udt_address = 1;
    v.udt_name = var->type.element->name;
    v.address = buffer;
  } else {
    v.ir = result;
    if (call->result == 9 || call->result == 10) v.kind = PB_VALUE_STRING;
    else if (call->result == 8) v.kind = PB_VALUE_FLOAT;
    else if (call->result != 0) v.kind = PB_VALUE_INT;
  }
  *out = v;
  return comp_status_ok(status);
}

// A field is read with the width and kind it is stored with: narrow
// integers zero-extended to i64, a float as its place holds it.
pb_value read_field_value(pb_expr_lexer* lx, const ir_value& address, const pb_type& type) {
  switch (type.kind) {
    case PB_TYPE_STRINGZ: {
      // A buffer field gives its text up to its first zero byte, within its
      // size: a full buffer (GET # fills every byte) ends at its last byte.
      pb_value v{};
      v.kind = PB_VALUE_STRING;
      v.has_ir = 1;
      v.owned = 1;
      ir_value args[2] = {address, const_i64(static_cast<i64>(pb_type_byte_size(&type)))};
      v.ir = emit_call(lx, sv("bestof_strz_n"), pb_ir_ptr(), args, 2);
      return v;
    }
    case PB_TYPE_WSTRINGZ: {
      // A wide buffer field gives its units up to its first zero unit,
      // within its size, copied with a terminator into a buffer of the
      // routine's frame: a full field (GET # fills every unit) ends at its
      // last unit instead of running on through the next field.
      u64 units = pb_type_byte_size(&type) / 2;
      pb_value v{};
      v.kind = PB_VALUE_WSTRING;
      v.has_ir = 1;
      ir_value args[3] = {pb_emit_entry_block(lx->ctx, 2 * (units + 1), lx->span), address,
                          const_i64(static_cast<i64>(units))};
      v.ir = emit_call(lx, sv("bestof_wstrz_n"), pb_ir_ptr(), args, 3);
      return v;
    }
    case PB_TYPE_STRING:
    case PB_TYPE_WSTRING:
    case PB_TYPE_VARIANT: {
      // The field's text or VARIANT handle, borrowed; a STRING * n field
      // that holds no text yet gets its n blanks.
      pb_fix_text_at(lx->ctx, address, type, lx->span);
      pb_value v{};
      v.kind = PB_VALUE_STRING;
      v.is_variant = type.kind == PB_TYPE_VARIANT;
      v.has_ir = 1;
      v.ir = emit_load(lx, address, pb_ir_ptr());
      return v;
    }
    case PB_TYPE_SINGLE:
    case PB_TYPE_DOUBLE:
    case PB_TYPE_EXT: {
      pb_value v = float_ir_value(pb_load_slot(lx->ctx, address, type.kind, lx->span));
      v.is_single = type.kind == PB_TYPE_SINGLE;
      return v;
    }
    case PB_TYPE_BYTE:
    case PB_TYPE_BOOL:
    case PB_TYPE_WORD:
    case PB_TYPE_DWORD:
    case PB_TYPE_INTEGER:
    case PB_TYPE_LONG:
      return int_ir_value(as_i64(lx, emit_load(lx, address, pb_memory_int_type(&type))));
    case PB_TYPE_CUR:
      return pb_cur_value(lx->ctx, emit_load(lx, address, pb_ir_i64()), lx->span);
    default:
      return int_ir_value(emit_load(lx, address, pb_ir_i64()));
  }
}

// A field's value, with the field's type as the kind it was read from.
pb_value read_field(pb_expr_lexer* lx, const ir_value& address, const pb_type& type) {
  pb_value v = read_field_value(lx, address, type);
  v.address_kind = type.kind;
  pb_value_take_text_kind(&v, type.kind);
  return v;
}

// The text of a text equate: a string literal gives the text between its
// quotes ($T = "Hi" is Hi), any other value its text as written.
string_view equate_text(const pb_equate* e) {
  if (e->text_folded) return e->text_value;
  string_view t = pb_trim(e->text_value);
  if (t.length >= 2 && t.data[0] == '"' && t.data[t.length - 1] == '"') {
    bool single_literal = true;
    for (u64 i = 1; i + 1 < t.length; ++i) single_literal = single_literal && t.data[i] != '"';
    if (single_literal) return string_view{t.data + 1, t.length - 2};
  }
  return e->text_value;
}

// The bytes a value of the type takes where it is stored: a TYPE's size,
// a fixed text's length (STRING * 20 is 20, WSTRING * 20 40 bytes), the
// width of any other type.
u64 storage_size(pb_frontend* fe, const pb_type& type) {
  if (type.fixed_length > 0 && type.kind == PB_TYPE_STRING) return static_cast<u64>(type.fixed_length);
  if (type.fixed_length > 0 && type.kind == PB_TYPE_WSTRING) return 2 * static_cast<u64>(type.fixed_length);
  return pb_sizeof_type(fe, &type);
}

// The storage size of the variable, record field or array element that
// `inner` names ("v", "rec.field", "a(i)"); false when it names none. An
// element gives the bytes of its 8-byte cell that hold the value: all 8
// (an integer, a double, a handle), a SINGLE's first 4 (its float).
bool variable_storage_size(pb_lower_ctx* ctx, string_view inner, u64* size) {
  string_view rest = inner;
  string_view name = pb_scan_ident(&rest);
  rest = pb_trim(rest);
  pb_var* var = name.length > 0 ? pb_find_var(ctx, name) : nullptr;
  if (!var) return false;
  if (var->type.kind == PB_TYPE_ARRAY) {
    if (rest.length < 2 || rest.data[0] != '(' || pb_find_closing_paren(rest, 0) != rest.length - 1) return false;
    *size = pb_slot_ir_type(pb_array_element_kind(var)).bits / 8;
    return true;
  }
  if (rest.length == 0) {
    *size = storage_size(ctx->fe, var->type);
    return true;
  }
  if (rest.data[0] != '.') return false;
  string_view field_name = pb_trim(string_view{rest.data + 1, rest.length - 1});
  const pb_udt_field* field = pb_find_udt_field(pb_record_of(ctx, var), field_name);
  if (!field) return false;
  *size = storage_size(ctx->fe, field->type);
  return true;
}

// SIZEOF(...): a variable, a record field or an array element gives its
// storage size; any other text up to the matching ")" is read as a type,
// not evaluated: SIZEOF(LONG) + SIZEOF(BYTE) is 9, a TYPE gives its
// record's size. A text that names neither is refused.
comp_status parse_sizeof(comp_status* status, pb_expr_lexer* lx, pb_value* out) {
  // The walk starts inside the "(", so its first top-level ")" closes it.
  u64 close = pb_find_char_top(string_view{lx->text.data + lx->pos, lx->text.length - lx->pos}, ')');
  if (close == PB_NPOS) return report(status, lx, "expected ')' in the expression");
  close += lx->pos;
  string_view inner = pb_trim(string_view{lx->text.data + lx->pos, close - lx->pos});
  pb_type type{};
  u64 size = 0;
  if (!variable_storage_size(lx->ctx, inner, &size)) {
    if (!pb_type_text_names_type(lx->ctx->fe, inner, &type))
      return pb_report_named(status, lx->ctx, pb_expr_span_of(lx, inner),
                             "SIZEOF takes a type, a variable, a field or an element", inner);
    size = storage_size(lx->ctx->fe, type);
  }
  lx->pos = close + 1;
  pb_expr_next(lx);
  *out = pb_value_int_const(static_cast<i64>(size));
  return comp_status_ok(status);
}

comp_status member_access(comp_status* status, pb_expr_lexer* lx, string_view name, pb_var* var, pb_value* out) {
  pb_lower_ctx* ctx = lx->ctx;
  if (var && var->type.kind == PB_TYPE_CONTAINER && var->has_storage) return container_method(status, lx, var, out);
  // A field of a variable that is not declared, or that is no record, names
  // no value: refused, never read as 0.
  if (!var) {
    const char* message = pb_declarations_required(ctx) ? PB_UNDECLARED_VARIABLE : "record variable is not declared";
    if (name.length > 0 && (name.data[0] == '%' || name.data[0] == '$')) message = PB_EQUATE_HAS_NO_FIELDS;
    return pb_report_named(status, ctx, pb_expr_span_of(lx, name), message, name);
  }
  if (var->field_values.count == 0 && !pb_record_of(ctx, var))
    return pb_report_named(status, ctx, pb_expr_span_of(lx, name), "not a record variable: it has no fields", name);
  bool after_field = false;
  while (lx->token.kind == PB_TOK_DOT) {
    // Records hold no records, so a field has no fields to reach.
    if (after_field) return report(status, lx, "a record field has no fields");
    pb_expr_next(lx);
    if (lx->token.kind != PB_TOK_NAME) return report(status, lx, "expected field name after '.'");
    string_view field = lx->token.text;
    pb_expr_next(lx);
    const pb_udt_field* f = nullptr;
    KX_TRY(pb_field_of(status, lx->ctx, pb_record_of(ctx, var), field, lx->span, &f));
    pb_field_value* fv = var && !f ? pb_find_struct_field_value(var, field) : nullptr;
    after_field = f != nullptr;
    if (f) {
      ir_value base = var->by_reference ? emit_load(lx, var->storage, pb_ir_ptr()) : var->storage;
      ir_value address = emit_gep(lx, base, const_i64(f->offset));
      *out = read_field(lx, address, f->type);
      out->from_field = f;
      out->field_address = address;
    } else {
      *out = pb_value_int_const(fv && fv->known ? fv->value : 0);
    }
    var = nullptr;
  }
  return comp_status_ok(status);
}

comp_status parse_name(comp_status* status, pb_expr_lexer* lx, pb_value* out) {
  pb_lower_ctx* ctx = lx->ctx;
  string_view name = lx->token.text;
  pb_expr_next(lx);
  // "ANY" before a text ("LTRIM$(s, ANY chars)"): a form the builtins do
  // not have, not a variable named ANY.
  if (pb_sv_ieq_cstr(name, "ANY") && (lx->token.kind == PB_TOK_STRING || lx->token.kind == PB_TOK_NAME))
    return pb_report(status, ctx, pb_expr_span_of(lx, name),
                     "ANY is not supported: a builtin takes its characters or text to match whole");
  if (pb_sv_ieq_cstr(name, "TRUE") || pb_sv_ieq_cstr(name, "FALSE")) {
    *out = pb_value_int_const(pb_sv_ieq_cstr(name, "TRUE") ? 1 : 0);
    out->is_bool = 1;
    return comp_status_ok(status);
  }
  if (pb_sv_ieq_cstr(name, "NOTHING")) {
    *out = pb_value_int_const(0);
    return comp_status_ok(status);
  }
  if (pb_sv_ieq_cstr(name, "EMPTY")) {
    pb_value v{};
    v.kind = PB_VALUE_STRING;
    v.is_variant = 1;
    v.has_ir = 1;
    v.ir = null_ptr();
    *out = v;
    return comp_status_ok(status);
  }
  if (lx->token.kind == PB_TOK_LPAREN) {
    if (pb_sv_ieq_cstr(name, "VARPTR")) return parse_varptr(status, lx, out);
    if (pb_sv_ieq_cstr(name, "SIZEOF")) return parse_sizeof(status, lx, out);
    // "names$(i)" reads the array declared as names or names$; a builtin
    // spelt with its suffix ("LEFT$(s, 2)") stays the builtin beside an
    // array named without it.
    pb_var* var = nullptr;
    KX_TRY(pb_find_used_var(status, ctx, name, lx->span, &var));
    if (var && !pb_sv_ieq(var->name, name) && pb_builtin_is_known(name)) var = nullptr;
    if (var && var->type.kind == PB_TYPE_ARRAY) return parse_array_element(status, lx, var, out);
    return parse_call(status, lx, name, out);
  }
  if (lx->token.kind == PB_TOK_DOT) return member_access(status, lx, name, pb_find_var(ctx, name), out);
  if (lx->token.kind == PB_TOK_LBRACKET) {
    pb_var* var = pb_find_var(ctx, name);
    if (var && var->type.kind == PB_TYPE_CONTAINER && var->has_storage)
      return pb_parse_container_subscript(status, lx, var, out);
  }
  if (name.length > 0 && (name.data[0] == '%' || name.data[0] == '$')) {
    bool text_first = name.data[0] == '$';
    pb_equate* e = pb_find_equate(ctx->fe, string_view{name.data + 1, name.length - 1});
    pb_fold_equate(ctx, e);
    if (e && !text_first && e->fold != PB_EQUATE_SETTLED) return report_equate(status, lx, false, name);
    // A text equate whose value reaches its own name has no value.
    if (e && e->fold == PB_EQUATE_FOLDING) return report_equate(status, lx, true, name);
    if (e && text_first && e->has_text) *out = pb_value_string_const(ctx, equate_text(e));
    else if (e && e->has_int) *out = pb_value_int_const(e->int_value);
    else if (e && e->has_float) *out = pb_value_float_const(e->float_value);
    else if (e && e->has_text) *out = pb_value_string_const(ctx, equate_text(e));
    else return report_equate(status, lx, text_first, name);
    return comp_status_ok(status);
  }
  // A name written without % or $ reads a variable of that name before an
  // equate of that name: a LOCAL `a` beside %A = 3 reads what was stored.
  pb_var* var = nullptr;
  KX_TRY(pb_find_used_var(status, ctx, name, lx->span, &var));
  if (!var && ctx->names_in_sight) {
    // A constant read while a routine is lowered: the routine's CONST is
    // its value, any other variable of the routine is none.
    KX_TRY(pb_find_used_var(status, ctx->names_in_sight, name, lx->span, &var));
    if (var && var->is_constant && var->constant_value) {
      *out = *var->constant_value;
      return comp_status_ok(status);
    }
    if (var) return pb_report_named(status, ctx, pb_expr_span_of(lx, name), PB_KNOWN_AT_RUN_TIME, name);
  }
  if (var) {
    // An array has no one value: its elements are read through a subscript.
    // Named alone as a whole argument (UBOUND(a), ARRAYATTR(a, 1)) it is the
    // array itself, which the call takes.
    const bool whole_argument =
        lx->depth > 1 && (lx->token.kind == PB_TOK_RPAREN || lx->token.kind == PB_TOK_COMMA);
    if (var->type.kind == PB_TYPE_ARRAY && !whole_argument)
      return pb_report_named(status, ctx, pb_expr_span_of(lx, name),
                             "an array is read one element at a time: a subscript is missing, name(i)", name);
    pb_value v = pb_var_value(ctx, var, lx->span);
    if (v.kind == PB_VALUE_INVALID) return report(status, lx, "this variable has no value to use here");
    KX_TRY(pb_emit_hook_call(status, ctx, var->name, PB_HOOK_READ, lx->span));
    *out = v;
    return comp_status_ok(status);
  }
  if (pb_equate* e = pb_find_equate(ctx->fe, name)) {
    pb_fold_equate(ctx, e);
    if (e->fold != PB_EQUATE_SETTLED) return report_equate(status, lx, false, name);
    if (e->has_int || e->has_float || e->has_text) {
      *out = e->has_int     ? pb_value_int_const(e->int_value)
             : e->has_float ? pb_value_float_const(e->float_value)
                            : pb_value_string_const(ctx, equate_text(e));
      // `Limit$` of `CONST Limit = 3`: the suffix names the constant's type.
      if (pb_refuse_suffix_of_use(status, ctx->fe, name, pb_constant_type(*out), "the constant is", lx->span))
        return comp_status_fail(status, STATUS_REPORTED, "suffix of another type");
      return comp_status_ok(status);
    }
  }
  // A FUNCTION named alone is called without arguments, also where a
  // builtin has its name.
  if (pb_routine* routine = pb_find_function(ctx->fe, name); routine && !routine->is_sub)
    return user_call(status, lx, name, nullptr, nullptr, out);
  for (const pb_memory_code& w : kPbMemoryCodes)
    if (pb_sv_ieq_cstr(name, w.word)) {
      *out = pb_value_int_const(w.code);
      return comp_status_ok(status);
    }
  vector args{};
  comp_status s;
  if (comp_status_is_ok(vector_init(&s, &args, pb_scratch_arena(lx->ctx), sizeof(pb_value), 2)) &&
      comp_status_is_ok(pb_builtin_call(&s, lx, name, &args, out)))
    return comp_status_ok(status);
  // A builtin named alone that needs arguments has said so already.
  if (s.code == STATUS_REPORTED) {
    *status = s;
    return *status;
  }
  text_span at = pb_expr_span_of(lx, name);
  if (pb_find_macro(ctx->fe, name)) return pb_report_named(status, ctx, at, PB_MACRO_IN_EXPRESSION, name);
  if (pb_declarations_required(ctx)) return pb_report_named(status, ctx, at, PB_UNDECLARED_VARIABLE, name);
  return pb_report_named(status, ctx, at, "unknown variable", name);
}

}  // namespace

// ---------------------------------------------------------------------------
// Primaries
// ---------------------------------------------------------------------------

bool pb_as_const_float(const pb_value* value, double* out) {
  if (!value) return false;
  if (value->kind == PB_VALUE_FLOAT && value->is_float_const) {
    if (out) *out = value->float_value;
    return true;
  }
  if (value->kind == PB_VALUE_INT && value->is_int_const) {
    if (out) *out = static_cast<double>(value->int_value);
    return true;
  }
  return false;
}

namespace {
comp_status parse_primary(comp_status* status, pb_expr_lexer* lx, pb_value* out);

text_span token_span(const pb_expr_lexer* lx) { return pb_expr_span_of(lx, lx->token.text); }

// The text the parser took from `from` up to `to` (token starts), as a
// value's operand is written.
string_view taken_text(const pb_expr_lexer* lx, u64 from, u64 to) {
  if (to > lx->text.length) to = lx->text.length;
  if (from >= to) return string_view{};
  return pb_trim(string_view{lx->text.data + from, to - from});
}
}  // namespace

// A token that does not belong where it stands: reported at the token and
// named as written, so "PRINT SHL(1, 2)" or "n = 1 2" shows which word or
// sign is out of place.
comp_status pb_expr_report_token(comp_status* status, pb_expr_lexer* lx, const char* message) {
  string_view written = lx->token.text;
  // A string literal is named with its quotes ("PRINT "a" "b"").
  if (lx->token.kind == PB_TOK_STRING && lx->token.string_value.data) {
    const char* first = lx->token.string_value.data - 1;
    const char* end = lx->token.string_value.data + lx->token.string_value.length;
    if (end < lx->text.data + lx->text.length) ++end;  // the closing quote
    written = string_view{first, static_cast<u64>(end - first)};
  }
  if (written.length == 0) return pb_report(status, lx->ctx, lx->span, message);
  return pb_report_named(status, lx->ctx, pb_expr_span_of(lx, written), message, written);
}

text_span pb_expr_span_of(const pb_expr_lexer* lx, string_view text) { return pb_span_of(lx->ctx->fe, text, lx->span); }

comp_status pb_parse_primary(comp_status* status, pb_expr_lexer* lx, pb_value* out) {
  if (!lx || !lx->ctx || !lx->ctx->fe || !lx->ctx->fe->module || !out)
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pb_parse_primary");
  // Every nesting (parentheses, unary operators, arguments) passes through
  // here: a bound on it keeps a pathological text from exhausting the stack.
  // The diagnostic names the token where the limit is reached.
  if (lx->depth >= PB_MAX_EXPRESSION_DEPTH)
    return pb_report(status, lx->ctx, token_span(lx), "expression nested too deeply");
  u64 from = lx->token_start;
  ++lx->depth;
  comp_status result = parse_primary(status, lx, out);
  --lx->depth;
  if (comp_status_is_ok(result)) out->written = taken_text(lx, from, lx->token_start);
  return result;
}

namespace {

// The expression ends where a value should follow ("a = 1 +"): reported
// at its last word or sign, which is named.
comp_status report_missing_operand(comp_status* status, pb_expr_lexer* lx) {
  string_view text = pb_trim(lx->text);
  u64 start = text.length;
  while (start > 0 && pb_is_ident_part(static_cast<u8>(text.data[start - 1]))) --start;
  if (start == text.length && start > 0) --start;
  string_view last{text.data + start, text.length - start};
  if (last.length == 0) {
    // No value at all ("FOR i = 1 TO", "x ="): named by the word or sign
    // that stands before it on its source line.
    text_span at = pb_span_of(lx->ctx->fe, lx->text, text_span{});
    const char* end = lx->text.data;
    u64 room = at.file_id != 0 ? at.start : 0;
    u64 back = 0;
    while (back < room && pb_is_space(static_cast<u8>(end[-1 - static_cast<i64>(back)])) &&
           end[-1 - static_cast<i64>(back)] != '\n')
      ++back;
    u64 word = back;
    while (word < room && pb_is_ident_part(static_cast<u8>(end[-1 - static_cast<i64>(word)]))) ++word;
    if (word == back && word < room && end[-1 - static_cast<i64>(word)] != '\n' &&
        !pb_is_space(static_cast<u8>(end[-1 - static_cast<i64>(word)])))
      ++word;
    if (word == back) return report(status, lx, "unexpected text in the expression");
    string_view before{end - word, word - back};
    return pb_report_named(status, lx->ctx, pb_span_of(lx->ctx->fe, before, lx->span),
                           "a value is missing after it", before);
  }
  return pb_report_named(status, lx->ctx, pb_expr_span_of(lx, last), "a value is missing at the end of the expression",
                         last);
}

comp_status parse_primary(comp_status* status, pb_expr_lexer* lx, pb_value* out) {
  pb_lower_ctx* ctx = lx->ctx;
  switch (lx->token.kind) {
    case PB_TOK_NUMBER:
      if (lx->token.bad_digit) return report(status, lx, "digit too large for the base of an &O or &B number");
      if (lx->token.too_wide)
        return pb_report_named(status, lx->ctx, token_span(lx), "integer value does not fit 64 bits", lx->token.text);
      // However many digits it is written with, a number is its value; one
      // past the DOUBLEs' range has none.
      if (lx->token.is_float && std::isinf(lx->token.float_value))
        return pb_report_named(status, lx->ctx, token_span(lx), "number too large for a DOUBLE", lx->token.text);
      *out = lx->token.is_float ? pb_value_float_const(lx->token.float_value) : pb_value_int_const(lx->token.int_value);
      // A decimal of at most four places is also an exact amount.
      if (lx->token.is_float && pb_decimal_scaled(lx->token.text, &out->cur_scaled_value))
        out->has_cur_scaled_value = 1;
      pb_expr_next(lx);
      return comp_status_ok(status);
    case PB_TOK_STRING: {
      string_view copy = pb_arena_sv(lexer_arena(lx), lx->token.string_value);
      if (lx->token.doubled_quotes && copy.data) {
        // Each "" pair of the literal is one quote of the text.
        char* text = const_cast<char*>(copy.data);
        u64 kept = 0;
        for (u64 i = 0; i < copy.length; ++i, ++kept) {
          text[kept] = text[i];
          if (text[i] == '"') ++i;
        }
        text[kept] = 0;
        copy.length = kept;
      }
      *out = pb_value_string_const(ctx, copy);
      pb_expr_next(lx);
      return comp_status_ok(status);
    }
    case PB_TOK_MINUS: {
      pb_expr_next(lx);
      pb_value v{};
      KX_TRY(pb_parse_primary(status, lx, &v));
      if (is_int_const(v)) *out = pb_value_int_const(static_cast<i64>(0u - static_cast<u64>(v.int_value)));
      // An exact amount stays exact (and a CUR amount one).
      else if (is_float_const(v) && v.has_cur_scaled_value) KX_TRY(pb_cur_negate(status, ctx, v, lx->span, out));
      else if (is_float_const(v)) *out = pb_value_float_const(-v.float_value);
      else if (v.kind == PB_VALUE_FLOAT && v.is_cur && v.has_cur_scaled)
        KX_TRY(pb_cur_negate(status, ctx, v, lx->span, out));
      else if (v.kind == PB_VALUE_INT && v.has_ir && !v.is_variant && !v.is_udt_address)
        *out = int_ir_value(emit_binary(lx, IR_OP_SUB, pb_ir_i64(), const_i64(0), as_i64(lx, v.ir)));
      // -0.0 - x flips the sign of every float, zeros included.
      else if (v.kind == PB_VALUE_FLOAT && v.has_ir)
        *out = float_ir_value(emit_binary(lx, IR_OP_SUB, pb_ir_f64(), const_f64(-0.0), v.ir));
      else if (pb_value_is_text(&v) || v.is_udt_address) return pb_report_not_a_number(status, ctx, &v, lx->span);
      else return pb_report_operand(status, ctx, &v, lx->span, "unsupported unary minus operand");
      if (out->kind == PB_VALUE_FLOAT) out->is_single = v.is_single;
      return comp_status_ok(status);
    }
    case PB_TOK_PLUS: {
      // A unary plus takes what a unary minus takes and leaves it as it is:
      // a number, no longer the variable it was read from.
      pb_expr_next(lx);
      pb_value v{};
      KX_TRY(pb_parse_primary(status, lx, &v));
      bool number = is_int_const(v) || is_float_const(v) || (v.kind == PB_VALUE_FLOAT && v.has_ir) ||
                    (v.kind == PB_VALUE_INT && v.has_ir && !v.is_variant && !v.is_udt_address);
      if (!number && (pb_value_is_text(&v) || v.is_udt_address))
        return pb_report_not_a_number(status, ctx, &v, lx->span);
      if (!number) return pb_report_operand(status, ctx, &v, lx->span, "unsupported unary plus operand");
      *out = v;
      out->has_address = 0;
      out->address = ir_value{};
      out->from_field = nullptr;
      return comp_status_ok(status);
    }
    case PB_TOK_NOT: {
      pb_expr_next(lx);
      pb_value v{};
      KX_TRY(pb_parse_primary(status, lx, &v));
      if (is_int_const(v)) {
        *out = pb_value_int_const(v.int_value == 0 ? 1 : 0);
      } else if (is_float_const(v)) {
        // A float is true when it is not zero, as in a condition.
        *out = pb_value_int_const(v.float_value == 0.0 ? 1 : 0);
      } else {
        // The opposite of the value's truth, as a condition reads it.
        ir_value truth{};
        KX_TRY(pb_truthy_ir(status, ctx, &v, lx->span, &truth));
        *out = int_ir_value(emit_cmp(lx, IR_OP_CMP_EQ, as_i64(lx, truth), const_i64(0)));
        KX_TRY(pb_release_used_text(status, ctx, &v, &v.ir, lx->span));  // a VARIANT made for the test
      }
      return comp_status_ok(status);
    }
    case PB_TOK_LPAREN:
      pb_expr_next(lx);
      KX_TRY(pb_parse_expression(status, lx, out));
      if (lx->token.kind != PB_TOK_RPAREN) return report(status, lx, "expected ')' in the expression");
      pb_expr_next(lx);
      return as_expression(status, lx, out);
    case PB_TOK_AT:
      return parse_deref(status, lx, out);
    case PB_TOK_NAME:
    case PB_TOK_IS:
    case PB_TOK_LIKE:
    case PB_TOK_ALIKE:
    case PB_TOK_ROTATE:
      return parse_name(status, lx, out);
    case PB_TOK_END:
      return report_missing_operand(status, lx);
    default:
      // "x == 1": the first '=' compared, the second stands for no value.
      if (lx->token.kind == PB_TOK_EQ && lx->token.text.data && lx->token.text.data > lx->text.data &&
          lx->token.text.data[-1] == '=') {
        string_view both{lx->token.text.data - 1, 2};
        return pb_report_named(status, ctx, pb_expr_span_of(lx, both), "== is no operator: = compares", both);
      }
      return pb_expr_report_token(status, lx, "unexpected text in the expression");
  }
}

}  // namespace

ir_opcode pb_compare_opcode(pb_token_kind op) {
  switch (op) {
    case PB_TOK_EQ: return IR_OP_CMP_EQ;
    case PB_TOK_NE: return IR_OP_CMP_NE;
    case PB_TOK_LT: return IR_OP_CMP_LT;
    case PB_TOK_LE: return IR_OP_CMP_LE;
    case PB_TOK_GT: return IR_OP_CMP_GT;
    case PB_TOK_GE: return IR_OP_CMP_GE;
    default: return IR_OP_NOP;  // every other token is no comparison
  }
}

comp_status pb_parse_argument_list(comp_status* status, pb_expr_lexer* lx, vector* out) {
  return parse_arguments(status, lx, out, nullptr, nullptr);
}

// ---------------------------------------------------------------------------
// Binary operators
// ---------------------------------------------------------------------------

namespace {

bool is_compare(pb_token_kind op) { return op >= PB_TOK_EQ && op <= PB_TOK_GE; }

bool fold_float(pb_token_kind op, double l, double r, pb_value* out) {
  switch (op) {
    case PB_TOK_PLUS: *out = pb_value_float_const(l + r); return true;
    case PB_TOK_MINUS: *out = pb_value_float_const(l - r); return true;
    case PB_TOK_STAR: *out = pb_value_float_const(l * r); return true;
    case PB_TOK_EQ: *out = pb_value_int_const(l == r ? 1 : 0); return true;
    case PB_TOK_NE: *out = pb_value_int_const((l < r || l > r || l != l || r != r) ? 1 : 0); return true;
    case PB_TOK_LT: *out = pb_value_int_const(l < r ? 1 : 0); return true;
    case PB_TOK_LE: *out = pb_value_int_const(l <= r ? 1 : 0); return true;
    case PB_TOK_GT: *out = pb_value_int_const(l > r ? 1 : 0); return true;
    case PB_TOK_GE: *out = pb_value_int_const(l >= r ? 1 : 0); return true;
    default: return false;
  }
}

bool fold_int(pb_token_kind op, i64 li, i64 ri, pb_value* out) {
  u64 l = static_cast<u64>(li);
  u64 r = static_cast<u64>(ri);
  auto result = [&](u64 v) {
    *out = pb_value_int_const(static_cast<i64>(v));
    return true;
  };
  if (is_compare(op)) return result(ir_compare_integers(pb_compare_opcode(op), li, ri, false));
  switch (op) {
    case PB_TOK_PLUS: return result(l + r);
    case PB_TOK_MINUS: return result(l - r);
    case PB_TOK_STAR: return result(l * r);
    // A divisor of 0 is refused before folding; the most negative value
    // divided by -1 wraps to itself.
    case PB_TOK_BACKSLASH:
      if (ri == 0) return false;
      if (ri == -1) return result(0u - l);
      return result(static_cast<u64>(li / ri));
    case PB_TOK_MOD:
      if (ri == 0) return false;
      if (ri == -1) return result(0);
      return result(static_cast<u64>(li % ri));
    case PB_TOK_IS: return result(li == ri);
    // Bitwise, as the run-time operators are: a value does not depend on
    // whether its operands are known while compiling.
    case PB_TOK_AND: return result(l & r);
    case PB_TOK_OR: return result(l | r);
    case PB_TOK_XOR: return result(l ^ r);
    case PB_TOK_EQV: return result(~(l ^ r));
    case PB_TOK_IMP: return result(~l | r);
    case PB_TOK_SHL: return result(l << (r & 63));
    case PB_TOK_SHR: return result(static_cast<u64>(li >> (r & 63)));
    case PB_TOK_ROTATE: return result(static_cast<u64>(pb_builtin_fold_rotate(li, ri)));
    case PB_TOK_CARET: return result(static_cast<u64>(pb_builtin_fold_pow(li, ri)));
    case PB_TOK_LIKE:
    case PB_TOK_ALIKE: return result(0);
    default: return false;
  }
}

// A VARIANT operator's routine has read its operands when it returns: an
// operand that is a fresh VARIANT (an inner operation's result) is freed,
// and so is an owned text; `text_arg` is the pointer the text was passed as.
comp_status release_variant_operands(comp_status* status, pb_expr_lexer* lx, const pb_value& l, const pb_value& r,
                                     const ir_value& text_arg) {
  for (const pb_value* v : {&l, &r}) {
    if (!v->owned || !v->has_ir || v->ir.id == 0) continue;
    if (v->is_variant) {
      ir_value handle = v->ir;
      emit_call(lx, sv("bestof_variant_clear"), pb_ir_void(), &handle, 1);
    } else if (v->kind == PB_VALUE_STRING && text_arg.id != 0) {
      KX_TRY(pb_emit_string_free_value(status, lx->ctx, &text_arg, lx->span));
    }
  }
  return comp_status_ok(status);
}

// A text joined with a VARIANT on its right: the text, then the VARIANT's
// text (the one it gives wherever a text is taken), as a new text.
comp_status join_text_and_variant(comp_status* status, pb_expr_lexer* lx, const pb_value& l, const pb_value& r,
                                  const ir_value& text, pb_value* out) {
  ir_value handle = r.ir;
  ir_value args[2] = {text, emit_call(lx, sv("bestof_variant_to_string"), pb_ir_ptr(), &handle, 1)};
  KX_TRY(pb_emit_runtime_string_call(status, lx->ctx, "bestof_str_concat", args, 2, lx->span, out));
  KX_TRY(release_variant_operands(status, lx, l, r, text));
  return comp_status_ok(status);
}

// The VARIANT a VARIANT operator's routine made: the expression owns it.
pb_value made_variant(const ir_value& handle) {
  pb_value v{};
  v.kind = PB_VALUE_STRING;
  v.has_ir = 1;
  v.owned = 1;
  v.is_variant = 1;
  v.ir = handle;
  return v;
}

// `+` with a VARIANT operand: both sides as VARIANTs, and the run time
// joins two texts, adds two numbers and raises error 13 for a text with a
// number, whatever each side's VARIANT holds. A VARIANT made for a side,
// and one an inner operation made, is released after the call.
comp_status variant_plus(comp_status* status, pb_expr_lexer* lx, const pb_value& l, const pb_value& r, pb_value* out) {
  const pb_value* sides[2] = {&l, &r};
  ir_value handles[2] = {};
  bool release[2] = {};
  for (int i = 0; i < 2; ++i) {
    const pb_value& side = *sides[i];
    if (side.is_variant && side.has_ir) {
      handles[i] = side.ir;
      release[i] = side.owned;
    } else {
      KX_TRY(pb_make_variant(status, lx->ctx, &side, &lx->span, &handles[i]));
      release[i] = true;
    }
  }
  ir_value result = emit_call(lx, sv("bestof_variant_add"), pb_ir_ptr(), handles, 2);
  if (result.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "BASIC variant arithmetic");
  for (int i = 0; i < 2; ++i)
    if (release[i]) emit_call(lx, sv("bestof_variant_clear"), pb_ir_void(), &handles[i], 1);
  *out = made_variant(result);
  return comp_status_ok(status);
}

// The relations of a comparison with a VARIANT under which the operator
// holds, as the run time's bits: 1 below, 2 equal, 4 above, 8 unordered (a
// NaN), which only <> takes. `mirrored`: the relation is the right
// operand's to the left one.
i64 variant_relations(pb_token_kind op, bool mirrored) {
  constexpr i64 kBelow = 1, kEqual = 2, kAbove = 4, kUnordered = 8;
  i64 below = mirrored ? kAbove : kBelow, above = mirrored ? kBelow : kAbove;
  switch (op) {
    case PB_TOK_EQ: return kEqual;
    case PB_TOK_NE: return kBelow | kAbove | kUnordered;
    case PB_TOK_LT: return below;
    case PB_TOK_LE: return below | kEqual;
    case PB_TOK_GT: return above;
    default: return above | kEqual;  // PB_TOK_GE
  }
}

comp_status variant_case(comp_status* status, pb_expr_lexer* lx, pb_token_kind op, const pb_value& l, const pb_value& r,
                         pb_value* out) {
  pb_lower_ctx* ctx = lx->ctx;
  bool left_variant = l.is_variant;
  const pb_value& var = left_variant ? l : r;
  const pb_value& other = left_variant ? r : l;
  bool both = l.is_variant && r.is_variant;
  if (is_compare(op)) {
    // The run time gives the relation of the VARIANT to the other operand
    // (one bit: below, equal, above, unordered) by the one rule for every
    // comparison with a VARIANT; the operator takes the bits it holds true.
    const char* routine = "bestof_variant_relation";
    ir_value arg{};
    pb_value narrowed{};
    if (both) {
      arg = r.ir;
    } else if (other.kind == PB_VALUE_INT) {
      KX_TRY(pb_value_require_int_ir(status, ctx, &other, lx->span, &arg));
      arg = as_i64(lx, arg);
      routine = "bestof_variant_relation_i64";
    } else if (other.kind == PB_VALUE_FLOAT && other.is_cur) {
      KX_TRY(pb_value_require_cur_ir(status, ctx, &other, lx->span, &arg));
      routine = "bestof_variant_relation_currency";
    } else if (other.kind == PB_VALUE_FLOAT) {
      ir_value f{};
      KX_TRY(pb_value_require_float_ir(status, ctx, &other, lx->span, &f));
      ir_type i64t = pb_ir_i64();
      ir_builder_emit_bitcast(&arg, builder(lx), &f, &i64t, &lx->span);
      routine = "bestof_variant_relation_double";
    } else if (other.kind == PB_VALUE_STRING) {
      KX_TRY(pb_value_require_ptr_ir(status, ctx, &other, lx->span, &arg));
      routine = "bestof_variant_relation_string";
    } else if (other.kind == PB_VALUE_WSTRING) {
      // A WSTRING's text in its UTF-8 form, made for the comparison.
      KX_TRY(pb_value_wide_to_text(status, ctx, &other, lx->span, &narrowed));
      KX_TRY(pb_value_require_ptr_ir(status, ctx, &narrowed, lx->span, &arg));
      routine = "bestof_variant_relation_string";
    } else {
      return pb_report_operand(status, ctx, &other, lx->span, "unsupported comparison between VARIANT and this type");
    }
    ir_value args[2] = {both ? l.ir : var.ir, arg};
    ir_value relation = emit_call(lx, sv(routine), pb_ir_i64(), args, 2);
    if (relation.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "BASIC variant mixed compare");
    if (narrowed.has_ir) KX_TRY(pb_release_used_text(status, ctx, &narrowed, &arg, lx->span));
    KX_TRY(release_variant_operands(status, lx, l, r, narrowed.has_ir ? ir_value{} : arg));
    // With the VARIANT on the right the relation is the right side's to
    // the left: the operator's below and above trade places.
    i64 holds = variant_relations(op, !both && !left_variant);
    ir_value taken = emit_binary(lx, IR_OP_AND, pb_ir_i64(), relation, const_i64(holds));
    *out = int_ir_value(emit_cmp(lx, IR_OP_CMP_NE, taken, const_i64(0)));
    return comp_status_ok(status);
  }
  bool arithmetic = op == PB_TOK_PLUS || op == PB_TOK_MINUS || op == PB_TOK_STAR || op == PB_TOK_SLASH ||
                    op == PB_TOK_AMP || op == PB_TOK_CARET || op == PB_TOK_MOD;
  if (!arithmetic) return report_operator(status, lx, op, "unsupported operator for VARIANT");
  if (op == PB_TOK_PLUS) return variant_plus(status, lx, l, r, out);
  // & joins the VARIANT's text with a text or another VARIANT's, never
  // with a number, as it joins no number elsewhere.
  if (op == PB_TOK_AMP && !both && other.kind != PB_VALUE_STRING && other.kind != PB_VALUE_WSTRING)
    return pb_report_operand(status, ctx, &other, lx->span, pb_number_join_message(op));
  const char* routine = nullptr;
  ir_value arg{};
  if (both) {
    arg = r.ir;
    if (op == PB_TOK_MINUS) routine = "bestof_variant_sub";
    else if (op == PB_TOK_STAR) routine = "bestof_variant_mul";
    else if (op == PB_TOK_SLASH) routine = "bestof_variant_div";
    else if (op == PB_TOK_AMP) {
      // The right VARIANT's text (the one it gives wherever a text is
      // taken), joined as `&` of a VARIANT and a text joins it.
      arg = emit_call(lx, sv("bestof_variant_to_string"), pb_ir_ptr(), &arg, 1);
      routine = "bestof_variant_add_string";
    } else return report_operator(status, lx, op, "unsupported arithmetic operator for two VARIANTs");
  } else if (other.kind == PB_VALUE_INT) {
    KX_TRY(pb_value_require_int_ir(status, ctx, &other, lx->span, &arg));
    arg = as_i64(lx, arg);
    if (op == PB_TOK_STAR) routine = "bestof_variant_mul_i64";
    else if (!left_variant)
      return pb_report_operand(status, ctx, &r, lx->span, "non-commutative VARIANT arithmetic requires VARIANT on left");
    else if (op == PB_TOK_MINUS) routine = "bestof_variant_sub_i64";
    else if (op == PB_TOK_SLASH) routine = "bestof_variant_div_i64";
    else if (op == PB_TOK_CARET) return report_operator(status, lx, op, "VARIANT exponentiation with integer not supported");
    else if (op == PB_TOK_MOD) return report_operator(status, lx, op, "VARIANT MOD integer not supported");
    else return report_operator(status, lx, op, "unsupported VARIANT integer arithmetic operator");
  } else if (other.kind == PB_VALUE_FLOAT) {
    ir_value f{};
    KX_TRY(pb_value_require_float_ir(status, ctx, &other, lx->span, &f));
    ir_type i64t = pb_ir_i64();
    ir_builder_emit_bitcast(&arg, builder(lx), &f, &i64t, &lx->span);
    if (op == PB_TOK_STAR) routine = "bestof_variant_mul_double";
    else if (!left_variant)
      return pb_report_operand(status, ctx, &r, lx->span, "non-commutative VARIANT arithmetic requires VARIANT on left");
    else if (op == PB_TOK_MINUS) routine = "bestof_variant_sub_double";
    else if (op == PB_TOK_SLASH) routine = "bestof_variant_div_double";
    else return report_operator(status, lx, op, "unsupported VARIANT double arithmetic operator");
  } else if (other.kind == PB_VALUE_STRING && op == PB_TOK_AMP) {
    KX_TRY(pb_value_require_ptr_ir(status, ctx, &other, lx->span, &arg));
    if (!left_variant) return join_text_and_variant(status, lx, l, r, arg, out);
    routine = "bestof_variant_add_string";
  } else {
    return pb_report_operand(status, ctx, &other, lx->span,
                             left_variant ? "unsupported arithmetic between VARIANT and this type"
                                          : "unsupported arithmetic between this type and VARIANT");
  }
  ir_value args[2] = {var.ir, arg};
  if (both) args[0] = l.ir;
  ir_value result = emit_call(lx, sv(routine), pb_ir_ptr(), args, 2);
  if (result.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "BASIC variant arithmetic");
  KX_TRY(release_variant_operands(status, lx, l, r, arg));
  *out = made_variant(result);
  return comp_status_ok(status);
}

comp_status text_like(comp_status* status, pb_expr_lexer* lx, pb_token_kind op, const pb_value& l, const pb_value& r,
                      pb_value* out);

// The string case of an operation; `decided` says whether it was one (a
// join, LIKE or ALIKE, or a comparison of two texts).
comp_status string_case(comp_status* status, pb_expr_lexer* lx, pb_token_kind op, const pb_value& l,
                        const pb_value& r, pb_value* out, bool* decided) {
  pb_lower_ctx* ctx = lx->ctx;
  *decided = true;
  bool join = op == PB_TOK_PLUS || op == PB_TOK_AMP;
  if (is_compare(op) && l.is_string_const && r.is_string_const && l.address.id == 0 && r.address.id == 0 &&
      l.address.kind == 0 && r.address.kind == 0) {
    const bool truth = ir_compare_holds(pb_compare_opcode(op), sv_compare(l.text, r.text));
    *out = pb_value_int_const(truth ? 1 : 0);
    return comp_status_ok(status);
  }
  // A join with a WSTRING is a WSTRING's text. Two constant texts join
  // while compiling, unless the result would be longer than a folded text
  // may be: that one is joined at run time.
  bool join_counts_utf16 = pb_value_counts_utf16(&l) || pb_value_counts_utf16(&r);
  if (join && l.is_string_const && r.is_string_const && l.text.length + r.text.length <= PB_FOLD_MAX_TEXT) {
    *out = pb_value_string_const(ctx, pb_join_sv(lexer_arena(lx), l.text, r.text));
    out->is_wstring = join_counts_utf16;
    return comp_status_ok(status);
  }
  bool like = op == PB_TOK_LIKE || op == PB_TOK_ALIKE;
  if (like) return text_like(status, lx, op, l, r, out);
  bool both_strings = (l.kind == PB_VALUE_STRING || l.kind == PB_VALUE_WSTRING) &&
                      (r.kind == PB_VALUE_STRING || r.kind == PB_VALUE_WSTRING);
  if (!join && !(is_compare(op) && both_strings)) {
    *decided = false;
    return comp_status_ok(status);
  }
  // The wide routines take a wide string first and an 8-bit (UTF-8) one
  // second. A wide operand where an 8-bit one belongs is converted to its
  // UTF-8 form first, and that temporary freed after the call; an 8-bit
  // left operand with a wide right one compares with the operands swapped.
  bool left_wide = l.kind == PB_VALUE_WSTRING, right_wide = r.kind == PB_VALUE_WSTRING;
  bool swapped = is_compare(op) && !left_wide && right_wide;
  const pb_value& first = swapped ? r : l;
  const pb_value& second = swapped ? l : r;
  bool first_wide = first.kind == PB_VALUE_WSTRING;
  bool both_wide = left_wide && right_wide;
  pb_value narrowed_second = second;
  if (!(is_compare(op) && both_wide)) KX_TRY(pb_value_wide_to_text(status, ctx, &second, lx->span, &narrowed_second));
  ir_value a{};
  ir_value b{};
  KX_TRY(pb_value_require_ptr_ir(status, ctx, &first, lx->span, &a));
  KX_TRY(pb_value_require_ptr_ir(status, ctx, &narrowed_second, lx->span, &b));
  ir_value args[2] = {a, b};
  // Both operands are done with once the routine has read them: a wide
  // operand's UTF-8 copy, and an operand that is itself an owned text (an
  // inner join's result, a FUNCTION's result).
  auto free_temporaries = [&]() {
    if (narrowed_second.owned && second.kind == PB_VALUE_WSTRING)
      KX_TRY(pb_emit_string_free_value(status, ctx, &b, lx->span));
    if (first.kind == PB_VALUE_STRING && first.owned) KX_TRY(pb_emit_string_free_value(status, ctx, &a, lx->span));
    if (second.kind == PB_VALUE_STRING && second.owned) KX_TRY(pb_emit_string_free_value(status, ctx, &b, lx->span));
    return comp_status_ok(status);
  };
  if (join) {
    if (first_wide) {
      pb_value v{};
      v.kind = PB_VALUE_WSTRING;
      v.has_ir = 1;
      v.ir = emit_call(lx, sv("bestof_wstr_concat"), pb_ir_ptr(), args, 2);
      *out = v;
      return free_temporaries();
    }
    KX_TRY(pb_emit_runtime_string_call(status, ctx, "bestof_str_concat", args, 2, lx->span, out));
    out->is_wstring = join_counts_utf16;
    return free_temporaries();
  }
  const char* routine = both_wide ? "bestof_wstrcmp" : first_wide ? "bestof_wstr_cmp" : "bestof_str_cmp";
  ir_value c = emit_call(lx, sv(routine), pb_ir_i64(), args, 2);
  KX_TRY(free_temporaries());
  ir_opcode opcode = pb_compare_opcode(op);
  *out = int_ir_value(emit_cmp(lx, swapped ? ir_compare_swapped(opcode) : opcode, c, const_i64(0)));
  return comp_status_ok(status);
}

// LIKE and ALIKE: the text against the pattern, on their UTF-16 forms when
// either is a WSTRING (pb_wstring.h), a wide operand given as its UTF-8
// form first. What was made for the match is released after it.
comp_status text_like(comp_status* status, pb_expr_lexer* lx, pb_token_kind op, const pb_value& l, const pb_value& r,
                      pb_value* out) {
  pb_lower_ctx* ctx = lx->ctx;
  pb_value operands[2]{};
  ir_value args[2]{};
  KX_TRY(pb_value_wide_to_text(status, ctx, &l, lx->span, &operands[0]));
  KX_TRY(pb_value_wide_to_text(status, ctx, &r, lx->span, &operands[1]));
  for (u64 i = 0; i < 2; ++i) KX_TRY(pb_value_require_ptr_ir(status, ctx, &operands[i], lx->span, &args[i]));
  bool utf16 = pb_value_counts_utf16(&l) || pb_value_counts_utf16(&r);
  const char* routine = op == PB_TOK_LIKE ? "bestof_like_pattern" : "bestof_alike_pattern";
  *out = int_ir_value(pb_emit_text_routine(ctx, utf16, routine, pb_ir_i64(), args, 2, lx->span));
  for (u64 i = 0; i < 2; ++i) KX_TRY(pb_release_used_text(status, ctx, &operands[i], &args[i], lx->span));
  return comp_status_ok(status);
}

// "/" at run time, a / b of the doubles `a` and `b` (`b` made from
// `divisor`): a divisor of 0 (0.0 of either sign) raises error 11; without
// a handler the quotient is 0, as an integer division's is, not an
// infinity or a NaN. The division is made before the test (it does not
// trap: the processor's floating-point exceptions stay masked), so the
// path without error is a compare and a branch not taken. A whole divisor
// is tested as the integer it is; a constant one other than 0 needs no
// test.
comp_status guarded_float_division(comp_status* status, pb_expr_lexer* lx, const ir_value& a, const ir_value& b,
                                   const pb_value& divisor, ir_value* out) {
  ir_value quotient = emit_binary(lx, IR_OP_DIV, pb_ir_f64(), a, b);
  if (b.kind == IR_VALUE_CONST_FLOAT && ir_value_const_float(&b) != 0.0) {
    *out = quotient;
    return comp_status_ok(status);
  }
  bool whole = divisor.kind == PB_VALUE_INT && !divisor.is_variant && divisor.has_ir &&
               (divisor.ir.type.kind == IR_TYPE_I64 || divisor.ir.type.kind == IR_TYPE_BOOL);
  ir_value zero_divisor = whole ? emit_cmp(lx, IR_OP_CMP_EQ, as_i64(lx, divisor.ir), const_i64(0))
                                : emit_cmp(lx, IR_OP_CMP_EQ, b, const_f64(0.0));
  return pb_emit_raise_giving(status, lx->ctx, zero_divisor, PB_ERROR_DIVISION_BY_ZERO, quotient, const_f64(0.0),
                              lx->span, out);
}

comp_status float_ir_case(comp_status* status, pb_expr_lexer* lx, pb_token_kind op, const pb_value& l, const pb_value& r,
                          pb_value* out) {
  pb_lower_ctx* ctx = lx->ctx;
  ir_value a{};
  ir_value b{};
  KX_TRY(pb_value_require_float_ir(status, ctx, &l, lx->span, &a));
  KX_TRY(pb_value_require_float_ir(status, ctx, &r, lx->span, &b));
  u32 opcode = 0;
  switch (op) {
    case PB_TOK_PLUS: opcode = IR_OP_ADD; break;
    case PB_TOK_MINUS: opcode = IR_OP_SUB; break;
    case PB_TOK_STAR: opcode = IR_OP_MUL; break;
    case PB_TOK_SLASH: opcode = IR_OP_DIV; break;
    default: break;
  }
  if (opcode == IR_OP_DIV) {
    ir_value quotient{};
    KX_TRY(guarded_float_division(status, lx, a, b, r, &quotient));
    *out = float_ir_value(quotient);
    return comp_status_ok(status);
  }
  if (opcode) {
    *out = float_ir_value(emit_binary(lx, opcode, pb_ir_f64(), a, b));
    return comp_status_ok(status);
  }
  if (is_compare(op)) {
    *out = int_ir_value(emit_cmp(lx, pb_compare_opcode(op), a, b));
    return comp_status_ok(status);
  }
  // No routine computes these for doubles or CUR amounts; the integer forms
  // would cut the operands silently. The message names the kind written.
  // The message is at the side that is not an integer, naming it.
  bool cur = l.is_cur || r.is_cur;
  const pb_value& at = cur ? (l.is_cur ? l : r) : (l.kind == PB_VALUE_FLOAT ? l : r);
  if (op == PB_TOK_CARET)
    return pb_report_operand(status, ctx, &at, lx->span,
                             cur ? "^ of a CUR value is not supported: both sides must be integers"
                                 : "^ of a floating value is not supported: both sides must be integers");
  if (op == PB_TOK_MOD)
    return pb_report_operand(status, ctx, &at, lx->span,
                             cur ? "MOD of a CUR value is not supported: both sides must be integers"
                                 : "MOD of a floating value is not supported: both sides must be integers");
  return report_operator(status, lx, op, "unsupported float operator");
}

// A side of "\" as an integer: a float cut toward zero, as every float
// becomes an integer here.
comp_status whole_number(comp_status* status, pb_expr_lexer* lx, const pb_value& v, pb_value* out) {
  if (v.kind == PB_VALUE_STRING || v.kind == PB_VALUE_WSTRING || v.kind == PB_VALUE_POINTER)
    return pb_report_operand(status, lx->ctx, &v, lx->span, "integer division \\ needs numbers");
  if (is_int_const(v) && !v.is_variant) {
    *out = pb_value_int_const(v.int_value);
  } else if (is_float_const(v)) {
    if (!pb_double_fits_i64(v.float_value)) return pb_report_out_of_range(status, lx->ctx, &v, lx->span);
    *out = pb_value_int_const(pb_double_to_i64(v.float_value));
  } else {
    ir_value i{};
    KX_TRY(pb_value_require_int_ir(status, lx->ctx, &v, lx->span, &i));
    *out = int_ir_value(as_i64(lx, i));
  }
  return comp_status_ok(status);
}

// Integer "\" and MOD at run time without a processor trap: a divisor of 0
// (which has raised error 11 before) gives 0; the lowest value divided by
// -1 wraps to itself, and any remainder by -1 is 0, as their folds give.
// The divisor is made 1 in both cases and the quotient corrected, without
// a branch.
ir_value guarded_division(pb_expr_lexer* lx, u32 opcode, const ir_value& a, const ir_value& b) {
  ir_type i64 = pb_ir_i64();
  ir_value by_zero = as_i64(lx, emit_cmp(lx, IR_OP_CMP_EQ, b, const_i64(0)));
  ir_value by_minus_one = as_i64(lx, emit_cmp(lx, IR_OP_CMP_EQ, b, const_i64(-1)));
  ir_value twice_minus_one = emit_binary(lx, IR_OP_ADD, i64, by_minus_one, by_minus_one);
  ir_value divisor = emit_binary(lx, IR_OP_ADD, i64, emit_binary(lx, IR_OP_ADD, i64, b, by_zero), twice_minus_one);
  ir_value result = emit_binary(lx, opcode, i64, a, divisor);
  if (opcode == IR_OP_REM) return result;
  ir_value sign = emit_binary(lx, IR_OP_SUB, i64, const_i64(1), twice_minus_one);
  ir_value keep = emit_binary(lx, IR_OP_SUB, i64, const_i64(1), by_zero);
  return emit_binary(lx, IR_OP_MUL, i64, emit_binary(lx, IR_OP_MUL, i64, result, sign), keep);
}

comp_status int_ir_case(comp_status* status, pb_expr_lexer* lx, pb_token_kind op, const pb_value& l, const pb_value& r,
                        pb_value* out) {
  pb_lower_ctx* ctx = lx->ctx;
  ir_value a{};
  ir_value b{};
  KX_TRY(pb_value_require_int_ir(status, ctx, &l, lx->span, &a));
  KX_TRY(pb_value_require_int_ir(status, ctx, &r, lx->span, &b));
  a = as_i64(lx, a);
  b = as_i64(lx, b);
  u32 opcode = 0;
  const char* routine = nullptr;
  switch (op) {
    case PB_TOK_PLUS: opcode = IR_OP_ADD; break;
    case PB_TOK_MINUS: opcode = IR_OP_SUB; break;
    case PB_TOK_STAR: opcode = IR_OP_MUL; break;
    case PB_TOK_BACKSLASH: opcode = IR_OP_DIV; break;
    case PB_TOK_MOD: opcode = IR_OP_REM; break;
    case PB_TOK_AND: opcode = IR_OP_AND; break;
    case PB_TOK_OR: opcode = IR_OP_OR; break;
    case PB_TOK_XOR: opcode = IR_OP_XOR; break;
    case PB_TOK_SHL: opcode = IR_OP_SHL; break;
    case PB_TOK_SHR: opcode = IR_OP_SHR; break;
    case PB_TOK_CARET: routine = "bestof_pow_i64"; break;
    case PB_TOK_EQV: routine = "bestof_eqv"; break;
    case PB_TOK_IMP: routine = "bestof_imp"; break;
    case PB_TOK_IS: routine = "bestof_eq_i64"; break;
    case PB_TOK_LIKE: routine = "bestof_like_op"; break;
    case PB_TOK_ALIKE: routine = "bestof_alike_op"; break;
    case PB_TOK_ROTATE: routine = "bestof_rotate"; break;
    default: break;
  }
  if (opcode == IR_OP_DIV || opcode == IR_OP_REM) {
    // A divisor of 0 raises error 11; without a handler the quotient is 0.
    if (b.kind != IR_VALUE_CONST_INT || ir_value_const_int(&b) == 0)
      KX_TRY(pb_emit_raise_if(status, ctx, emit_cmp(lx, IR_OP_CMP_EQ, b, const_i64(0)), PB_ERROR_DIVISION_BY_ZERO,
                              lx->span));
    *out = int_ir_value(guarded_division(lx, opcode, a, b));
    return comp_status_ok(status);
  }
  if (opcode) {
    *out = int_ir_value(emit_binary(lx, opcode, pb_ir_i64(), a, b));
    return comp_status_ok(status);
  }
  if (is_compare(op)) {
    *out = int_ir_value(emit_cmp(lx, pb_compare_opcode(op), a, b));
    return comp_status_ok(status);
  }
  if (routine) {
    ir_value args[2] = {a, b};
    *out = int_ir_value(emit_call(lx, sv(routine), pb_ir_i64(), args, 2));
    return comp_status_ok(status);
  }
  return report_operator(status, lx, op, "operator not supported for these values");
}

// "a" & 5, 1 & 2 and "a" + 5: a join with a number, which no conversion
// makes silently.
bool joins_a_number(pb_token_kind op, const pb_value& l, const pb_value& r) {
  if (op == PB_TOK_AMP) return !is_text_value(l) || !is_text_value(r);
  return op == PB_TOK_PLUS && is_text_value(l) != is_text_value(r);
}

// A whole number that is no VARIANT, pointer or record: "/" divides two of
// them as floats.
bool is_plain_whole(const pb_value& v) {
  return v.kind == PB_VALUE_INT && !v.is_variant && !v.is_udt_address && (v.is_int_const || v.has_ir);
}

// The operation past \, the pointer constants and CUR arithmetic: folded,
// pointer, VARIANT, float, text or integer. "/" divides as floats whatever
// its operands: two whole numbers give a DOUBLE quotient (7 / 2 is 3.5).
comp_status numeric_case(comp_status* status, pb_expr_lexer* lx, pb_token_kind op, const pb_value& l,
                         const pb_value& r, pb_value* out) {
  bool l_num = is_float_const(l) || (is_int_const(l) && !l.is_variant);
  bool r_num = is_float_const(r) || (is_int_const(r) && !r.is_variant);
  double lf = l.kind == PB_VALUE_FLOAT ? l.float_value : static_cast<double>(l.int_value);
  double rf = r.kind == PB_VALUE_FLOAT ? r.float_value : static_cast<double>(r.int_value);
  if (op == PB_TOK_SLASH && l_num && r_num) {
    if (rf == 0.0) return report_operator(status, lx, op, "division by zero");
    *out = pb_value_float_const(lf / rf);
    return comp_status_ok(status);
  }
  if (l_num && r_num && (l.kind == PB_VALUE_FLOAT || r.kind == PB_VALUE_FLOAT) && fold_float(op, lf, rf, out))
    return comp_status_ok(status);
  if (l.is_int_const && r.is_int_const && l.kind != PB_VALUE_POINTER && r.kind != PB_VALUE_POINTER) {
    if ((op == PB_TOK_BACKSLASH || op == PB_TOK_MOD) && r.int_value == 0)
      return report_operator(status, lx, op, "division by zero");
    if (fold_int(op, l.int_value, r.int_value, out)) return comp_status_ok(status);
  }
  if (l.kind == PB_VALUE_POINTER || r.kind == PB_VALUE_POINTER) {
    if (l.kind == PB_VALUE_POINTER && r.kind == PB_VALUE_POINTER && l.is_pointer_const && r.is_pointer_const &&
        op == PB_TOK_MINUS && pb_sv_ieq(l.pointer_target, r.pointer_target)) {
      *out = pb_value_int_const(l.pointer_index - r.pointer_index);
      return comp_status_ok(status);
    }
    return report_operator(status, lx, op, "pointer arithmetic is a pointer plus or minus a constant number of elements");
  }
  if (l.is_variant || r.is_variant) return variant_case(status, lx, op, l, r, out);
  // Refused at the number that would be joined, naming it.
  if (joins_a_number(op, l, r))
    return pb_report_operand(status, lx->ctx, is_text_value(l) ? &r : &l, lx->span, pb_number_join_message(op));
  // A float operand, known or not, takes the float operators: an operator
  // the float fold lacks (^, MOD) is refused for constants as for values.
  if (l.kind == PB_VALUE_FLOAT || r.kind == PB_VALUE_FLOAT || (op == PB_TOK_SLASH && is_plain_whole(l) && is_plain_whole(r)))
    return float_ir_case(status, lx, op, l, r, out);
  if (l.kind == PB_VALUE_STRING || l.kind == PB_VALUE_WSTRING || r.kind == PB_VALUE_STRING ||
      r.kind == PB_VALUE_WSTRING) {
    bool decided = false;
    KX_TRY(string_case(status, lx, op, l, r, out, &decided));
    if (decided) return comp_status_ok(status);
  }
  return int_ir_case(status, lx, op, l, r, out);
}

}  // namespace

const char* pb_number_join_message(pb_token_kind op) {
  return op == PB_TOK_AMP ? "& joins texts: make a number a text with STR$ first"
                          : "+ of a text joins texts: make a number a text with STR$ first";
}

comp_status pb_binary_numeric(comp_status* status, pb_expr_lexer* lx, pb_token_kind op, pb_value l, pb_value r,
                              pb_value* out) {
  if (!lx || !lx->ctx || !out) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pb_binary_numeric");
  // a \ b: the integer quotient of the two sides made integers.
  if (op == PB_TOK_BACKSLASH) {
    pb_value a{}, b{};
    KX_TRY(whole_number(status, lx, l, &a));
    KX_TRY(whole_number(status, lx, r, &b));
    return numeric_case(status, lx, PB_TOK_BACKSLASH, a, b, out);
  }
  // Pointer constants move by whole elements.
  if ((op == PB_TOK_PLUS || op == PB_TOK_MINUS) && l.kind == PB_VALUE_POINTER && l.is_pointer_const && is_int_const(r)) {
    i64 delta = op == PB_TOK_PLUS ? r.int_value : -r.int_value;
    *out = pb_value_pointer_const(l.pointer_target, l.pointer_index + delta);
    return comp_status_ok(status);
  }
  if (op == PB_TOK_PLUS && is_int_const(l) && r.kind == PB_VALUE_POINTER && r.is_pointer_const) {
    *out = pb_value_pointer_const(r.pointer_target, r.pointer_index + l.int_value);
    return comp_status_ok(status);
  }
  if (pb_cur_binary(status, lx->ctx, lx->span, op, operator_written(lx, op), l, r, out)) return *status;
  KX_TRY(numeric_case(status, lx, op, l, r, out));
  const pb_value* operands[2] = {&l, &r};
  if (out->kind == PB_VALUE_FLOAT && pb_values_make_single(operands, 2)) out->is_single = 1;
  return comp_status_ok(status);
}

namespace {

using level_fn = comp_status (*)(comp_status*, pb_expr_lexer*, pb_value*);

template <size_t N>
bool is_one_of(pb_token_kind kind, const pb_token_kind (&ops)[N]) {
  for (pb_token_kind op : ops)
    if (op == kind) return true;
  return false;
}

bool is_constant_text(const pb_value& v) {
  return v.kind == PB_VALUE_STRING && v.is_string_const && !v.is_variant;
}

template <size_t N>
comp_status parse_level(comp_status* status, pb_expr_lexer* lx, pb_value* out, level_fn next, const pb_token_kind (&ops)[N],
                        bool single) {
  u64 from = lx->token_start;
  KX_TRY(next(status, lx, out));
  // A run of constant texts joined by + or & is gathered here and made one
  // literal at its end, rather than one literal per step of the run.
  std::string joined;
  bool joining = false;
  u64 joined_to = from;  // where the run's last text ends
  auto end_join = [&]() {
    if (!joining) return;
    joining = false;
    *out = pb_value_string_const(
        lx->ctx, pb_join_sv(lexer_arena(lx), string_view{joined.data(), joined.size()}, string_view{nullptr, 0}));
    out->written = taken_text(lx, from, joined_to);
  };
  while (is_one_of(lx->token.kind, ops)) {
    pb_token_kind op = lx->token.kind;
    string_view op_written = taken_text(lx, lx->token_start, lx->pos);
    pb_expr_next(lx);
    pb_value right{};
    {
      // A fresh left side is pending while the right side is evaluated.
      pending_notes pending(lx->ctx, lx->span);
      KX_TRY(hold_read_text(status, lx, out));
      pending.hold(*out);
      KX_TRY(next(status, lx, &right));
    }
    // A run that would grow longer than a folded text may be goes on at
    // run time from there.
    if ((op == PB_TOK_PLUS || op == PB_TOK_AMP) && (joining || is_constant_text(*out)) && is_constant_text(right) &&
        (joining ? joined.size() : out->text.length) + right.text.length <= PB_FOLD_MAX_TEXT) {
      if (!joining) joined.assign(out->text.data ? out->text.data : "", out->text.length);
      joining = true;
      joined.append(right.text.data ? right.text.data : "", right.text.length);
      joined_to = lx->token_start;
      continue;
    }
    end_join();
    pb_value result{};
    lx->op_written = op_written;
    comp_status applied = pb_binary_numeric(status, lx, op, *out, right, &result);
    lx->op_written = string_view{};
    KX_TRY(applied);
    *out = result;
    // The result is the operand of what follows, written from the level's start.
    out->written = taken_text(lx, from, lx->token_start);
    if (single) break;
  }
  end_join();
  return comp_status_ok(status);
}

constexpr pb_token_kind kLogicOps[] = {PB_TOK_AND, PB_TOK_OR, PB_TOK_EQV, PB_TOK_IMP};
constexpr pb_token_kind kCompareOps[] = {PB_TOK_EQ, PB_TOK_NE, PB_TOK_LT,   PB_TOK_LE,   PB_TOK_GT,
                               PB_TOK_GE, PB_TOK_IS, PB_TOK_LIKE, PB_TOK_ALIKE};
constexpr pb_token_kind kAddOps[] = {PB_TOK_PLUS, PB_TOK_MINUS, PB_TOK_AMP, PB_TOK_XOR};
constexpr pb_token_kind kMulOps[] = {PB_TOK_STAR, PB_TOK_SLASH, PB_TOK_BACKSLASH, PB_TOK_MOD,
                                     PB_TOK_SHL,  PB_TOK_SHR,   PB_TOK_ROTATE};
// "^" binds tighter than the multiplying operators (2 * 3 ^ 2 is 18) and
// chains left to right (2 ^ 3 ^ 2 is 64); a unary minus binds tighter still
// (-2 ^ 2 is 4).
constexpr pb_token_kind kPowerOps[] = {PB_TOK_CARET};

// power = primary ("^" primary)*
comp_status parse_power(comp_status* status, pb_expr_lexer* lx, pb_value* out) {
  return parse_level(status, lx, out, pb_parse_primary, kPowerOps, false);
}

}  // namespace

comp_status pb_parse_mul(comp_status* status, pb_expr_lexer* lx, pb_value* out) {
  return parse_level(status, lx, out, parse_power, kMulOps, false);
}
comp_status pb_parse_add(comp_status* status, pb_expr_lexer* lx, pb_value* out) {
  return parse_level(status, lx, out, pb_parse_mul, kAddOps, false);
}
comp_status pb_parse_cmp(comp_status* status, pb_expr_lexer* lx, pb_value* out) {
  return parse_level(status, lx, out, pb_parse_add, kCompareOps, true);
}
comp_status pb_parse_logic(comp_status* status, pb_expr_lexer* lx, pb_value* out) {
  return parse_level(status, lx, out, pb_parse_cmp, kLogicOps, false);
}
comp_status pb_parse_expression(comp_status* status, pb_expr_lexer* lx, pb_value* out) {
  return pb_parse_logic(status, lx, out);
}

// ---------------------------------------------------------------------------
// Entry points
// ---------------------------------------------------------------------------

comp_status pb_eval_expr_prefix(comp_status* status, pb_lower_ctx* ctx, string_view text, text_span span,
                                pb_value* out, u64* stop) {
  if (!ctx || !ctx->fe || !ctx->fe->module || !out)
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pb_eval_expr");
  *out = pb_value{};
  pb_expr_lexer lx{};
  lx.ctx = ctx;
  lx.text = text;
  lx.span = span;
  pb_expr_next(&lx);
  KX_TRY(pb_parse_expression(status, &lx, out));
  if (stop) *stop = lx.token.kind == PB_TOK_END ? PB_NPOS : lx.token_start;
  if (!stop && lx.token.kind != PB_TOK_END)
    return pb_expr_report_token(status, &lx, "unexpected text after the expression");
  return comp_status_ok(status);
}

comp_status pb_eval_expr(comp_status* status, pb_lower_ctx* ctx, string_view text, text_span span, pb_value* out) {
  return pb_eval_expr_prefix(status, ctx, text, span, out, nullptr);
}

comp_status pb_try_eval_expr(comp_status* status, pb_lower_ctx* ctx, string_view text, text_span span,
                             pb_value* out) {
  if (out) *out = pb_value{};
  if (!ctx || !out) return comp_status_ok(status);
  string_view t = pb_trim(text);
  bool name_form = t.length > 0 && pb_is_ident_start(static_cast<u8>(t.data[0]));
  for (u64 i = 0; name_form && i < t.length; ++i) name_form = pb_is_ident_part(static_cast<u8>(t.data[i]));
  if (name_form) {
    pb_var* var = pb_find_var(ctx, t);
    if (var) {
      *out = pb_var_value(ctx, var, span);
      out->written = t;
      KX_TRY(pb_emit_hook_call(status, ctx, var->name, PB_HOOK_READ, span));
    }
    return comp_status_ok(status);
  }
  bool ok = false;
  i64 n = pb_parse_i64_sv(t, &ok);
  if (ok) {
    *out = pb_value_int_const(n);
    return comp_status_ok(status);
  }
  // One literal with no quote inside: `"a" + "b"` begins and ends with a
  // quote too, but it is an expression, and `"a""b"` holds a doubled quote;
  // both are left to the full evaluation.
  if (t.length >= 2 && t.data[0] == '"' && t.data[t.length - 1] == '"') {
    const string_view inner{t.data + 1, t.length - 2};
    if (!std::memchr(inner.data, '"', inner.length)) *out = pb_value_string_const(ctx, inner);
  }
  return comp_status_ok(status);
}

comp_status pb_truthy_ir(comp_status* status, pb_lower_ctx* ctx, const pb_value* value, text_span span,
                         ir_value* out) {
  if (!ctx || !value || !out) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pb_truthy_ir");
  KX_TRY(pb_check_truth_kind(status, ctx, value, span));
  if (value->kind == PB_VALUE_FLOAT && !value->is_variant) {
    // A floating value is true when it is not zero (0.5 too): it is not
    // cut to an integer first.
    ir_value f{};
    KX_TRY(pb_value_require_float_ir(status, ctx, value, span, &f));
    ir_value zero = const_f64(0.0);
    ir_builder_emit_cmp(out, &ctx->builder, IR_OP_CMP_NE, &f, &zero, &span);
    return comp_status_ok(status);
  }
  ir_value i{};
  if (value->is_variant) {
    // A VARIANT is true as the value it holds is: 0.5 too, and a text by
    // the number VAL reads from it.
    if (!value->has_ir) return pb_report_operand(status, ctx, value, span, "this VARIANT has no value to use here");
    string_view routine = sv("bestof_variant_to_bool");
    ir_type i64t = pb_ir_i64();
    ir_builder_emit_call(&i, &ctx->builder, &routine, &i64t, &value->ir, 1, &span);
  } else {
    KX_TRY(pb_value_require_int_ir(status, ctx, value, span, &i));
  }
  if (i.type.kind == IR_TYPE_BOOL) {
    *out = i;
  } else {
    ir_value zero = const_i64(0);
    ir_builder_emit_cmp(out, &ctx->builder, IR_OP_CMP_NE, &i, &zero, &span);
  }
  return comp_status_ok(status);
}

comp_status pb_check_truth_kind(comp_status* status, pb_lower_ctx* ctx, const pb_value* value, text_span span) {
  bool number = (value->kind == PB_VALUE_INT || value->kind == PB_VALUE_FLOAT) && !value->is_udt_address;
  if (value->is_variant || number) return comp_status_ok(status);
  // A text or a record has no truth: refused once, as a number is needed.
  return pb_report_not_a_number(status, ctx, value, span);
}

// The constants that parse_name reads before any variable of the program.
bool pb_is_constant_word(string_view word) {
  for (const char* own : {"TRUE", "FALSE", "NOTHING", "EMPTY"})
    if (pb_sv_ieq_cstr(word, own)) return true;
  return false;
}

// The words that parse_name and parse_call read as their own before any
// routine of the program: the constants, and the builtins whose argument is
// a place or a routine's name rather than a value.
bool pb_is_expression_word(string_view word) {
  if (pb_is_constant_word(word)) return true;
  for (const char* own : {"VARPTR", "SIZEOF", "CODEPTR", "FUNCPTR"})
    if (pb_sv_ieq_cstr(word, own)) return true;
  return false;
}

}  // namespace korvex
