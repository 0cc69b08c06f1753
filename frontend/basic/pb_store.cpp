// Stores into variables and VARIANT slots, with the ownership rules of
// run-time strings and the known-constant tracking of variables.
#include <cstring>
#include <vector>

#include "frontend/basic/pb_frontend.h"

namespace korvex {

namespace {

struct emitter {
  pb_lower_ctx* ctx;
  text_span span;

  ir_value load(const ir_value& address, ir_type type) {
    ir_value v{};
    ir_builder_emit_load(&v, &ctx->builder, &address, &type, &span);
    return v;
  }
  ir_value call(const char* name, ir_type ret, const ir_value* args, u64 count) {
    ir_value v{};
    string_view callee = sv(name);
    ir_builder_emit_call(&v, &ctx->builder, &callee, &ret, args, count, &span);
    return v;
  }
  ir_value gep(const ir_value& base, i64 offset) {
    ir_value off = i64c(offset);
    ir_value v{};
    ir_type ptr = pb_ir_ptr();
    ir_builder_emit_gep(&v, &ctx->builder, &base, &off, &ptr, &span);
    return v;
  }
  ir_value cast(const ir_value& value, ir_type type) {
    ir_value v{};
    ir_builder_emit_cast(&v, &ctx->builder, &value, &type, &span);
    return v;
  }
  ir_value bitcast(const ir_value& value, ir_type type) {
    ir_value v{};
    ir_builder_emit_bitcast(&v, &ctx->builder, &value, &type, &span);
    return v;
  }
  bool store(const ir_value& address, const ir_value& value) {
    comp_status s;
    return comp_status_is_ok(ir_builder_emit_store(&s, &ctx->builder, &address, &value, &span));
  }
  static ir_value i64c(i64 v) {
    ir_value r{};
    ir_type t = pb_ir_i64();
    ir_value_make_const_int(&r, &t, v);
    return r;
  }
  static ir_value f64c(double v) {
    ir_value r{};
    ir_type t = pb_ir_f64();
    ir_value_make_const_float(&r, &t, v);
    return r;
  }
  static ir_value null_ptr() {
    ir_value r{};
    ir_type t = pb_ir_ptr();
    ir_value_make_const_int(&r, &t, 0);
    return r;
  }
  ir_value to_i64(const ir_value& v) { return v.type.kind == IR_TYPE_I64 ? v : cast(v, pb_ir_i64()); }
};

// UDT objects and failed steps carry an empty IR value that no store may use.
bool usable_ir(const pb_value* v) { return v->has_ir && !(v->ir.kind == IR_VALUE_TEMP && v->ir.id == 0); }

comp_status fail7(comp_status* status, const char* text) { return comp_status_fail(status, STATUS_FRONTEND, text); }

// Stores through a by-reference slot or straight into the storage.
comp_status store_value(comp_status* status, emitter& e, pb_var* var, const ir_value& value, const char* byref_text,
                        const char* plain_text) {
  if (var->by_reference) {
    ir_value target = e.load(var->storage, pb_ir_ptr());
    if (target.id == 0 || !e.store(target, value)) return fail7(status, byref_text);
    return comp_status_ok(status);
  }
  if (!e.store(var->storage, value)) return fail7(status, plain_text);
  return comp_status_ok(status);
}

// The handle a VARIANT setter returns for a source value; *set_text names
// the failure of the call.
comp_status variant_from(comp_status* status, emitter& e, const ir_value& current, const pb_value* value,
                         const char* copy_text, const char* string_text, const char* int_text,
                         const char* double_text, const char* other_text, ir_value* handle) {
  pb_lower_ctx* ctx = e.ctx;
  ir_value args[2] = {current, {}};
  const char* routine = nullptr;
  const char* failure = nullptr;
  if (value->is_variant) {
    if (!usable_ir(value)) return pb_report(status, ctx, e.span, "this VARIANT has no value to use here");
    args[1] = value->ir;
    routine = "bestof_variant_copy";
    failure = copy_text;
  } else if (value->kind == PB_VALUE_STRING) {
    KX_TRY(pb_value_require_ptr_ir(status, ctx, value, e.span, &args[1]));
    routine = "bestof_variant_set_string";
    failure = string_text;
  } else if (value->kind == PB_VALUE_INT) {
    KX_TRY(pb_value_require_int_ir(status, ctx, value, e.span, &args[1]));
    args[1] = e.to_i64(args[1]);
    routine = value->is_bool ? "bestof_variant_set_bool" : "bestof_variant_set_i64";
    failure = int_text;
  } else if (value->kind == PB_VALUE_FLOAT && value->is_cur) {
    // An amount read from a CUR place stays a currency amount.
    KX_TRY(pb_value_require_cur_ir(status, ctx, value, e.span, &args[1]));
    routine = "bestof_variant_set_currency";
    failure = int_text;
  } else if (value->kind == PB_VALUE_FLOAT) {
    ir_value f{};
    KX_TRY(pb_value_require_float_ir(status, ctx, value, e.span, &f));
    args[1] = e.bitcast(f, pb_ir_i64());  // the setter takes the double's bit pattern
    // A SINGLE keeps its kind: the VARIANT writes it in 7 digits.
    routine = value->is_single ? "bestof_variant_set_single" : "bestof_variant_set_double";
    failure = double_text;
  } else {
    return pb_report(status, ctx, e.span, other_text);
  }
  *handle = e.call(routine, pb_ir_ptr(), args, 2);
  if (handle->id == 0) return fail7(status, failure);
  // The setters copy their source: an owned temporary (the VARIANT that
  // VARIANT arithmetic made, a new run-time string) is released after it.
  if (value->owned && value->is_variant) e.call("bestof_variant_clear", pb_ir_void(), &args[1], 1);
  else if (value->owned && value->kind == PB_VALUE_STRING)
    return pb_emit_string_free_value(status, ctx, &args[1], e.span);
  return comp_status_ok(status);
}

void set_known_int(pb_var* var, const pb_value* value) {
  var->has_const_int = value->is_int_const;
  var->int_value = value->is_int_const ? value->int_value : 0;
}

void set_known_text(pb_var* var, const pb_value* value) {
  var->has_const_text = value->is_string_const;
  var->text = value->is_string_const ? value->text : string_view{"", 0};
}

}  // namespace

bool pb_is_fixed_text(const pb_type& type) {
  return (type.kind == PB_TYPE_STRING || type.kind == PB_TYPE_WSTRING) && type.fixed_length > 0;
}

bool pb_type_holds_fixed_text(const pb_type& type) {
  return pb_is_fixed_text(type) || type.kind == PB_TYPE_STRINGZ || type.kind == PB_TYPE_WSTRINGZ;
}

ir_value pb_fixed_text(pb_lower_ctx* ctx, const ir_value& text, const pb_type& type, text_span span) {
  if (!pb_is_fixed_text(type)) return text;
  emitter e{ctx, span};
  ir_value args[3] = {text, emitter::i64c(type.fixed_length), emitter::i64c(type.kind == PB_TYPE_WSTRING ? 1 : 0)};
  return e.call("bestof_str_fixed", pb_ir_ptr(), args, 3);
}

void pb_store_owned_text_at(pb_lower_ctx* ctx, const ir_value& address, const pb_type& type, const ir_value& text,
                            text_span span) {
  emitter e{ctx, span};
  if (pb_is_fixed_text(type)) {
    ir_value args[4] = {address, text, emitter::i64c(type.fixed_length),
                        emitter::i64c(type.kind == PB_TYPE_WSTRING ? 1 : 0)};
    e.call("bestof_str_fixed_store", pb_ir_void(), args, 4);
    e.call("bestof_str_free", pb_ir_void(), &text, 1);
    return;
  }
  // The new text is in place before the old one goes.
  ir_value old = e.load(address, pb_ir_ptr());
  e.store(address, text);
  e.call("bestof_str_free", pb_ir_void(), &old, 1);
}

void pb_fix_text_at(pb_lower_ctx* ctx, const ir_value& address, const pb_type& type, text_span span) {
  if (!pb_is_fixed_text(type)) return;
  emitter e{ctx, span};
  e.store(address, pb_fixed_text(ctx, e.load(address, pb_ir_ptr()), type, span));
}

void pb_copy_record(pb_lower_ctx* ctx, const pb_udt* udt, const ir_value& destination, const ir_value& source,
                    text_span span) {
  emitter e{ctx, span};
  // The fields the record owns a value through: texts and VARIANTs.
  std::vector<const pb_udt_field*> owning;
  for (u64 i = 0; i < udt->fields.count; ++i) {
    const pb_udt_field* f = vector_get<pb_udt_field>(&udt->fields, i);
    if (f && (pb_type_kind_is_text(f->type.kind) || f->type.kind == PB_TYPE_VARIANT)) owning.push_back(f);
  }
  // The destination's values are released after the copy, so a record
  // copied onto itself reads nothing freed.
  std::vector<ir_value> old_values;
  for (const pb_udt_field* f : owning) old_values.push_back(e.load(e.gep(destination, f->offset), pb_ir_ptr()));
  ir_value args[3] = {destination, source, emitter::i64c(static_cast<i64>(udt->size))};
  e.call("memcpy", pb_ir_ptr(), args, 3);
  for (u64 i = 0; i < owning.size(); ++i) {
    // Each record owns its values: the copied pointer is replaced by a copy.
    const pb_udt_field* f = owning[i];
    ir_value field = e.gep(destination, f->offset);
    ir_value held = e.load(field, pb_ir_ptr());
    if (f->type.kind == PB_TYPE_VARIANT) {
      ir_value copy_args[2] = {emitter::null_ptr(), held};
      e.store(field, e.call("bestof_variant_copy", pb_ir_ptr(), copy_args, 2));
      continue;
    }
    if (pb_is_fixed_text(f->type)) {
      // A STRING * n field keeps its buffer and takes a copy of the text.
      e.store(field, old_values[i]);
      pb_store_owned_text_at(ctx, field, f->type, e.call("bestof_strdup", pb_ir_ptr(), &held, 1), span);
      old_values[i] = emitter::null_ptr();
      continue;
    }
    e.store(field, e.call("bestof_strdup", pb_ir_ptr(), &held, 1));
  }
  for (u64 i = 0; i < owning.size(); ++i)
    if (old_values[i].kind != IR_VALUE_CONST_INT)
      e.call(owning[i]->type.kind == PB_TYPE_VARIANT ? "bestof_variant_clear" : "bestof_str_free", pb_ir_void(),
             &old_values[i], 1);
}

bool pb_is_variant_element_type(const pb_type* type) {
  return type && type->element && type->element->kind == PB_TYPE_VARIANT;
}

comp_status pb_store_scalar(comp_status* status, pb_lower_ctx* ctx, pb_var* target, pb_value* value,
                            const text_span* span) {
  text_span where = span ? *span : text_span{};
  if (!ctx || !value) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pb_store_scalar");
  if (!target) return pb_report(status, ctx, where, "unknown assignment target");
  emitter e{ctx, where};
  pb_type& type = target->type;
  bool stored = target->has_storage;
  // A text is no number: storing one into a numeric variable would keep
  // only whether it is empty.
  bool numeric_target = pb_type_is_intlike(&type) || pb_type_kind_is_float(type.kind);
  if (numeric_target && (value->kind == PB_VALUE_STRING || value->kind == PB_VALUE_WSTRING) && !value->is_variant)
    return pb_report_named(status, ctx, where, "cannot assign a string to a numeric variable", target->name);

  if (pb_type_is_intlike(&type)) {
    bool cur = type.kind == PB_TYPE_CUR;
    ir_value v{};
    KX_TRY(pb_value_for_int_place(status, ctx, value, type.kind, where, &v));
    if (target->is_global) {
      ir_value global{};
      ir_type i64t = pb_ir_i64();
      ir_value_make_global(&global, &target->name, &i64t);
      if (!e.store(global, v)) return fail7(status, "BASIC store global int");
    } else if (stored) {
      // Through a reference the place has the kind's own width.
      ir_type place = pb_var_place_type(target);
      ir_value held = v.type.kind == place.kind ? v : e.cast(v, place);
      KX_TRY(store_value(status, e, target, held, "BASIC store int byref", "BASIC store int"));
    }
    KX_TRY(pb_release_used_text(status, ctx, value, &value->ir, where));  // a VARIANT made for the store
    // A CUR variable's known value would be its scaled form, which no
    // constant of the store carries.
    if (cur) target->has_const_int = 0;
    else set_known_int(target, value);
    target->int_value = pb_wrap_to_kind(type.kind, target->int_value);
    return comp_status_ok(status);
  }

  // A wide value reaches a text variable as its UTF-8 form; a WSTRINGZ
  // target converts that back, so a WSTRINGZ copy keeps every character.
  bool text_target = pb_type_kind_holds_text(type.kind);
  pb_value narrowed{};
  if (text_target && value->kind == PB_VALUE_WSTRING) {
    KX_TRY(pb_value_wide_to_text(status, ctx, value, where, &narrowed));
    value = &narrowed;
  }

  switch (type.kind) {
    case PB_TYPE_STRING:
    case PB_TYPE_WSTRING: {
      if (value->kind != PB_VALUE_STRING)
        return pb_report_named(status, ctx, where, "cannot assign non-string to STRING/WSTRING variable", target->name);
      ir_value source{};
      KX_TRY(pb_value_require_ptr_ir(status, ctx, value, where, &source));
      bool copy = !pb_value_owns_text(value);
      ir_value fresh = source;
      if (copy) {
        fresh = e.call("bestof_strdup", pb_ir_ptr(), &source, 1);
        if (fresh.id == 0) return fail7(status, "BASIC string duplicate");
      }
      // A copy leaves the value's own text behind: a VARIANT made for the
      // store alone is done with.
      if (copy) KX_TRY(pb_release_used_text(status, ctx, value, &source, where));
      // The new string exists before the old one goes: s$ = s$ reads no
      // freed memory. Through a reference the old text is the caller's
      // variable's, element's or field's, or the one its caller lent.
      if (stored) {
        ir_value slot = target->by_reference ? e.load(target->storage, pb_ir_ptr()) : target->storage;
        pb_store_owned_text_at(ctx, slot, type, fresh, where);
      }
      // What a fixed text holds is the value padded or cut, which no
      // constant of the store carries.
      if (pb_is_fixed_text(type)) target->has_const_text = 0;
      else set_known_text(target, value);
      return comp_status_ok(status);
    }
    case PB_TYPE_STRINGZ:
    case PB_TYPE_WSTRINGZ: {
      if (value->kind != PB_VALUE_STRING && value->kind != PB_VALUE_WSTRING)
        return pb_report_named(status, ctx, where, "cannot assign non-string to STRINGZ/WSTRINGZ variable",
                               target->name);
      ir_value source{};
      KX_TRY(pb_value_require_ptr_ir(status, ctx, value, where, &source));
      if (stored) {
        bool wide = type.kind == PB_TYPE_WSTRINGZ;
        ir_value destination = target->by_reference ? e.load(target->storage, pb_ir_ptr()) : target->storage;
        ir_value capacity = emitter::i64c(type.fixed_length > 0 ? type.fixed_length : 8);
        if (target->by_reference && type.fixed_length == 0) {
          // A BYREF place without a length was lent its text whole, by
          // this program or another: it holds as many characters as that.
          ir_value held = e.call(wide ? "bestof_wstr_len" : "bestof_strlen", pb_ir_i64(), &destination, 1);
          ir_value one = emitter::i64c(1);
          ir_value sum{};
          ir_type i64t = pb_ir_i64();
          ir_builder_emit_binary(&sum, &ctx->builder, IR_OP_ADD, &i64t, &held, &one, &where);
          capacity = sum;
        }
        ir_value args[3] = {destination, source, capacity};
        e.call(wide ? "bestof_wstrcpy_n" : "bestof_strcpy_n", pb_ir_ptr(), args, 3);
      }
      // The buffer holds a copy: a text made for the store is done.
      KX_TRY(pb_release_used_text(status, ctx, value, &source, where));
      set_known_text(target, value);
      return comp_status_ok(status);
    }
    case PB_TYPE_VARIANT: {
      ir_value slot = target->by_reference ? e.load(target->storage, pb_ir_ptr()) : target->storage;
      ir_value current = stored ? e.load(slot, pb_ir_ptr()) : emitter::null_ptr();
      if (stored && current.id == 0) return fail7(status, "BASIC variant old load");
      ir_value handle{};
      KX_TRY(variant_from(status, e, current, value, "BASIC variant copy", "BASIC variant set", "BASIC variant set",
                          "BASIC variant set", "cannot assign this type to VARIANT variable", &handle));
      if (stored) KX_TRY(store_value(status, e, target, handle, "BASIC store variant byref", "BASIC store variant"));
      if (value->kind == PB_VALUE_STRING && !value->is_variant) set_known_text(target, value);
      return comp_status_ok(status);
    }
    case PB_TYPE_OBJECT: {
      if (!usable_ir(value)) return pb_report(status, ctx, where, "OBJECT assignment requires pointer value");
      ir_value v = e.to_i64(value->ir);
      if (stored) KX_TRY(store_value(status, e, target, v, "BASIC store object byref", "BASIC store object"));
      return comp_status_ok(status);
    }
    case PB_TYPE_CONTAINER: {
      if (usable_ir(value)) {
        ir_value v = e.to_i64(value->ir);
        if (stored) KX_TRY(store_value(status, e, target, v, "BASIC store container byref", "BASIC store container"));
        // A local container returned as the function's result passes its
        // handle to the caller: the local no longer owns it.
        pb_routine* r = ctx->routine;
        if (r && !r->is_sub && sv_equal(target->name, r->name) && value->address.id != 0) {
          for (u64 i = 0; i < ctx->vars.count; ++i) {
            pb_var* local = vector_get<pb_var>(&ctx->vars, i);
            pb_var* live = pb_find_var(ctx, local->name);
            if (!live) live = local;
            if (!live->has_storage || live->storage.id != value->address.id ||
                live->storage.kind != value->address.kind || live->type.kind != PB_TYPE_CONTAINER ||
                live->is_global || live->by_reference || pb_var_is_param(ctx, live))
              continue;
            e.store(live->storage, emitter::null_ptr());
            break;
          }
        }
      } else if (value->is_int_const) {
        if (stored)
          KX_TRY(store_value(status, e, target, emitter::i64c(value->int_value), "BASIC store container int byref",
                             "BASIC store container int"));
      }
      set_known_int(target, value);
      return comp_status_ok(status);
    }
    case PB_TYPE_GUID: {
      if (!stored) {
        ir_value source{};
        bool made = false;
        return pb_guid_address(status, ctx, value, where, &source, &made);
      }
      ir_value destination = target->by_reference ? e.load(target->storage, pb_ir_ptr()) : target->storage;
      return pb_store_guid_at(status, ctx, destination, value, where);
    }
    case PB_TYPE_SINGLE:
    case PB_TYPE_DOUBLE:
    case PB_TYPE_EXT: {
      ir_value f{};
      KX_TRY(pb_value_require_float_ir(status, ctx, value, where, &f));
      f = pb_slot_value(ctx, type.kind, f, where);
      if (stored) KX_TRY(store_value(status, e, target, f, "BASIC store float byref", "BASIC store float"));
      KX_TRY(pb_release_used_text(status, ctx, value, &value->ir, where));
      target->has_const_float = value->is_float_const;
      target->float_value = value->is_float_const ? value->float_value : 0.0;
      return comp_status_ok(status);
    }
    case PB_TYPE_POINTER: {
      if (usable_ir(value)) {
        ir_value v = e.to_i64(value->ir);
        if (!target->has_storage) {
          ir_basic_block* saved = ctx->builder.block;
          if (ctx->entry_block) ir_builder_set_block(&ctx->builder, ctx->entry_block);
          ir_type i64t = pb_ir_i64();
          ir_builder_emit_alloca(&target->storage, &ctx->builder, &i64t, &where);
          ir_builder_set_block(&ctx->builder, saved);
          target->has_storage = 1;
        }
        KX_TRY(store_value(status, e, target, v, "BASIC store pointer byref", "BASIC store pointer"));
        target->has_const_pointer = 1;
        target->has_const_int = 0;
        return comp_status_ok(status);
      }
      if (value->kind == PB_VALUE_POINTER && value->is_pointer_const) {
        target->has_const_pointer = 1;
        target->pointer_target = value->pointer_target;
        target->pointer_index = value->pointer_index;
        pb_var* pointee = pb_find_var(ctx, value->pointer_target);
        if (target->has_storage && pointee && pointee->has_storage && !pointee->is_dynamic_array) {
          ir_value address = e.gep(pointee->storage, static_cast<i64>(static_cast<u64>(value->pointer_index) * 8u));
          KX_TRY(store_value(status, e, target, e.cast(address, pb_ir_i64()), "BASIC store pointer byref",
                             "BASIC store pointer"));
        }
        return comp_status_ok(status);
      }
      return pb_report(status, ctx, where, "a pointer takes an address: VARPTR of a variable, or another pointer");
    }
    case PB_TYPE_UDT:
    case PB_TYPE_ARRAY: {
      // A number or a text has no place in a record as a whole: it would
      // be dropped.
      if (type.kind == PB_TYPE_UDT && !value->is_udt_address)
        return pb_report_named(status, ctx, where, PB_STORE_INTO_RECORD, target->name);
      pb_udt* udt = type.kind == PB_TYPE_UDT ? pb_find_struct(ctx->fe, type.name) : nullptr;
      if (udt && target->has_storage && value->is_udt_address && pb_value_has_address(value)) {
        // Only a record of the same TYPE fits: another one's bytes would be
        // read past its end or land in the wrong fields.
        if (!pb_sv_ieq(value->udt_name, type.name))
          return pb_report(status, ctx, where, "cannot assign a record of another TYPE");
        ir_value base = target->by_reference ? e.load(target->storage, pb_ir_ptr()) : target->storage;
        pb_copy_record(ctx, udt, base, value->address, where);
      }
      set_known_int(target, value);
      return comp_status_ok(status);
    }
    default:
      return pb_report(status, ctx, where, "unsupported assignment target type");
  }
}

comp_status pb_make_variant(comp_status* status, pb_lower_ctx* ctx, const pb_value* value, const text_span* span,
                            ir_value* handle) {
  if (!ctx || !value || !handle) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pb_make_variant");
  // A VARIANT an operation made for this use is taken over as it is.
  if (value->is_variant && value->owned && usable_ir(value)) {
    *handle = value->ir;
    return comp_status_ok(status);
  }
  emitter e{ctx, span ? *span : text_span{}};
  return variant_from(status, e, emitter::null_ptr(), value, "BASIC variant copy", "BASIC variant set", "BASIC variant set",
                      "BASIC variant set", "cannot pass this value as a VARIANT", handle);
}

comp_status pb_guid_address(comp_status* status, pb_lower_ctx* ctx, const pb_value* value, text_span span,
                            ir_value* address, bool* made) {
  if (!ctx || !value || !address || !made) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pb_guid_address");
  *made = false;
  if (value->from_field && value->from_field->type.kind == PB_TYPE_GUID) {
    *address = value->field_address;
    return comp_status_ok(status);
  }
  if (value->is_udt_address && value->address_kind == PB_TYPE_GUID && pb_value_has_address(value)) {
    *address = value->address;
    return comp_status_ok(status);
  }
  if (value->kind == PB_VALUE_POINTER && value->has_ir && value->owned) {
    *address = value->ir;
    *made = true;
    return comp_status_ok(status);
  }
  return pb_report_operand(status, ctx, value, span, "a GUID takes a GUID or GUID$ of its text, not this value");
}

comp_status pb_store_guid_at(comp_status* status, pb_lower_ctx* ctx, const ir_value& destination,
                             const pb_value* value, text_span span) {
  ir_value source{};
  bool made = false;
  KX_TRY(pb_guid_address(status, ctx, value, span, &source, &made));
  emitter e{ctx, span};
  ir_value args[2] = {destination, source};
  e.call("bestof_guid_copy", pb_ir_void(), args, 2);
  if (made) e.call("bestof_str_free", pb_ir_void(), &source, 1);
  return comp_status_ok(status);
}

comp_status pb_store_variant_at_address(comp_status* status, pb_lower_ctx* ctx, const ir_value* address,
                                        const pb_value* value, const text_span* span, const char* refused) {
  if (!ctx || !address || !value) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pb_store_variant_at_address");
  emitter e{ctx, span ? *span : text_span{}};
  ir_value current = e.load(*address, pb_ir_ptr());
  ir_value handle{};
  KX_TRY(variant_from(status, e, current, value, "BASIC variant array copy", "BASIC variant array set string",
                      "BASIC variant array set int", "BASIC variant array set double", refused, &handle));
  return ir_builder_emit_store(status, &ctx->builder, address, &handle, &e.span);
}

}  // namespace korvex
