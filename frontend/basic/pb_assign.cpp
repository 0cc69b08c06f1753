// Assignment left sides and the container operations: creation at routine
// entry, subscript reads and subscript assignments.
#include <cstdio>
#include <cstring>
#include <string>

#include "frontend/basic/pb_builtin.h"
#include "frontend/basic/pb_frontend.h"
#include "frontend/basic/pb_lower.h"
#include "frontend/basic/pb_names.h"
#include "frontend/basic/pb_pointer.h"

namespace korvex {

namespace {

string_view sub_sv(string_view text, u64 from, u64 to) { return string_view{text.data + from, to - from}; }
string_view tail_from(string_view text, u64 from) {
  return from >= text.length ? string_view{text.data + text.length, 0} : sub_sv(text, from, text.length);
}

ir_value i64c(i64 v) {
  ir_value r{};
  ir_type t = pb_ir_i64();
  ir_value_make_const_int(&r, &t, v);
  return r;
}

ir_value gep(pb_lower_ctx* ctx, const ir_value& base, const ir_value& offset, text_span span) {
  ir_value v{};
  ir_type ptr = pb_ir_ptr();
  ir_builder_emit_gep(&v, &ctx->builder, &base, &offset, &ptr, &span);
  return v;
}

ir_value call(pb_lower_ctx* ctx, string_view name, ir_type ret, const ir_value* args, u64 count, text_span span) {
  ir_value v{};
  ir_builder_emit_call(&v, &ctx->builder, &name, &ret, args, count, &span);
  return v;
}

ir_value as_i64(pb_lower_ctx* ctx, const ir_value& v, text_span span) {
  if (v.type.kind == IR_TYPE_I64) return v;
  ir_value r{};
  ir_type t = pb_ir_i64();
  ir_builder_emit_cast(&r, &ctx->builder, &v, &t, &span);
  return r;
}

bool is_int_const(const pb_value& v) { return v.kind == PB_VALUE_INT && v.is_int_const; }

// The handle of a container variable, through a by-reference slot.
ir_value container_handle(pb_lower_ctx* ctx, const pb_var* var, text_span span) {
  ir_value handle = pb_load(ctx, var->storage, pb_ir_ptr(), span);
  if (var->by_reference) handle = pb_load(ctx, handle, pb_ir_ptr(), span);
  return handle;
}

// A container argument: a string with IR is passed as its pointer, anything
// else as an integer.
comp_status container_argument(comp_status* status, pb_lower_ctx* ctx, const pb_value& v, text_span span,
                               ir_value* out) {
  if (v.kind == PB_VALUE_STRING && v.has_ir) {
    *out = v.ir;
    return comp_status_ok(status);
  }
  KX_TRY(pb_value_require_int_ir(status, ctx, &v, span, out));
  *out = as_i64(ctx, *out, span);
  return comp_status_ok(status);
}

// A number field takes the value in its own width and kind.
comp_status store_number_field(comp_status* status, pb_lower_ctx* ctx, const ir_value& address, const pb_udt_field* f,
                               const pb_value* value, text_span span) {
  if (pb_type_kind_is_float(f->type.kind)) {
    ir_value v{};
    KX_TRY(pb_value_require_float_ir(status, ctx, value, span, &v));
    return pb_store_slot(status, ctx, address, f->type.kind, v, span);
  }
  ir_value v{};
  KX_TRY(pb_value_for_int_place(status, ctx, value, f->type.kind, span, &v));
  ir_type width = pb_memory_int_type(&f->type);
  if (width.kind != IR_TYPE_I64) {
    ir_value narrow{};
    ir_builder_emit_cast(&narrow, &ctx->builder, &v, &width, &span);
    v = narrow;
  }
  return ir_builder_emit_store(status, &ctx->builder, &address, &v, &span);
}

// A STRING or WSTRING field owns its text: it takes a text made for the
// store, else a copy (pb_store_owned_text_at: a STRING * n or WSTRING * n
// field copies n characters into its buffer).
comp_status store_text_field(comp_status* status, pb_lower_ctx* ctx, const ir_value& address, const pb_udt_field* f,
                             const pb_value* value, text_span span) {
  ir_value source{};
  KX_TRY(pb_value_require_ptr_ir(status, ctx, value, span, &source));
  ir_value fresh = source;
  if (!pb_value_owns_text(value)) {
    fresh = call(ctx, sv("bestof_strdup"), pb_ir_ptr(), &source, 1, span);
    KX_TRY(pb_release_used_text(status, ctx, value, &source, span));  // a VARIANT made for the store
  }
  pb_store_owned_text_at(ctx, address, f->type, fresh, span);
  return comp_status_ok(status);
}

// A buffer field takes a text, copied into the field and cut to its size,
// as a buffer variable does.
comp_status store_buffer_field(comp_status* status, pb_lower_ctx* ctx, const ir_value& address,
                               const pb_udt_field* f, const pb_value* value, text_span span) {
  ir_value args[3] = {address, {}, i64c(f->type.fixed_length > 0 ? f->type.fixed_length : 8)};
  KX_TRY(pb_value_require_ptr_ir(status, ctx, value, span, &args[1]));
  call(ctx, sv(f->type.kind == PB_TYPE_WSTRINGZ ? "bestof_wstrcpy_n" : "bestof_strcpy_n"), pb_ir_ptr(), args, 3, span);
  return pb_release_used_text(status, ctx, value, &args[1], span);
}

}  // namespace

comp_status pb_store_field(comp_status* status, pb_lower_ctx* ctx, const ir_value& address, const pb_udt_field* f,
                           const pb_value* value, text_span span) {
  pb_type_kind kind = f->type.kind;
  // A place reached through a pointer (@p) is named a place, not a field.
  auto refuse = [&](const char* message) {
    std::string text = message;
    if (pb_is_pointer_place_text(f->name) && text.size() > 6 && text.compare(text.size() - 6, 6, " field") == 0)
      text = text.substr(0, text.size() - 6) + " place";
    return pb_report_named(status, ctx, span, text, f->name);
  };
  bool text_value = value->kind == PB_VALUE_STRING || value->kind == PB_VALUE_WSTRING;
  if (kind == PB_TYPE_VARIANT)
    return pb_store_variant_at_address(status, ctx, &address, value, &span, "cannot assign this type to VARIANT field");
  if (kind == PB_TYPE_STRINGZ || kind == PB_TYPE_WSTRINGZ) {
    if (!text_value) return refuse("cannot assign non-string to STRINGZ/WSTRINGZ field");
    return store_buffer_field(status, ctx, address, f, value, span);
  }
  // A GUID field takes a GUID as a GUID variable does.
  if (kind == PB_TYPE_GUID) return pb_store_guid_at(status, ctx, address, value, span);
  // A record field is no scalar: a number stored into it would not be read
  // back as one, or could reach past a short field.
  if (kind == PB_TYPE_UDT) return refuse("a record field takes no single value");
  // A text never lands in a number field and a number never in a text
  // field: the field would be read back as the other kind. A VARIANT gives
  // either its text or its number.
  if (pb_type_kind_is_text(kind)) {
    if (value->kind != PB_VALUE_STRING)
      return refuse("cannot assign non-string to STRING/WSTRING field");
    return store_text_field(status, ctx, address, f, value, span);
  }
  if (value->kind == PB_VALUE_STRING && !value->is_variant)
    return refuse("cannot assign a string to a numeric field");
  KX_TRY(store_number_field(status, ctx, address, f, value, span));
  return pb_release_used_text(status, ctx, value, &value->ir, span);  // a VARIANT made for the store
}

namespace {

// The variable and field row that `text` (name.field or name(...).field,
// its first '.' outside parentheses at `dot`) names for a store, with the
// record's TYPE field when the variable has storage. A store that names no
// place is refused, never dropped: a variable that is not declared or is
// no record, a field the record's TYPE does not have (records hold no
// records, so a.b.c names no field either).
comp_status find_field(comp_status* status, pb_lower_ctx* ctx, string_view text, u64 dot, text_span span,
                       pb_var** var_out, pb_field_value** row_out, const pb_udt_field** field_out) {
  string_view base = pb_trim(sub_sv(text, 0, dot));
  string_view field = pb_trim(tail_from(text, dot + 1));
  u64 open = pb_find_char_top(base, '(');
  if (open != PB_NPOS && base.length > 0 && base.data[base.length - 1] == ')') base = pb_trim(sub_sv(base, 0, open));
  pb_var* var = pb_find_var(ctx, base);
  pb_udt* udt = pb_record_of(ctx, var);
  if (udt && pb_find_char_top(field, '.') != PB_NPOS && !pb_find_udt_field(udt, field))
    return pb_report(status, ctx, span, "a record field has no fields");
  const pb_udt_field* f = nullptr;
  KX_TRY(pb_field_of(status, ctx, udt, field, span, &f));
  if (!var) {
    const char* message = pb_declarations_required(ctx) ? PB_UNDECLARED_VARIABLE : "record variable is not declared";
    if (base.length > 0 && (base.data[0] == '%' || base.data[0] == '$')) message = PB_EQUATE_HAS_NO_FIELDS;
    return pb_report_named(status, ctx, span, message, base);
  }
  // The variable's known value of a field of its TYPE stands at the
  // field's own position; a record without storage has its rows alone.
  pb_field_value* row = nullptr;
  const u64 position = f ? static_cast<u64>(f - static_cast<const pb_udt_field*>(udt->fields.data)) : 0;
  if (f && position < var->field_values.count) row = vector_get<pb_field_value>(&var->field_values, position);
  else row = pb_find_struct_field_value(var, field);
  if (!row) return pb_report_named(status, ctx, span, "not a record variable: it has no fields", base);
  *var_out = var;
  *row_out = row;
  *field_out = f;
  return comp_status_ok(status);
}

ir_value field_address(pb_lower_ctx* ctx, const pb_var* var, const pb_udt_field* f, text_span span) {
  ir_value base_address = var->by_reference ? pb_load(ctx, var->storage, pb_ir_ptr(), span) : var->storage;
  return gep(ctx, base_address, i64c(f->offset), span);
}

comp_status assign_field(comp_status* status, pb_lower_ctx* ctx, string_view t, u64 dot, const pb_value* value,
                         text_span span) {
  pb_var* var = nullptr;
  pb_field_value* row = nullptr;
  const pb_udt_field* f = nullptr;
  KX_TRY(find_field(status, ctx, t, dot, span, &var, &row, &f));
  if (f) {
    KX_TRY(pb_store_field(status, ctx, field_address(ctx, var, f, span), f, value, span));
    row->known = 1;
    row->value = value->is_int_const ? value->int_value : 0;
    return comp_status_ok(status);
  }
  if (is_int_const(*value)) {
    row->known = 1;
    row->value = value->int_value;
  } else if (value->kind == PB_VALUE_STRING && value->is_string_const) {
    row->known = 1;
  } else if (value->kind == PB_VALUE_FLOAT) {
    row->known = 1;
  } else if (value->kind == PB_VALUE_INT) {
    row->known = 1;
    row->value = value->int_value;
  } else {
    return pb_report(status, ctx, span, "field assignment needs a constant value here");
  }
  return comp_status_ok(status);
}

comp_status assign_element(comp_status* status, pb_lower_ctx* ctx, string_view t, u64 open, const pb_value* value,
                           text_span span) {
  string_view name = pb_trim(sub_sv(t, 0, open));
  string_view index_text = pb_trim(sub_sv(t, open + 1, t.length - 1));
  pb_var* var = pb_find_var(ctx, name);
  pb_subscripts subscripts{};
  KX_TRY(pb_eval_subscripts(status, ctx, index_text, span, &subscripts));
  if (!var || var->type.kind != PB_TYPE_ARRAY) {
    const char* message = !var && pb_declarations_required(ctx) ? PB_UNDECLARED_VARIABLE : "unknown array assignment target";
    return pb_report_named(status, ctx, span, message, name);
  }
  if (var->has_storage) return pb_array_write(status, ctx, var, &subscripts, value, span);
  const pb_value& index = subscripts.values[0];
  if (subscripts.count != 1 || !is_int_const(index)) return pb_report(status, ctx, span, "array element assignment needs a constant subscript here");
  if (!is_int_const(*value) && value->kind != PB_VALUE_STRING)
    return pb_report(status, ctx, span, "array element assignment needs a constant value here");
  pb_const_cell* cell = pb_array_cell(var, index.int_value);
  if (!cell) return pb_report(status, ctx, span, "array assignment index out of range");
  cell->known = 1;
  cell->value = value->is_int_const ? value->int_value : 0;
  return comp_status_ok(status);
}

// A plain target that holds a blank or an operator byte names no variable:
// "n +" (written n += 1) or "a b" is refused rather than becoming an
// implicit variable of that spelling.
bool holds_operator_or_blank(string_view t) {
  for (u64 i = 0; i < t.length; ++i) {
    switch (t.data[i]) {
      case ' ': case '\t': case '+': case '-': case '*': case '/': case '\\': case '^': case '=': case '<': case '>':
        return true;
      default:
        break;
    }
  }
  return false;
}

comp_status assign_pointer_target(comp_status* status, pb_lower_ctx* ctx, string_view t, const pb_value* value,
                                  text_span span) {
  // A pointer known only as a constant target (VARPTR of an element of an
  // array without storage) sets the element's known cell, an 8-byte
  // integer.
  pb_var* p = pb_find_var(ctx, pb_trim(tail_from(t, 1)));
  ir_value slot{};
  pb_type target = p ? pb_pointer_target_type(p->type) : pb_type{};
  if (p && p->type.kind == PB_TYPE_POINTER && !pb_pointer_place(ctx, p, &span, &slot) && p->has_const_pointer &&
      pb_type_is_intlike(&target) && pb_type_byte_size(&target) == 8 && target.kind != PB_TYPE_CUR) {
    if (!is_int_const(*value))
      return pb_report(status, ctx, span, "pointer target assignment needs a constant integer here");
    pb_const_cell* cell = pb_array_cell(pb_find_var(ctx, p->pointer_target), p->pointer_index);
    if (!cell) return pb_report(status, ctx, span, "pointer assignment target out of range");
    cell->known = 1;
    cell->value = value->int_value;
    return comp_status_ok(status);
  }
  const pb_udt_field* place = nullptr;
  ir_value address{};
  KX_TRY(pb_find_pointer_place(status, ctx, t, span, &place, &address));
  return pb_store_field(status, ctx, address, place, value, span);
}

}  // namespace

u64 pb_find_outer_bracket(string_view text, u64* close) {
  // The last '[' met at bracket depth 0 opens the group whose ']' ends the
  // walk; parentheses do not count.
  u64 open = PB_NPOS;
  u64 end = pb_scan_find(text, [&](u64 i, const pb_scan_state& s) {
    if (text.data[i] == '[' && s.brackets == 0) open = i;
    return text.data[i] == ']' && s.brackets == 1;
  });
  if (close) *close = end;
  return end == PB_NPOS ? PB_NPOS : open;
}

u64 pb_place_length(string_view text) {
  u64 i = text.length > 0 && text.data[0] == '@' ? 1 : 0;
  const u64 name = i;
  while (i < text.length && pb_is_ident_part(static_cast<u8>(text.data[i]))) ++i;
  if (i == name) return text.length;
  while (i < text.length) {
    const char c = text.data[i];
    if (c == '(' || c == '[') {
      string_view rest = tail_from(text, i);
      u64 close = c == '(' ? pb_find_closing_paren(rest, 0) : PB_NPOS;
      if (c == '[') pb_find_outer_bracket(rest, &close);
      if (close == PB_NPOS) return text.length;
      i += close + 1;
    } else if (c == '.' && i + 1 < text.length && pb_is_ident_start(static_cast<u8>(text.data[i + 1]))) {
      ++i;
      while (i < text.length && pb_is_ident_part(static_cast<u8>(text.data[i]))) ++i;
    } else {
      break;
    }
  }
  return i;
}

comp_status pb_check_place_end(comp_status* status, pb_lower_ctx* ctx, string_view target, const text_span* span) {
  target = pb_trim(target);
  const u64 read = pb_place_length(target);
  string_view left = pb_trim(tail_from(target, read));
  if (left.length == 0 || !span) return comp_status_ok(status);
  // Only a word, number or text after the place: an operator after it
  // makes the whole an expression, which names no place.
  if (!pb_begins_word(left)) return comp_status_ok(status);
  // And only at the statement's end: text after a place inside the
  // statement is refused by what reads that part.
  if (!pb_ends_statement(ctx, left)) return comp_status_ok(status);
  return pb_check_statement_end(status, ctx->fe, *span, left);
}

bool pb_ends_statement(const pb_lower_ctx* ctx, string_view text) {
  string_view statement = pb_trim(ctx->statement);
  text = pb_trim(text);
  return statement.data && text.data && text.data >= statement.data &&
         text.data + text.length == statement.data + statement.length;
}

bool pb_names_field_or_element(string_view text) {
  text = pb_trim(text);
  if (pb_is_pointer_place_text(text)) return true;  // @p and @p.f are places at an address, as a field is
  if (pb_find_char_top(text, '.') != PB_NPOS) return true;
  return text.length > 0 && text.data[text.length - 1] == ')' && pb_find_char_top(text, '(') != PB_NPOS;
}

comp_status pb_find_field_place(comp_status* status, pb_lower_ctx* ctx, string_view text, text_span span,
                                pb_field_place* out) {
  *out = pb_field_place{};
  text = pb_trim(text);
  KX_TRY(pb_check_place_end(status, ctx, text, &span));
  if (pb_is_pointer_place_text(text)) {
    out->named = true;
    return pb_find_pointer_place(status, ctx, text, span, &out->field, &out->address);
  }
  u64 dot = pb_find_char_top(text, '.');
  if (dot == PB_NPOS) return comp_status_ok(status);
  out->named = true;
  pb_var* var = nullptr;
  pb_field_value* row = nullptr;
  const pb_udt_field* f = nullptr;
  KX_TRY(find_field(status, ctx, text, dot, span, &var, &row, &f));
  if (!f) return pb_report_named(status, ctx, span, "not a record variable: it has no fields", pb_trim(sub_sv(text, 0, dot)));
  KX_TRY(pb_ensure_open_block(status, ctx));
  out->field = f;
  out->address = field_address(ctx, var, f, span);
  return comp_status_ok(status);
}

const char* pb_store_refusal(const pb_var* var) {
  if (var->is_constant) return PB_STORE_INTO_CONSTANT;
  if (var->type.kind == PB_TYPE_ARRAY) return PB_STORE_INTO_ARRAY;
  return nullptr;
}

bool pb_names_program_constant(pb_lower_ctx* ctx, string_view name) {
  // "%N" and "$T" are written as equates: constants, whether defined or not.
  if (name.length > 0 && (name.data[0] == '%' || name.data[0] == '$')) return true;
  if (pb_var_of_key(ctx, name)) return false;
  const pb_equate* e = pb_find_equate(ctx->fe, name);
  return e && e->sigil == 0 && (e->has_int || e->has_float || e->has_text);
}

comp_status pb_find_store_var(comp_status* status, pb_lower_ctx* ctx, string_view name, const pb_type* created,
                              const text_span* span, pb_var** out, pb_store_form form) {
  text_span where = span ? *span : text_span{};
  name = pb_trim(name);
  *out = nullptr;
  KX_TRY(pb_check_place_end(status, ctx, name, span));
  // A place that cannot take the value is refused at the name as written,
  // whichever statement stores into it.
  text_span at = pb_span_of(ctx->fe, name, where);
  pb_var* var = nullptr;
  KX_TRY(pb_find_used_var(status, ctx, name, where, &var));
  if (var) {
    const char* refused = pb_store_refusal(var);
    if (refused == PB_STORE_INTO_ARRAY && form == pb_store_form::whole_array) refused = nullptr;
    if (refused) return pb_report_named(status, ctx, at, refused, name);
  } else if (pb_names_program_constant(ctx, name)) {
    return pb_report_named(status, ctx, at, PB_STORE_INTO_CONSTANT, name);
  }
  pb_routine* r = ctx->routine;
  // A SUB's name, like FUNCTION =, gives back no value in a SUB (a
  // parameter or variable of that name is a place of its own).
  if (r && r->is_sub && pb_same_name(name, r->name) && !var)
    return pb_report_named(status, ctx, at, "a SUB returns no value: its name cannot be assigned inside it", name);
  // A builtin's name, also with another suffix (`err%`, `timer!`): the
  // store would make a variable that hides the builtin from the lines after
  // it (ERR would then never change). A variable the program declared
  // under that name is its own.
  if (!var && pb_builtin_owns_name(name)) {
    const char* refused = !pb_builtin_is_known(name)       ? "a builtin of this name cannot be assigned"
                          : pb_sv_ieq_cstr(name, "ERR") ? "a builtin cannot be assigned (ERRCLEAR clears ERR)"
                                                          : "a builtin cannot be assigned";
    return pb_report_named(status, ctx, at, refused, name);
  }
  if (!var && created) KX_TRY(pb_create_used_var(status, ctx, name, created, &where, &var));
  *out = var;
  return comp_status_ok(status);
}

comp_status pb_refuse_whole_array_store(comp_status* status, pb_lower_ctx* ctx, string_view target,
                                        const text_span* span) {
  target = pb_trim(target);
  u64 open = pb_find_char_top(target, '(');
  if (open != PB_NPOS && target.length >= 2 && target.data[target.length - 1] == ')' &&
      pb_trim(sub_sv(target, open + 1, target.length - 1)).length == 0) {
    string_view name = pb_trim(sub_sv(target, 0, open));
    pb_var* var = pb_find_var(ctx, name);
    if (var && var->type.kind == PB_TYPE_ARRAY)
      return pb_report_named(status, ctx, pb_span_of(ctx->fe, target, span ? *span : text_span{}),
                             PB_STORE_INTO_ARRAY, name);
  }
  return comp_status_ok(status);
}

comp_status pb_check_store_target(comp_status* status, pb_lower_ctx* ctx, string_view target, const text_span* span) {
  pb_var* ignored = nullptr;
  KX_TRY(pb_refuse_whole_array_store(status, ctx, target, span));
  if (pb_names_field_or_element(target)) return comp_status_ok(status);
  return pb_find_store_var(status, ctx, target, nullptr, span, &ignored);
}

comp_status pb_changed_place_open(comp_status* status, pb_lower_ctx* ctx, string_view text, text_span span,
                                  pb_changed_place* out) {
  *out = pb_changed_place{};
  out->text = pb_trim(text);
  string_view t = out->text;
  u64 open = pb_find_char_top(t, '(');
  if (open == PB_NPOS || t.length == 0 || t.data[t.length - 1] != ')' || pb_find_char_top(t, '.') != PB_NPOS)
    return comp_status_ok(status);
  pb_var* var = pb_find_var(ctx, pb_trim(sub_sv(t, 0, open)));
  if (!var || var->type.kind != PB_TYPE_ARRAY || !var->has_storage) return comp_status_ok(status);
  out->array = var;
  return pb_eval_subscripts(status, ctx, pb_trim(sub_sv(t, open + 1, t.length - 1)), span, &out->index);
}

comp_status pb_changed_place_read(comp_status* status, pb_lower_ctx* ctx, const pb_changed_place* place,
                                  text_span span, pb_value* out) {
  if (place->array) return pb_array_read(status, ctx, place->array, &place->index, span, out);
  return pb_eval_expr(status, ctx, place->text, span, out);
}

comp_status pb_changed_place_store(comp_status* status, pb_lower_ctx* ctx, const pb_changed_place* place,
                                   const pb_value* value, text_span span) {
  if (place->array) return pb_array_write(status, ctx, place->array, &place->index, value, span);
  return pb_assign_lhs(status, ctx, &place->text, value, &span);
}

comp_status pb_assign_lhs(comp_status* status, pb_lower_ctx* ctx, const string_view* target, const pb_value* value,
                          const text_span* span) {
  if (!ctx || !target || !value) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pb_assign_lhs");
  text_span where = span ? *span : text_span{};
  string_view t = pb_trim(*target);
  if (t.length == 0) return pb_report(status, ctx, where, "empty assignment target");
  KX_TRY(pb_check_place_end(status, ctx, t, span));
  if (t.data[0] == '@') return assign_pointer_target(status, ctx, t, value, where);

  u64 close = PB_NPOS;
  u64 open = pb_find_outer_bracket(t, &close);
  if (open != PB_NPOS && close == t.length - 1) {
    pb_var* var = pb_find_var(ctx, pb_trim(sub_sv(t, 0, open)));
    if (var && var->type.kind == PB_TYPE_CONTAINER && var->has_storage)
      return pb_assign_container_subscript(status, ctx, var, pb_trim(sub_sv(t, open + 1, close)), value, where);
  }
  u64 dot = pb_find_char_top(t, '.');
  if (dot != PB_NPOS) return assign_field(status, ctx, t, dot, value, where);
  u64 paren = pb_find_char_top(t, '(');
  if (paren != PB_NPOS && t.data[t.length - 1] == ')') return assign_element(status, ctx, t, paren, value, where);

  pb_var* var = nullptr;
  KX_TRY(pb_find_store_var(status, ctx, t, nullptr, &where, &var));
  pb_routine* r = ctx->routine;
  if (!var) {
    if (r && pb_same_name(t, r->name)) {
      pb_type type = pb_routine_result_place(r);
      var = pb_create_var(ctx, t, &type, 0, &where);
    } else if (r && !r->is_sub && pb_sv_ieq_cstr(t, "FUNCTION")) {
      pb_type type = pb_routine_result_place(r);
      var = pb_create_var(ctx, r->name, &type, 0, &where);
    } else if (r && pb_sv_ieq_cstr(t, "FUNCTION")) {
      // A SUB gives back no value: the store would go nowhere.
      return pb_report_named(status, ctx, where, "FUNCTION = inside a SUB: a SUB returns no value", r->name);
    } else {
      if (holds_operator_or_blank(t)) return pb_report(status, ctx, where, "unknown assignment target");
      pb_type type = pb_implicit_type(t);
      KX_TRY(pb_create_used_var(status, ctx, t, &type, &where, &var));
    }
  }
  // A value the variable cannot take is refused at the variable as
  // written, which the message names.
  pb_value copy = *value;
  text_span at = pb_span_of(ctx->fe, t, where);
  KX_TRY(pb_store_scalar(status, ctx, var, &copy, &at));
  return pb_emit_hook_call(status, ctx, var->name, PB_HOOK_ASSIGN, where);
}

// ---------------------------------------------------------------------------
// Container operations
// ---------------------------------------------------------------------------

comp_status pb_emit_container_init(comp_status* status, pb_lower_ctx* ctx, text_span span) {
  if (!ctx || !ctx->fe) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pb_emit_container_init");
  for (u64 i = 0; i < ctx->vars.count; ++i) {
    const pb_var* var = vector_get<pb_var>(&ctx->vars, i);
    if (var->type.kind != PB_TYPE_CONTAINER || !var->has_storage || var->by_reference || pb_var_is_param(ctx, var))
      continue;
    if (ctx->routine && !ctx->routine->is_sub && sv_equal(var->name, ctx->routine->name)) continue;
    string_view stem = var->type.name;
    if (stem.length == 0 || stem.length > 56) continue;
    char name[80];
    ir_value handle{};
    if (!var->type.element) {
      if (stem.length > 52) continue;
      std::snprintf(name, sizeof name, "c_hlib_%.*s_new", static_cast<int>(stem.length), stem.data);
      handle = call(ctx, sv(name), pb_ir_ptr(), nullptr, 0, span);
    } else {
      pb_udt* udt = pb_find_struct(ctx->fe, var->type.element->name);
      i64 size = (udt && udt->size > 0) ? static_cast<i64>(udt->size) : 8;
      const char* kind = pb_container_variant_suffix(stem);
      std::snprintf(name, sizeof name, "c_hlib_udt%s_new", kind ? kind : "arr");
      ir_value arg = i64c(size);
      handle = call(ctx, sv(name), pb_ir_ptr(), &arg, 1, span);
    }
    if (handle.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "BASIC container init call");
    KX_TRY(ir_builder_emit_store(status, &ctx->builder, &var->storage, &handle, &span));
  }
  return comp_status_ok(status);
}

comp_status pb_parse_container_subscript(comp_status* status, pb_expr_lexer* lx, pb_var* var, pb_value* result) {
  if (!lx || !lx->ctx || !var || !result)
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pb_parse_container_subscript");
  pb_lower_ctx* ctx = lx->ctx;
  text_span span = lx->span;
  const pb_container_subscript* sub = pb_lookup_container_subscript(var->type.name);
  if (!sub) return pb_report(status, ctx, span, "container type does not support [] subscript");
  if (lx->token.kind != PB_TOK_LBRACKET) return pb_report(status, ctx, span, "expected '[' for container subscript");
  pb_expr_next(lx);
  bool udt = var->type.element != nullptr;
  pb_container_call* getter = pb_lookup_container_method(ctx->fe->module->arena, var->type.name, sv(sub->getter), udt);
  if (!getter) return pb_report(status, ctx, span, "container subscript method not found");
  ir_value args[8];
  u64 n = 0;
  args[n++] = container_handle(ctx, var, span);
  ir_value buffer{};
  bool buffer_form = udt && getter->returns_element;
  if (buffer_form) {
    pb_udt* u = pb_find_struct(ctx->fe, var->type.element->name);
    if (u && u->size > 0) {
      ir_basic_block* saved = ctx->builder.block;
      if (ctx->entry_block) ir_builder_set_block(&ctx->builder, ctx->entry_block);
      u64 bits = u->size * 8 < 64 ? 64 : u->size * 8;
      ir_type t{IR_TYPE_PTR, static_cast<u32>(bits > 0xffffffffull ? 0xffffffffull : bits), 0};
      ir_builder_emit_alloca(&buffer, &ctx->builder, &t, &span);
      ir_builder_set_block(&ctx->builder, saved);
    }
    if (buffer.id == 0) return pb_report(status, ctx, span, "UDT container result alloca failed");
  }
  for (u32 i = 0; i < sub->index_count; ++i) {
    pb_value v{};
    KX_TRY(pb_parse_expression(status, lx, &v));
    if (i + 1 < sub->index_count && lx->token.kind == PB_TOK_COMMA) pb_expr_next(lx);
    if (n >= 8) return pb_report(status, ctx, span, "too many arguments to container subscript");
    KX_TRY(container_argument(status, ctx, v, span, &args[n]));
    ++n;
  }
  if (lx->token.kind != PB_TOK_RBRACKET)
    return pb_report(status, ctx, span, "expected ']' after container subscript indices");
  pb_expr_next(lx);
  if (buffer_form) {
    if (n >= 8) return pb_report(status, ctx, span, "too many arguments to container subscript");
    args[n++] = buffer;
  }
  ir_type ret = pb_ir_i64();
  if (buffer_form) ret = pb_ir_void();
  else if (getter->result == 9 || getter->result == 10) ret = pb_ir_ptr();
  string_view fname{getter->function, std::strlen(getter->function)};
  if (fname.length > 79) fname.length = 79;
  ir_value r = call(ctx, fname, ret, args, n, span);
  pb_value v{};
  v.has_ir = 1;
  if (buffer_form) {
    v.is_udt_address = 1;
    v.udt_name = var->type.element->name;
    v.address = buffer;
  } else if (getter->result != 0) {
    v.ir = r;
    v.kind = (getter->result == 9 || getter->result == 10) ? PB_VALUE_STRING : PB_VALUE_INT;
  }
  *result = v;
  return comp_status_ok(status);
}

comp_status pb_assign_container_subscript(comp_status* status, pb_lower_ctx* ctx, pb_var* var, string_view index_text,
                                          const pb_value* value, text_span span) {
  if (!ctx || !var || !value) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pb_assign_container_subscript");
  const pb_container_subscript* sub = pb_lookup_container_subscript(var->type.name);
  if (!sub) return pb_report(status, ctx, span, "container type does not support [] subscript assignment");
  bool udt = var->type.element != nullptr;
  pb_container_call* setter = pb_lookup_container_method(ctx->fe->module->arena, var->type.name, sv(sub->setter), udt);
  if (!setter) return pb_report(status, ctx, span, "container subscript assignment method not found");
  ir_value args[8];
  u64 n = 0;
  args[n++] = container_handle(ctx, var, span);
  // Split at commas outside strings, parentheses and nested brackets; the
  // end of the text ends the last index.
  u32 taken = 0;
  string_view rest = index_text;
  while (taken < sub->index_count) {
    u64 comma = pb_scan_find(rest, [&](u64 i, const pb_scan_state& s) {
      return rest.data[i] == ',' && s.parens == 0 && s.brackets == 0;
    });
    string_view piece = pb_trim(comma == PB_NPOS ? rest : sub_sv(rest, 0, comma));
    pb_value v{};
    KX_TRY(pb_eval_expr(status, ctx, piece, span, &v));
    if (n >= 8) return pb_report(status, ctx, span, "too many arguments to container subscript assignment");
    KX_TRY(container_argument(status, ctx, v, span, &args[n]));
    ++n;
    ++taken;
    if (comma == PB_NPOS) break;
    rest = tail_from(rest, comma + 1);
  }
  if (taken < sub->index_count)
    return pb_report(status, ctx, span, "wrong number of indices in container subscript assignment");
  ir_value v{};
  u32 last = setter->arg_count > 0 ? setter->arg_count - 1u : 0u;
  if (udt && setter->element_args[last]) {
    if (!value->is_udt_address || value->address.id == 0 || value->address.kind != IR_VALUE_TEMP)
      return pb_report(status, ctx, span, "container subscript assignment requires a UDT variable value");
    v = gep(ctx, value->address, i64c(0), span);
  } else {
    KX_TRY(container_argument(status, ctx, *value, span, &v));
  }
  if (n >= 8) return pb_report(status, ctx, span, "too many arguments to container subscript assignment");
  args[n++] = v;
  string_view fname{setter->function, std::strlen(setter->function)};
  if (fname.length > 79) fname.length = 79;
  call(ctx, fname, pb_ir_void(), args, n, span);
  return comp_status_ok(status);
}

}  // namespace korvex
