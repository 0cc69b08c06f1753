// Variable reads, value conversions to the IR an operation needs, run-time
// string calls, the release of a routine's variables at its end, and the
// #HOOK calls.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "frontend/basic/pb_builtin_fold.h"
#include "frontend/basic/pb_frontend.h"
#include "frontend/basic/pb_lower.h"
#include "frontend/basic/pb_wstring.h"
#include "runtime_library/basic/number_rules.h"

namespace korvex {

namespace {

// A load that made no value: the builder's own failure (memory ran out)
// when it has one, else `what`.
comp_status pb_load_failure(comp_status* status, pb_lower_ctx* ctx, const char* what) {
  if (!comp_status_is_ok(ctx->builder.failure)) return *status = ctx->builder.failure;
  return comp_status_fail(status, STATUS_FRONTEND, what);
}

// The address a variable's value lives at: its storage, or for a by-reference
// variable the pointer held in its storage.
ir_value value_address(pb_lower_ctx* ctx, const pb_var* var, text_span span) {
  if (var->by_reference) return pb_load(ctx, var->storage, pb_ir_ptr(), span);
  return var->storage;
}

// Emits a call to a run-time routine known by name alone and hands back what the builder left,
// unchecked. Callers that need a result test it for id 0, the mark of a value that was not made;
// callers of void routines drop it.
ir_value call(pb_lower_ctx* ctx, const char* name, ir_type ret, const ir_value* args, u64 count, text_span span) {
  ir_value v{};
  string_view callee = sv(name);
  ir_builder_emit_call(&v, &ctx->builder, &callee, &ret, args, count, &span);
  return v;
}

// A string literal that was made lives in a global, so this test on the kind is how callers tell
// it from the empty value left by a failed attempt. The id 0 test used for call results does not
// serve here.
bool is_global_address(const ir_value& v) { return v.kind == IR_VALUE_GLOBAL; }

// A value whose IR slot really holds something: UDT objects (reached
// through their address) and failed steps leave an empty IR value behind,
// which must never reach an instruction.
bool usable_ir(const pb_value* v) { return v->has_ir && !(v->ir.kind == IR_VALUE_TEMP && v->ir.id == 0); }

}  // namespace

namespace {

// A variable with storage is read from memory, never from its known
// constants: a statement lowered once runs many times (loops, GOSUB), so a
// value remembered from the text before it may be stale when it runs.
pb_value read_var(pb_lower_ctx* ctx, pb_var* var, text_span span) {
  // The value starts zeroed, so a null context or variable, or a type the switch has no case for,
  // comes back with has_ir 0 and no constant flag set. The require functions below find nothing
  // usable in such a value.
  pb_value v{};
  if (!ctx || !var) return v;
  if (pb_type_kind_is_integer(var->type.kind)) {
    v.kind = PB_VALUE_INT;
    v.has_ir = 1;
    // A BYTE, WORD or DWORD variable holds its value modulo its width,
    // whichever statement wrote its slot.
    if (var->has_storage) {
      v.address = value_address(ctx, var, span);
      v.address_kind = var->type.kind;
      v.ir = pb_emit_wrap_to_kind(ctx, var->type.kind, pb_load_var_place(ctx, var, v.address, span), span);
    } else {
      // Without storage the variable is at most a known constant, wrapped as a store would have
      // wrapped it: 300 in a BYTE reads as 44. With no constant known the IR is 0, but
      // is_int_const stays off, so folding does not mistake that 0 for a known value.
      v.is_int_const = var->has_const_int;
      v.int_value = var->has_const_int ? pb_wrap_to_kind(var->type.kind, var->int_value) : 0;
      v.ir = pb_i64_const(v.int_value);
    }
    return v;
  }
  switch (var->type.kind) {
    case PB_TYPE_CUR:
      if (!var->has_storage) {
        return pb_cur_const(var->has_const_int ? var->int_value : 0);
      }
      {
        ir_value address = value_address(ctx, var, span);
        v = pb_cur_value(ctx, pb_load(ctx, address, pb_ir_i64(), span), span);
        // The address goes in after pb_cur_value, which builds a fresh value; set before it, the
        // assignment to v would wipe it.
        v.address = address;
        v.address_kind = var->type.kind;
      }
      return v;
    case PB_TYPE_CONTAINER:
      if (!var->has_storage) return v;
      // A container's handle travels as an integer value although its IR is a pointer.
      // pb_value_require_int_ir passes that pointer on unchanged, so code that needs an i64 must
      // look at the IR type and not at the kind.
      v.kind = PB_VALUE_INT;
      v.has_ir = 1;
      v.address = value_address(ctx, var, span);
      v.address_kind = var->type.kind;
      v.ir = pb_load(ctx, v.address, pb_ir_ptr(), span);
      return v;
    case PB_TYPE_STRING:
    case PB_TYPE_WSTRING:
    case PB_TYPE_STRINGZ:
    case PB_TYPE_WSTRINGZ:
    case PB_TYPE_VARIANT:
      // A VARIANT gets the kind PB_VALUE_STRING here and is told apart by is_variant alone. Code
      // that branches on the kind has to test is_variant too, or it would treat a VARIANT handle
      // as a pointer to text.
      v.kind = var->type.kind == PB_TYPE_WSTRINGZ ? PB_VALUE_WSTRING : PB_VALUE_STRING;
      v.is_variant = var->type.kind == PB_TYPE_VARIANT;
      pb_value_take_text_kind(&v, var->type.kind);
      v.has_ir = 1;
      if (!var->has_storage) {
        // The literal is made from the text field whether or not the text is a known constant;
        // is_string_const records which of the two it is, and the folds below go by that flag.
        v.is_string_const = var->has_const_text;
        v.text = var->text;
        pb_make_string_literal(&v.ir, ctx, var->text);
      } else {
        // A fixed buffer is its own value; a handle is loaded from its slot.
        v.address = value_address(ctx, var, span);
        v.address_kind = var->type.kind;
        v.address_length = var->type.fixed_length;
        // A STRING * n place that holds no text yet gets its n blanks.
        pb_fix_text_at(ctx, v.address, var->type, span);
        if (var->type.kind == PB_TYPE_STRINGZ || var->type.kind == PB_TYPE_WSTRINGZ)
          v.ir = v.address;
        else
          v.ir = pb_load(ctx, v.address, pb_ir_ptr(), span);
      }
      return v;
    case PB_TYPE_SINGLE:
    case PB_TYPE_DOUBLE:
    case PB_TYPE_EXT:
      if (!var->has_storage) {
        // Unlike an integer, which reads as 0, a float with neither storage nor a known constant
        // comes back as the empty value, which pb_value_require_float_ir does not take for a
        // number.
        if (!var->has_const_float) return v;
        v = pb_value_float_const(var->float_value);
        v.is_single = var->type.kind == PB_TYPE_SINGLE;
        return v;
      }
      v.kind = PB_VALUE_FLOAT;
      v.is_single = var->type.kind == PB_TYPE_SINGLE;
      v.has_ir = 1;
      v.address = value_address(ctx, var, span);
      v.address_kind = var->type.kind;
      v.ir = pb_load_slot(ctx, v.address, var->type.kind, span);
      return v;
    case PB_TYPE_UDT:
    case PB_TYPE_GUID:
      // A record is an integer value with has_ir set but its IR left empty; what matters is the
      // address. In pb_value_require_int_ir usable_ir rejects the empty IR, is_int_const is off,
      // and the value falls through to the report that names it a record.
      v.kind = PB_VALUE_INT;
      v.has_ir = 1;
      v.is_udt_address = 1;
      v.udt_name = var->type.name;
      if (var->has_storage) {
        v.address = value_address(ctx, var, span);
        v.address_kind = var->type.kind;
      }
      return v;
    case PB_TYPE_POINTER:
    case PB_TYPE_OBJECT:
      // A pointer without storage can still be known as a target and an index. If it is not, the
      // empty value goes back and no load is emitted, since there is no slot to load from.
      if (!var->has_storage)
        return var->has_const_pointer ? pb_value_pointer_const(var->pointer_target, var->pointer_index) : v;
      // The pointer held in the variable's place (a BYREF parameter's is
      // the caller's).
      v.kind = PB_VALUE_INT;
      v.has_ir = 1;
      v.address = value_address(ctx, var, span);
      v.address_kind = var->type.kind;
      v.ir = pb_load(ctx, v.address, pb_ir_i64(), span);
      return v;
    case PB_TYPE_ARRAY:
      // An array named alone stands for the array itself: builtins such as
      // UBOUND and JOIN$ find it by its name.
      return pb_value_pointer_const(var->name, 0);
    default:
      return v;
  }
}

}  // namespace

pb_value pb_var_value(pb_lower_ctx* ctx, pb_var* var, text_span span) {
  // A CONST whose value is a constant is that constant wherever it is
  // read, as an equate is: a FOR's STEP, a fixed length, a subscript.
  if (var && var->is_constant && var->constant_value) return *var->constant_value;
  pb_value v = read_var(ctx, var, span);
  // The variable is noted just for values that were read from a place. Constants and storage-less
  // values carry no address, so they keep read_from empty.
  if (pb_value_has_address(&v)) v.read_from = var;
  return v;
}

namespace {

// What a message quotes of an operand at most: an expression may run to
// the length of its line, and its start shows which one it is.
constexpr u64 kQuotedOperand = 32;

// Where the operand stands: its own text in the source, else `span`.
text_span operand_span(pb_lower_ctx* ctx, const pb_value* value, text_span span) {
  return pb_span_of(ctx->fe, value->written, span);
}

// A text is no number, a constant one ("9", "0") as little as any other:
// read as its truth it would compare, count or index as 1 or 0. Refused
// at the operand, naming the text it holds.
comp_status refuse_text_constant(comp_status* status, pb_lower_ctx* ctx, const pb_value* value, text_span span) {
  std::string written = "\"" + std::string(value->text.data, value->text.length) + "\"";
  return pb_report_named(status, ctx, operand_span(ctx, value, span), "a number is needed here, not a text",
                         string_view{written.data(), written.size()});
}

}  // namespace

comp_status pb_report_operand(comp_status* status, pb_lower_ctx* ctx, const pb_value* value, text_span span,
                              const char* message) {
  // An operand with no source text of its own, such as one made during lowering, gets the bare
  // message at the caller's span.
  string_view written = pb_trim(value->written);
  if (written.length == 0) return pb_report(status, ctx, span, message);
  // An operand of 32 characters is quoted whole; one of 40 is quoted as its first 32 followed by
  // three dots. The copy is needed because the dots cannot be added to a view of the source.
  std::string name(written.data, written.length > kQuotedOperand ? kQuotedOperand : written.length);
  if (written.length > kQuotedOperand) name += "...";
  return pb_report_named(status, ctx, operand_span(ctx, value, span), message, string_view{name.data(), name.size()});
}

comp_status pb_report_not_a_number(comp_status* status, pb_lower_ctx* ctx, const pb_value* value, text_span span) {
  // The most telling message wins: a constant text is quoted with its content, then a record is
  // named, then a text that is not constant. The general wording stays for a value that is
  // neither.
  if (pb_value_is_text(value) && value->is_string_const) return refuse_text_constant(status, ctx, value, span);
  const char* message = "expression must be a number here, not a text or a record";
  if (value->is_udt_address) message = "expression must be a number here, not a record";
  else if (pb_value_is_text(value)) message = "expression must be a number here, not a text";
  return pb_report_operand(status, ctx, value, span, message);
}

comp_status pb_report_not_a_text(comp_status* status, pb_lower_ctx* ctx, const pb_value* value, text_span span) {
  return pb_report_operand(status, ctx, value, span, "expression must be a text here (STR$ makes a number a text)");
}

comp_status pb_value_require_int_ir(comp_status* status, pb_lower_ctx* ctx, const pb_value* value, text_span span,
                                    ir_value* out) {
  // The forms are tried in a fixed order: existing IR, integer constant, exact CUR amount,
  // run-time float, float constant, VARIANT. The result is not sure to be an i64, because an
  // integer value's IR is passed on as it is, a BOOL from a comparison included; callers that need
  // the width check the type and cast.
  if (!ctx || !value || !out) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pb_value_require_int_ir");
  if (value->kind == PB_VALUE_INT && usable_ir(value)) {
    *out = value->ir;
    return comp_status_ok(status);
  }
  if (value->kind == PB_VALUE_INT && value->is_int_const) {
    *out = pb_i64_const(value->int_value);
    return comp_status_ok(status);
  }
  // A CUR amount's whole units, cut toward zero from its exact form.
  if (value->kind == PB_VALUE_FLOAT && value->is_cur && value->has_cur_scaled_value) {
    *out = pb_i64_const(value->cur_scaled_value / PB_CUR_FACTOR);
    return comp_status_ok(status);
  }
  // The same cut for an amount known when the program runs: -2.75 is held as -27500, and the
  // integer division by 10000 gives -2. Both CUR branches must stand before the general float
  // branch, which would go through the amount's double form and lose digits of large amounts.
  if (value->kind == PB_VALUE_FLOAT && value->is_cur && value->has_cur_scaled) {
    ir_type i64t = pb_ir_i64();
    ir_value factor = pb_i64_const(PB_CUR_FACTOR);
    ir_builder_emit_binary(out, &ctx->builder, IR_OP_DIV, &i64t, &value->cur_scaled, &factor, &span);
    return comp_status_ok(status);
  }
  if (value->kind == PB_VALUE_FLOAT && usable_ir(value)) {
    // Cut toward zero; a NaN or a value outside the i64 range raises error
    // 6 and gives 0.
    ir_value fits{}, whole{}, keep{};
    ir_type i64t = pb_ir_i64();
    // The range test comes first, so error 6 is raised for a bad value before its cast is used.
    // The cast is still emitted for such a value, and its result means nothing until the mask
    // below has been applied.
    KX_TRY(pb_emit_fits_i64(status, ctx, value->ir, span, &fits));
    ir_builder_emit_cast(&whole, &ctx->builder, &value->ir, &i64t, &span);
    ir_value zero = pb_i64_const(0);
    // Turns the 0 or 1 of the range test into a mask without a branch: 0 - 1 is -1, all bits set,
    // and the AND keeps the whole number; 0 - 0 is 0, and the AND clears it.
    ir_builder_emit_binary(&keep, &ctx->builder, IR_OP_SUB, &i64t, &zero, &fits, &span);
    ir_builder_emit_binary(out, &ctx->builder, IR_OP_AND, &i64t, &whole, &keep, &span);
    return comp_status_ok(status);
  }
  // Reached by a float constant that has no usable IR. Its range can be judged now, so a value
  // that does not fit is reported during lowering instead of raising error 6 in the running
  // program.
  if (value->kind == PB_VALUE_FLOAT && value->is_float_const) {
    if (!pb_double_fits_i64(value->float_value)) return pb_report_out_of_range(status, ctx, value, span);
    *out = pb_i64_const(pb_double_to_i64(value->float_value));
    return comp_status_ok(status);
  }
  // The VARIANT comes last because read_var gives it the text kind, which none of the branches
  // above accept. The run time converts whatever it holds.
  if (value->is_variant && usable_ir(value)) {
    ir_value result = call(ctx, "bestof_variant_to_i64", pb_ir_i64(), &value->ir, 1, span);
    if (result.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "BASIC variant to i64");
    *out = result;
    return comp_status_ok(status);
  }
  return pb_report_not_a_number(status, ctx, value, span);
}

comp_status pb_emit_fits_i64(comp_status* status, pb_lower_ctx* ctx, const ir_value& real, text_span span,
                             ir_value* fits) {
  // Sets `fits` to 1 or 0 as an i64, not a BOOL, so that callers can turn it into a mask by
  // subtracting it from 0. The raise is emitted here as well; the caller's share is to mask its
  // result, since 0 is what a value out of range has to give.
  ir_type i64t = pb_ir_i64(), f64 = pb_ir_f64();
  ir_value low{}, high{}, above{}, below{}, low_i{}, high_i{}, outside{};
  // The bounds are -2^63, taken in, and 2^63, left out. Both are exact as doubles, while the
  // largest i64, 2^63 - 1, is not: written as a double it would round up to 2^63, and a "less or
  // equal" test would let 2^63 through.
  ir_value_make_const_float(&low, &f64, -9223372036854775808.0);
  ir_value_make_const_float(&high, &f64, 9223372036854775808.0);
  // Both compares are false for a NaN.
  ir_builder_emit_cmp(&above, &ctx->builder, IR_OP_CMP_GE, &real, &low, &span);
  ir_builder_emit_cmp(&below, &ctx->builder, IR_OP_CMP_LT, &real, &high, &span);
  ir_builder_emit_cast(&low_i, &ctx->builder, &above, &i64t, &span);
  ir_builder_emit_cast(&high_i, &ctx->builder, &below, &i64t, &span);
  ir_builder_emit_binary(fits, &ctx->builder, IR_OP_AND, &i64t, &low_i, &high_i, &span);
  ir_value zero = pb_i64_const(0);
  // The error condition is the opposite of `fits`, taken from the combined result and not from two
  // reversed compares: a NaN fails both compares above, so `fits` is 0 and the error is raised for
  // it too.
  ir_builder_emit_cmp(&outside, &ctx->builder, IR_OP_CMP_EQ, fits, &zero, &span);
  return pb_emit_raise_if(status, ctx, outside, PB_ERROR_OVERFLOW, span);
}

comp_status pb_report_out_of_range(comp_status* status, pb_lower_ctx* ctx, const pb_value* value, text_span span) {
  // A value that was computed during lowering may have no text in the source to quote. Then the
  // number itself is written out, so the message still says which value was too large.
  if (pb_trim(value->written).length > 0) return pb_report_operand(status, ctx, value, span, "value out of range");
  std::string text = pb_builtin_fold_float_text(value->float_value, false);
  return pb_report_named(status, ctx, span, "value out of range", string_view{text.data(), text.size()});
}

comp_status pb_value_require_float_ir(comp_status* status, pb_lower_ctx* ctx, const pb_value* value,
                                      text_span span, ir_value* out) {
  if (!ctx || !value || !out) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pb_value_require_float_ir");
  ir_type f64 = pb_ir_f64();
  // A CUR value from pb_cur_value passes here too: its IR already holds the amount divided by
  // 10000 as a double. Code that needs the exact amount goes through pb_value_require_cur_ir
  // instead.
  if (value->kind == PB_VALUE_FLOAT && usable_ir(value)) {
    *out = value->ir;
    return comp_status_ok(status);
  }
  if (value->kind == PB_VALUE_FLOAT && value->is_float_const) {
    ir_value_make_const_float(out, &f64, value->float_value);
    return comp_status_ok(status);
  }
  // Integers become doubles here, which hold whole numbers exactly up to 2^53. Beyond that the
  // last digits may change: 9007199254740993 becomes 9007199254740992.
  if (value->kind == PB_VALUE_INT && value->is_int_const && !value->is_variant) {
    ir_value_make_const_float(out, &f64, static_cast<double>(value->int_value));
    return comp_status_ok(status);
  }
  if (value->kind == PB_VALUE_INT && usable_ir(value) && !value->is_variant) {
    ir_value cast{};
    ir_value source = value->ir;
    // A comparison's result is widened to i64 first, so the cast to double below starts from an
    // integer of full width.
    if (source.type.kind == IR_TYPE_BOOL) {
      ir_type i64t = pb_ir_i64();
      ir_builder_emit_cast(&source, &ctx->builder, &value->ir, &i64t, &span);
    }
    ir_builder_emit_cast(&cast, &ctx->builder, &source, &f64, &span);
    *out = cast;
    return comp_status_ok(status);
  }
  if (value->is_variant && usable_ir(value)) {
    ir_value result = call(ctx, "bestof_variant_to_double", f64, &value->ir, 1, span);
    if (result.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "BASIC variant to double");
    *out = result;
    return comp_status_ok(status);
  }
  // What arrives here is a text, a record or a value whose IR was not made. A text is refused, not
  // read as a number; that reading belongs to pb_string_to_int and pb_string_to_number.
  return pb_report_not_a_number(status, ctx, value, span);
}

comp_status pb_value_require_ptr_ir(comp_status* status, pb_lower_ctx* ctx, const pb_value* value, text_span span,
                                    ir_value* out) {
  if (!ctx || !value || !out) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pb_value_require_ptr_ir");
  // Tested before the text kinds, because a VARIANT read from a variable also carries
  // PB_VALUE_STRING. Taken by the branch below, its handle would be passed off as the text itself.
  if (value->is_variant) {
    if (!usable_ir(value)) return pb_report_operand(status, ctx, value, span, "this VARIANT has no value to use here");
    ir_value text = call(ctx, "bestof_variant_to_string", pb_ir_ptr(), &value->ir, 1, span);
    if (text.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "BASIC variant to string");
    *out = text;
    return comp_status_ok(status);
  }
  // Wide and narrow texts are handed on alike, without conversion: for PB_VALUE_WSTRING the
  // pointer leads to the wide form. A caller whose routine reads narrow text must go through
  // pb_value_wide_to_text first.
  bool stringish = value->kind == PB_VALUE_STRING || value->kind == PB_VALUE_WSTRING;
  // A string constant whose literal could not be made carries an empty IR
  // value; it gets a second chance below.
  if (stringish && usable_ir(value)) {
    *out = value->ir;
    return comp_status_ok(status);
  }
  if (stringish && value->is_string_const) {
    ir_value lit{};
    pb_make_string_literal(&lit, ctx, value->text);
    // Success is judged by the kind, as a literal is a global. Anything else means that this
    // second attempt failed as well, and that is reported as running out of memory.
    if (!is_global_address(lit)) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC string literal");
    *out = lit;
    return comp_status_ok(status);
  }
  if (value->kind == PB_VALUE_POINTER && usable_ir(value)) {
    *out = value->ir;
    return comp_status_ok(status);
  }
  return pb_report_not_a_text(status, ctx, value, span);
}

bool pb_values_make_single(const pb_value* const* values, u64 count) {
  // True when at least one operand is a SINGLE and the others are SINGLEs or integers. SINGLE with
  // INT gives true; INT with INT gives false, as no SINGLE was seen; SINGLE with DOUBLE, CUR, a
  // text or a VARIANT gives false at that operand. An empty list gives false.
  bool any = false;
  for (u64 i = 0; i < count; ++i) {
    const pb_value* v = values[i];
    if (v->kind == PB_VALUE_FLOAT && v->is_single && !v->is_variant) any = true;
    else if (v->kind != PB_VALUE_INT || v->is_variant) return false;
  }
  return any;
}

// A VARIANT counts as floating although its kind says text, because what it holds is not known
// until the program runs and a whole-number path could cut off a fraction.
bool pb_value_is_floating(const pb_value* value) { return value->kind == PB_VALUE_FLOAT || value->is_variant; }

// Leaves out VARIANTs even when they are owned: they are released by bestof_variant_clear, not by
// the call that frees a text. A null value owns nothing.
bool pb_value_owns_text(const pb_value* value) { return value && value->owned && !value->is_variant; }

comp_status pb_release_used_text(comp_status* status, pb_lower_ctx* ctx, const pb_value* value, const ir_value* text,
                                 text_span span) {
  // The text comes as a separate argument because the pointer that was used need not be the
  // value's own IR: a constant's literal may have been made by pb_value_require_ptr_ir. Call this
  // after the last instruction that reads the text. A borrowed value passes through with nothing
  // emitted, so callers need not ask first.
  if (pb_value_owns_text(value)) return pb_emit_string_free_value(status, ctx, text, span);
  // An owned VARIANT is cleared through its own handle and not through `text`. One whose IR was
  // not made is skipped, as an empty value must not become a call argument.
  if (value->owned && value->is_variant && value->has_ir && value->ir.id != 0)
    call(ctx, "bestof_variant_clear", pb_ir_void(), &value->ir, 1, span);
  return comp_status_ok(status);
}

int pb_string_to_int(string_view text, i64* out) {
  namespace nr = number_rules;
  string_view t = pb_trim(text);
  nr::nr_i64 v = 0;
  // A blank text is no number, and this is settled before the readers see a length of 0. On this
  // path, as on every other that does not end in NUMBER_RULE_WHOLE_READ, *out keeps what the
  // caller put there.
  if (t.length == 0) return NUMBER_RULE_WHOLE_NONE;
  int read = nr::number_rule_val_integer(t.data, t.length, &v);
  // A text the whole-number reader does not recognise gets a second try as a floating number,
  // which is then brought to a whole one. The code returned says how the reading went, so callers
  // must look at it before they use *out; `out` itself may be null.
  if (read == NUMBER_RULE_WHOLE_NONE) {
    bool ok = false;
    double d = pb_parse_double_sv(t, &ok);
    if (!ok) return NUMBER_RULE_WHOLE_NONE;
    read = nr::number_rule_whole_of_double(d, &v);
  }
  if (out && read == NUMBER_RULE_WHOLE_READ) *out = v;
  return read;
}

double pb_string_to_number(string_view text) {
  namespace nr = number_rules;
  string_view t = pb_trim(text);
  nr::nr_i64 whole = 0;
  if (t.length == 0) return 0.0;
  // The whole-number reader serves as a test here and its value is dropped; strtod reads the
  // number again as a double. It needs a terminated string, which a view into the source is not,
  // hence the copy.
  if (nr::number_rule_val_integer(t.data, t.length, &whole))
    return std::strtod(std::string(t.data, t.length).c_str(), nullptr);
  bool ok = false;
  double d = pb_parse_double_sv(t, &ok);
  // A text that cannot be read gives 0, the same as a blank one. A caller that has to tell such a
  // text from a real 0 cannot do so from this result.
  return ok ? d : 0.0;
}

namespace {

comp_status constant_text(comp_status* status, pb_lower_ctx* ctx, const std::string& folded, pb_value* out) {
  // The folded text dies with the caller's std::string, so the value must point at a copy in the
  // module's arena. An empty copy of a text that was not empty means the arena had no room; an
  // empty fold is a valid result and passes.
  string_view text = pb_arena_sv(ctx->fe->module->arena, string_view{folded.data(), folded.size()});
  if (!folded.empty() && text.length == 0) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC number text");
  *out = pb_value_string_const(ctx, text);
  return comp_status_ok(status);
}

}  // namespace

comp_status pb_value_number_text(comp_status* status, pb_lower_ctx* ctx, const pb_value* value, text_span span,
                                 pb_value* out) {
  if (!ctx || !value || !out) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pb_value_number_text");
  std::string folded;
  bool known = false;
  // CUR is tested first and folded from its scaled integer, because it is also of kind
  // PB_VALUE_FLOAT and would otherwise be written from a double. Integer constants are not folded
  // here: they go on to the float call at the end.
  if (value->is_cur && value->has_cur_scaled_value) {
    folded = pb_builtin_fold_currency_text(value->cur_scaled_value);
    known = true;
  } else if (!value->is_cur && value->kind == PB_VALUE_FLOAT && value->is_float_const) {
    folded = pb_builtin_fold_float_text(value->float_value, value->is_single);
    known = true;
  }
  if (known) return constant_text(status, ctx, folded, out);
  // A run-time CUR amount is passed in its scaled form to a routine of its own, so its text comes
  // from the exact amount and not from the rounded double in its IR.
  if (value->is_cur) {
    ir_value scaled{};
    KX_TRY(pb_value_require_cur_ir(status, ctx, value, span, &scaled));
    return pb_emit_runtime_string_call(status, ctx, "bestof_currency_text", &scaled, 1, span, out);
  }
  ir_value args[2];
  KX_TRY(pb_value_require_float_ir(status, ctx, value, span, &args[0]));
  args[1] = pb_i64_const(value->is_single ? 7 : 15);
  return pb_emit_runtime_string_call(status, ctx, "bestof_float_text", args, 2, span, out);
}

comp_status pb_value_using_text(comp_status* status, pb_lower_ctx* ctx, const pb_value* mask, const pb_value* value,
                                text_span span, pb_value* out) {
  if (!ctx || !mask || !value || !out) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pb_value_using_text");
  // A VARIANT is formatted as a double, whatever it turns out to hold, and is kept out of the
  // folds below, since its value is not known during lowering.
  bool floating = value->kind == PB_VALUE_FLOAT || value->is_variant;
  bool constant_mask = mask->kind == PB_VALUE_STRING && mask->is_string_const && !mask->is_variant;
  std::string_view m{mask->text.data, mask->text.length};
  // A constant mask that asks for what the layout does not build is refused
  // here; one made while the program runs raises error 5 there.
  const char* fault = constant_mask ? pb_builtin_using_mask_fault(m) : nullptr;
  if (fault) {
    // The diagnostic is recorded, and then an empty text stands in for the result, so the rest of
    // the statement can still be lowered and further messages can follow.
    KX_TRY(pb_diag_named(status, ctx->fe, span, fault, mask->text));
    return constant_text(status, ctx, std::string(), out);
  }
  // With the mask and the number both known, the text is made now and no call is emitted. CUR goes
  // first again so that its exact amount is used. If one of the two is not known, control drops to
  // the run-time calls below.
  if (constant_mask && !value->is_variant) {
    if (value->is_cur && value->has_cur_scaled_value)
      return constant_text(status, ctx, pb_builtin_fold_using_currency(m, value->cur_scaled_value), out);
    if (!value->is_cur && value->kind == PB_VALUE_FLOAT && value->is_float_const)
      return constant_text(status, ctx, pb_builtin_fold_using_float(m, value->float_value), out);
    if (value->kind == PB_VALUE_INT && value->is_int_const)
      return constant_text(status, ctx, pb_builtin_fold_using(m, value->int_value), out);
  }
  ir_value args[2];
  KX_TRY(pb_value_require_ptr_ir(status, ctx, mask, span, &args[0]));
  const char* routine = "bestof_format_using";
  // The routine and the form of its argument are chosen together: a scaled i64 for CUR, a double
  // for floats and VARIANTs, an i64 for whole numbers. The CUR test has to precede `floating`,
  // which is true for CUR as well; in the other order a CUR amount would be formatted from its
  // double.
  if (value->is_cur) {
    routine = "bestof_format_using_cur";
    KX_TRY(pb_value_require_cur_ir(status, ctx, value, span, &args[1]));
  } else if (floating) {
    routine = "bestof_format_using_f64";
    KX_TRY(pb_value_require_float_ir(status, ctx, value, span, &args[1]));
  } else {
    KX_TRY(pb_value_require_int_ir(status, ctx, value, span, &args[1]));
    // pb_value_require_int_ir may hand back a comparison's BOOL, so it is widened to keep the
    // argument an i64 on this path.
    if (args[1].type.kind == IR_TYPE_BOOL) {
      ir_value wide{};
      ir_type i64t = pb_ir_i64();
      ir_builder_emit_cast(&wide, &ctx->builder, &args[1], &i64t, &span);
      args[1] = wide;
    }
  }
  return pb_emit_runtime_string_call(status, ctx, routine, args, 2, span, out);
}

namespace {

ir_value emit_binary(pb_lower_ctx* ctx, u32 opcode, ir_type type, const ir_value& l, const ir_value& r,
                     text_span span) {
  ir_value v{};
  ir_builder_emit_binary(&v, &ctx->builder, opcode, &type, &l, &r, &span);
  return v;
}

ir_value emit_cast(pb_lower_ctx* ctx, const ir_value& value, ir_type type, text_span span) {
  ir_value v{};
  ir_builder_emit_cast(&v, &ctx->builder, &value, &type, &span);
  return v;
}

ir_value f64_const(double value) {
  ir_value v{};
  ir_type f64 = pb_ir_f64();
  ir_value_make_const_float(&v, &f64, value);
  return v;
}

// round(x * 10000) half away from zero: the truncated product, moved one
// step out when the part cut off is half a step or more. The same rule as
// pb_cur_scale_const, so a constant and a run-time value scale alike.
// A product outside the i64 range (or a NaN) raises error 6 and gives 0.
comp_status emit_cur_round(comp_status* status, pb_lower_ctx* ctx, const ir_value& amount, text_span span,
                           ir_value* out) {
  ir_type i64 = pb_ir_i64(), f64 = pb_ir_f64();
  // The range is tested on the product, not on the amount: 1e15 fits an i64 by itself, but 1e15 *
  // 10000 is 1e19 and does not.
  ir_value product = emit_binary(ctx, IR_OP_MUL, f64, amount, f64_const(PB_CUR_SCALE), span);
  ir_value fits{};
  KX_TRY(pb_emit_fits_i64(status, ctx, product, span, &fits));
  ir_value whole = emit_cast(ctx, product, i64, span);
  // The part cut off has the sign of the product, so at most one of `up` and `down` is 1. For
  // 0.03125 the product is 312.5, whole is 312, the cut is 0.5 and the result 313; for -0.03125
  // the cut is -0.5 and the result -313.
  ir_value cut = emit_binary(ctx, IR_OP_SUB, f64, product, emit_cast(ctx, whole, f64, span), span);
  ir_value up{}, down{};
  ir_value half = f64_const(0.5), minus_half = f64_const(-0.5);
  ir_builder_emit_cmp(&up, &ctx->builder, IR_OP_CMP_GE, &cut, &half, &span);
  ir_builder_emit_cmp(&down, &ctx->builder, IR_OP_CMP_LE, &cut, &minus_half, &span);
  ir_value rounded = emit_binary(ctx, IR_OP_ADD, i64, whole, emit_cast(ctx, up, i64, span), span);
  rounded = emit_binary(ctx, IR_OP_SUB, i64, rounded, emit_cast(ctx, down, i64, span), span);
  *out = emit_binary(ctx, IR_OP_AND, i64, rounded, emit_binary(ctx, IR_OP_SUB, i64, pb_i64_const(0), fits, span), span);
  return comp_status_ok(status);
}

}  // namespace

bool pb_cur_scale_const(double amount, i64* out) {
  double product = amount * PB_CUR_SCALE;
  // Written as a negated range test so that a NaN, for which both compares are false, is refused
  // too. It must stand before the cast, as C++ leaves the cast of a double outside the i64 range
  // undefined. On false *out is not touched.
  if (!(product >= -9223372036854775808.0 && product < 9223372036854775808.0)) return false;
  i64 whole = static_cast<i64>(product);
  double cut = product - static_cast<double>(whole);
  *out = whole + (cut >= 0.5 ? 1 : 0) - (cut <= -0.5 ? 1 : 0);
  return true;
}

pb_value pb_cur_value(pb_lower_ctx* ctx, const ir_value& scaled, text_span span) {
  pb_value v{};
  // The value carries the amount twice: cur_scaled is the exact integer that CUR operations and
  // stores use, and ir is the same amount as a double for everything that takes a float. A scaled
  // 27500 gives an IR value of 2.75.
  v.kind = PB_VALUE_FLOAT;
  v.has_ir = 1;
  v.is_cur = 1;
  v.has_cur_scaled = 1;
  v.cur_scaled = scaled;
  ir_value wide = emit_cast(ctx, scaled, pb_ir_f64(), span);
  v.ir = emit_binary(ctx, IR_OP_DIV, pb_ir_f64(), wide, f64_const(PB_CUR_SCALE), span);
  return v;
}

comp_status pb_value_require_cur_ir(comp_status* status, pb_lower_ctx* ctx, const pb_value* value, text_span span,
                                    ir_value* out) {
  if (!ctx || !value || !out) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pb_value_require_cur_ir");
  if (value->kind == PB_VALUE_INT && !value->is_variant) {
    // Whole numbers scale exactly; a constant the stored form cannot hold
    // is refused rather than wrapped.
    if (value->is_int_const) {
      // The limit is 922337203685477, the largest whole number whose product with 10000 still fits
      // an i64. The same limit is used below zero, which keeps the test symmetric.
      constexpr i64 kLargest = INT64_MAX / PB_CUR_FACTOR;
      if (value->int_value > kLargest || value->int_value < -kLargest)
        return pb_report_operand(status, ctx, value, span, "value out of range for CUR");
      *out = pb_i64_const(value->int_value * PB_CUR_FACTOR);
      return comp_status_ok(status);
    }
    ir_value whole{};
    KX_TRY(pb_value_require_int_ir(status, ctx, value, span, &whole));
    // A BOOL is widened before the compares, whose bounds are i64 constants.
    if (whole.type.kind != IR_TYPE_I64) whole = emit_cast(ctx, whole, pb_ir_i64(), span);
    // A whole number beyond the CUR range raises error 6 and gives 0.
    ir_type i64t = pb_ir_i64();
    constexpr i64 kLargest = INT64_MAX / PB_CUR_FACTOR;
    ir_value above{}, below{}, low = pb_i64_const(-kLargest), high = pb_i64_const(kLargest);
    ir_builder_emit_cmp(&above, &ctx->builder, IR_OP_CMP_GE, &whole, &low, &span);
    ir_builder_emit_cmp(&below, &ctx->builder, IR_OP_CMP_LE, &whole, &high, &span);
    ir_value fits = emit_binary(ctx, IR_OP_AND, i64t, emit_cast(ctx, above, i64t, span), emit_cast(ctx, below, i64t, span),
                                span);
    ir_value outside{}, zero = pb_i64_const(0);
    ir_builder_emit_cmp(&outside, &ctx->builder, IR_OP_CMP_EQ, &fits, &zero, &span);
    KX_TRY(pb_emit_raise_if(status, ctx, outside, PB_ERROR_OVERFLOW, span));
    // The product is emitted even for a number out of range and may then have wrapped. The mask
    // made from `fits` on the next step turns it into 0, the same device as in
    // pb_value_require_int_ir.
    ir_value scaled = emit_binary(ctx, IR_OP_MUL, i64t, whole, pb_i64_const(PB_CUR_FACTOR), span);
    *out = emit_binary(ctx, IR_OP_AND, i64t, scaled, emit_binary(ctx, IR_OP_SUB, i64t, zero, fits, span), span);
    return comp_status_ok(status);
  }
  // An amount that has its exact form gives it.
  if (value->has_cur_scaled_value && !value->is_variant) {
    *out = pb_i64_const(value->cur_scaled_value);
    return comp_status_ok(status);
  }
  // The exact amount is handed on directly. Going through the double in ir and rounding it again
  // could change the last digits of a large amount.
  if (value->is_cur && value->has_cur_scaled && !value->is_variant) {
    *out = value->cur_scaled;
    return comp_status_ok(status);
  }
  // A VARIANT gives the amount its value makes, as a CUR place stores it:
  // a currency amount exactly.
  if (value->is_variant && usable_ir(value)) {
    *out = call(ctx, "bestof_variant_to_currency", pb_ir_i64(), &value->ir, 1, span);
    if (out->id == 0) return comp_status_fail(status, STATUS_FRONTEND, "BASIC variant to currency");
    return comp_status_ok(status);
  }
  i64 scaled = 0;
  // A plain float constant is scaled now by the same rounding rule that emit_cur_round emits, so a
  // constant and a variable holding the same number store the same amount.
  if (value->kind == PB_VALUE_FLOAT && value->is_float_const) {
    if (!pb_cur_scale_const(value->float_value, &scaled))
      return pb_report_operand(status, ctx, value, span, "value out of range for CUR");
    *out = pb_i64_const(scaled);
    return comp_status_ok(status);
  }
  ir_value amount{};
  // What remains is a float known at run time, or a value that is no number, which
  // pb_value_require_float_ir refuses before any rounding is emitted.
  KX_TRY(pb_value_require_float_ir(status, ctx, value, span, &amount));
  return emit_cur_round(status, ctx, amount, span, out);
}

comp_status pb_value_for_int_place(comp_status* status, pb_lower_ctx* ctx, const pb_value* value, pb_type_kind kind,
                                   text_span span, ir_value* out) {
  ir_value v{};
  // A CUR place takes the amount times 10000, the other kinds take the whole number. Passing the
  // wrong kind here would store a value off by that factor.
  KX_TRY(kind == PB_TYPE_CUR ? pb_value_require_cur_ir(status, ctx, value, span, &v)
                             : pb_value_require_int_ir(status, ctx, value, span, &v));
  // The widening has to come before the wrap, so that the wrap to the place's width starts from a
  // full i64 even when the value was a comparison's BOOL.
  if (v.type.kind != IR_TYPE_I64) v = emit_cast(ctx, v, pb_ir_i64(), span);
  *out = pb_emit_wrap_to_kind(ctx, kind, v, span);
  return comp_status_ok(status);
}

// ---------------------------------------------------------------------------
// Run-time strings and cleanup
// ---------------------------------------------------------------------------

comp_status pb_emit_runtime_string_call(comp_status* status, pb_lower_ctx* ctx, const char* routine,
                                        const ir_value* args, u64 count, text_span span, pb_value* result) {
  if (!ctx || !routine || !result)
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pb_emit_runtime_string_call");
  *result = pb_value{};
  // The result is marked as owned: the run-time call made a new text, and whoever uses the value
  // must release it, as pb_release_used_text does. Since *result has been emptied by now, `args`
  // must not point into it.
  result->kind = PB_VALUE_STRING;
  result->has_ir = 1;
  result->owned = 1;
  result->ir = call(ctx, routine, pb_ir_ptr(), args, count, span);
  if (result->ir.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "BASIC runtime string call");
  return comp_status_ok(status);
}

comp_status pb_value_wide_to_text(comp_status* status, pb_lower_ctx* ctx, const pb_value* value, text_span span,
                                  pb_value* out) {
  if (!ctx || !value || !out) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pb_value_wide_to_text");
  // A value that is not wide is copied as it stands, its owned flag included. Both copies then
  // name the same text, so just one of them may be released.
  if (value->kind != PB_VALUE_WSTRING) {
    *out = *value;
    return comp_status_ok(status);
  }
  ir_value wide{};
  // The conversion makes a second text, which `out` owns. If the wide source was itself made for
  // the expression, releasing it remains the caller's task.
  KX_TRY(pb_value_require_ptr_ir(status, ctx, value, span, &wide));
  KX_TRY(pb_emit_runtime_string_call(status, ctx, "bestof_wstr_to_str", &wide, 1, span, out));
  // Its UTF-8 form still counts the UTF-16 units it came from.
  out->is_wstring = 1;
  return comp_status_ok(status);
}

comp_status pb_emit_string_free_value(comp_status* status, pb_lower_ctx* ctx, const ir_value* value,
                                      text_span span) {
  if (!ctx || !value) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pb_emit_string_free_value");
  // Frees the text but leaves the slot it was loaded from as it is. Where the slot lives on, the
  // caller stores a null pointer after this, or the slot would keep pointing at freed text.
  call(ctx, "bestof_str_free", pb_ir_void(), value, 1, span);
  return comp_status_ok(status);
}

namespace {

// The routine's parameter that the variable stands for, or null.
const pb_param* param_of(pb_lower_ctx* ctx, const pb_var* var) {
  if (!ctx || !ctx->routine || !var) return nullptr;
  // A variable is matched to its parameter by name, as no link between the two is kept here.
  // Outside a routine there are no parameters and the answer is null.
  for (u64 i = 0; i < ctx->routine->params.count; ++i) {
    const pb_param* p = vector_get<pb_param>(&ctx->routine->params, i);
    if (sv_equal(p->name, var->name)) return p;
  }
  return nullptr;
}

}  // namespace

bool pb_var_is_param(pb_lower_ctx* ctx, const pb_var* var) { return param_of(ctx, var) != nullptr; }

bool pb_param_record_copied(pb_lower_ctx* ctx, const pb_param* param, const pb_var* var) {
  if (param->type.kind != PB_TYPE_UDT || param->by_reference || !var->has_storage) return false;
  // A record of unknown type or of size 0 has nothing to copy, so it does not count as copied, and
  // param_is_owned then leaves it out of the release at the routine's end.
  const pb_udt* udt = pb_find_struct(ctx->fe, param->type.name);
  return udt && udt->size > 0;
}

namespace {

comp_status store(comp_status* status, pb_lower_ctx* ctx, const ir_value& address, const ir_value& value,
                  text_span span) {
  return ir_builder_emit_store(status, &ctx->builder, &address, &value, &span);
}

comp_status release_one(comp_status* status, pb_lower_ctx* ctx, const pb_var* var, text_span span) {
  ir_type ptr = pb_ir_ptr();
  // What is released depends on the type, but the order is the same for handles: load, free, then
  // store null. The null matters because the slot may be read or released again, and must then
  // show that it holds nothing.
  switch (var->type.kind) {
    case PB_TYPE_UDT: {
      pb_udt* udt = pb_find_struct(ctx->fe, var->type.name);
      if (!udt) return comp_status_ok(status);
      // Its texts and VARIANTs are released.
      for (u64 i = 0; i < udt->fields.count; ++i) {
        const pb_udt_field* f = vector_get<pb_udt_field>(&udt->fields, i);
        bool variant = f->type.kind == PB_TYPE_VARIANT;
        // Fields that hold no text handle and no VARIANT are passed over. The others are reached
        // by their offset from the record's storage and emptied one by one.
        if (f->type.kind != PB_TYPE_STRING && f->type.kind != PB_TYPE_WSTRING && !variant) continue;
        ir_value offset = pb_i64_const(f->offset);
        ir_value field{};
        ir_builder_emit_gep(&field, &ctx->builder, &var->storage, &offset, &ptr, &span);
        ir_value old = pb_load(ctx, field, ptr, span);
        if (old.id == 0) return pb_load_failure(status, ctx, "BASIC struct string cleanup load");
        call(ctx, variant ? "bestof_variant_clear" : "bestof_str_free", pb_ir_void(), &old, 1, span);
        KX_TRY(store(status, ctx, field, pb_null_ptr(), span));
      }
      return comp_status_ok(status);
    }
    case PB_TYPE_VARIANT: {
      ir_value handle = pb_load(ctx, var->storage, ptr, span);
      if (handle.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "BASIC variant cleanup load");
      call(ctx, "bestof_variant_clear", pb_ir_void(), &handle, 1, span);
      return store(status, ctx, var->storage, pb_null_ptr(), span);
    }
    case PB_TYPE_CONTAINER: {
      ir_value handle = pb_load(ctx, var->storage, ptr, span);
      if (handle.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "BASIC container cleanup load");
      char stem[64];
      int stem_length = 0;
      // The container's own release routine is found by building its name. With an element type
      // the stem is "udt" and the container's suffix, or "udtarr" when it has none; otherwise the
      // type's name is the stem.
      if (var->type.element) {
        const char* kind = pb_container_variant_suffix(var->type.name);
        stem_length = std::snprintf(stem, sizeof stem, "udt%s", kind ? kind : "arr");
      } else if (var->type.name.length <= 50) {
        stem_length = std::snprintf(stem, sizeof stem, "%.*s", static_cast<int>(var->type.name.length),
                                    var->type.name.data ? var->type.name.data : "");
      }
      // The limit of 50 keeps the full name inside its buffer: 7 characters of prefix, at most 50
      // of stem and 6 of ending make 63, plus the terminator.
      if (stem_length >= 1 && stem_length <= 50) {
        char name[80];
        std::snprintf(name, sizeof name, "c_hlib_%s_final", stem);
        call(ctx, name, pb_ir_void(), &handle, 1, span);
      }
      return store(status, ctx, var->storage, pb_null_ptr(), span);
    }
    case PB_TYPE_ARRAY: {
      // Arrays of other elements have their own release routine. VARIANT cells need clearing one
      // by one, which the rest of this case arranges.
      if (!var->type.element || var->type.element->kind != PB_TYPE_VARIANT) return pb_array_release(status, ctx, var, span);
      // A fixed array's cells lie in the variable's own storage, so they are cleared but the block
      // is not freed. A dynamic array's block is freed along with its cells.
      if (!var->is_dynamic_array) {
        ir_value zero = pb_i64_const(0);
        ir_value first{};
        ir_builder_emit_gep(&first, &ctx->builder, &var->storage, &zero, &ptr, &span);
        if (first.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "BASIC variant fixed array cleanup gep");
        ir_value args[2] = {first, pb_i64_const(static_cast<i64>(var->element_count))};
        call(ctx, "bestof_variant_array_clear", pb_ir_void(), args, 2, span);
        return comp_status_ok(status);
      }
      ir_value data = pb_load(ctx, var->array_data, ptr, span);
      ir_value count = pb_load(ctx, var->array_count, pb_ir_i64(), span);
      if (data.id == 0 || count.id == 0)
        return comp_status_fail(status, STATUS_FRONTEND, "BASIC variant dyn array cleanup load");
      ir_value args[2] = {data, count};
      call(ctx, "bestof_variant_array_free", pb_ir_void(), args, 2, span);
      // The data pointer and count are reset together, so that the array reads as empty afterwards
      // and not as a count of cells behind a null pointer.
      KX_TRY(store(status, ctx, var->array_data, pb_null_ptr(), span));
      KX_TRY(store(status, ctx, var->array_count, pb_i64_const(0), span));
      // The slot for the lower bound may be absent, which shows as an empty value. A global is
      // accepted by its kind, before its id is looked at.
      if (var->array_lower.kind == IR_VALUE_GLOBAL || var->array_lower.id != 0)
        KX_TRY(store(status, ctx, var->array_lower, pb_i64_const(0), span));
      return comp_status_ok(status);
    }
    case PB_TYPE_STRING:
    case PB_TYPE_WSTRING: {
      ir_value old = pb_load(ctx, var->storage, ptr, span);
      if (old.id == 0) return pb_load_failure(status, ctx, "BASIC string cleanup load");
      call(ctx, "bestof_str_free", pb_ir_void(), &old, 1, span);
      return store(status, ctx, var->storage, pb_null_ptr(), span);
    }
    default:
      return comp_status_ok(status);
  }
}

// Whether the routine owns what its parameter holds: a BYVAL text is the
// copy its caller made for it (an exported routine makes its own on entry),
// a BYVAL VARIANT the copy its caller made (an exported routine's callers
// keep their own), a BYVAL record the copy the routine made on entry.
bool param_is_owned(pb_lower_ctx* ctx, const pb_param* param, const pb_var* var) {
  // What a by-reference parameter leads to belongs to the caller, so this comes before every test
  // of the type.
  if (param->by_reference) return false;
  if (pb_abi_param_holds_text_copy(param)) return true;
  switch (param->type.kind) {
    case PB_TYPE_STRING:
    case PB_TYPE_WSTRING:
      return true;
    case PB_TYPE_VARIANT:
      return !ctx->routine->exported;
    case PB_TYPE_UDT:
      return pb_param_record_copied(ctx, param, var);
    default:
      return false;
  }
}

}  // namespace

bool pb_var_released_at_end(pb_lower_ctx* ctx, const pb_var* var) {
  // By-reference variables are ruled out before the parameter lookup, so the rule also covers one
  // that is no parameter. A variable that is not a parameter is the routine's own and is released.
  if (!var->has_storage || var->by_reference) return false;
  const pb_param* param = param_of(ctx, var);
  return !param || param_is_owned(ctx, param, var);
}

namespace {

comp_status release_vars(comp_status* status, pb_lower_ctx* ctx, text_span span, bool keep_result) {
  for (u64 i = 0; i < ctx->vars.count; ++i) {
    const pb_var* var = vector_get<pb_var>(&ctx->vars, i);
    if (!pb_var_released_at_end(ctx, var)) continue;
    // A function's result lives in a variable with the function's own name. On a normal return it
    // must outlive this cleanup, as its value is about to be handed to the caller; freeing it here
    // would return a dead handle.
    if (keep_result && ctx->routine && !ctx->routine->is_sub && sv_equal(var->name, ctx->routine->name)) continue;
    KX_TRY(release_one(status, ctx, var, span));
  }
  return comp_status_ok(status);
}

}  // namespace

comp_status pb_emit_string_var_cleanup(comp_status* status, pb_lower_ctx* ctx, text_span span) {
  if (!ctx) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pb_emit_string_var_cleanup");
  // The normal end of a routine keeps the function's result for the caller.
  return release_vars(status, ctx, span, true);
}

comp_status pb_emit_unwind_var_cleanup(comp_status* status, pb_lower_ctx* ctx, text_span span) {
  if (!ctx) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pb_emit_unwind_var_cleanup");
  // When the routine is left by unwinding, no caller receives the result, so its variable is
  // released like the others.
  return release_vars(status, ctx, span, false);
}

comp_status pb_emit_module_var_release(comp_status* status, pb_lower_ctx* ctx, pb_var* var, text_span span) {
  // Splits off the arrays, whose release at module level differs from that at a routine's end;
  // other types share release_one.
  if (var->type.kind != PB_TYPE_ARRAY) return release_one(status, ctx, var, span);
  pb_type_kind element = var->type.element ? var->type.element->kind : PB_TYPE_INVALID;
  // A routine's end leaves a GLOBAL's array alone; here its cells go.
  if (var->is_dynamic_array && element != PB_TYPE_VARIANT) return pb_array_free_elements(status, ctx, var, span);
  // Left to release_one are VARIANT arrays of both sorts and fixed arrays of elements that are not
  // texts. A fixed array of texts goes on to the call below, which is given its storage, a start
  // of 0 and the number of cells.
  if (var->is_dynamic_array || element == PB_TYPE_VARIANT || !pb_type_kind_is_text(element))
    return release_one(status, ctx, var, span);
  ir_value count = pb_i64_const(static_cast<i64>(var->element_count));
  ir_value args[3] = {var->storage, pb_i64_const(0), count};
  call(ctx, "bestof_str_array_free", pb_ir_void(), args, 3, span);
  return comp_status_ok(status);
}

bool pb_var_owns_releasable(pb_lower_ctx* ctx, const pb_var* var) {
  // Answers from the type alone whether a release could have work to do, without looking at
  // storage or ownership. It has to agree with release_one: a kind that gains a release there
  // needs its answer here as well.
  switch (var->type.kind) {
    case PB_TYPE_STRING:
    case PB_TYPE_WSTRING:
    case PB_TYPE_VARIANT:
    case PB_TYPE_CONTAINER:
      return true;
    case PB_TYPE_UDT: {
      pb_udt* udt = pb_find_struct(ctx->fe, var->type.name);
      // A record counts as soon as one field is a text or a VARIANT. If its type is not found, the
      // loop does not start and the answer is no, in line with release_one, which emits nothing
      // for it.
      for (u64 i = 0; udt && i < udt->fields.count; ++i) {
        pb_type_kind kind = vector_get<pb_udt_field>(&udt->fields, i)->type.kind;
        if (pb_type_kind_is_text(kind) || kind == PB_TYPE_VARIANT) return true;
      }
      return false;
    }
    case PB_TYPE_ARRAY:
      // A dynamic array counts whatever its elements are, because its block of cells is itself
      // allocated. A fixed array counts through its elements: one of texts does, one of LONGs does
      // not.
      return var->is_dynamic_array || (var->type.element && (pb_type_kind_is_text(var->type.element->kind) ||
                                                             var->type.element->kind == PB_TYPE_VARIANT));
    default:
      return false;
  }
}

comp_status pb_emit_console_cstr_literal(comp_status* status, pb_lower_ctx* ctx, string_view text, text_span span) {
  if (!ctx) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "pb_emit_console_cstr_literal");
  ir_value lit{};
  pb_make_string_literal(&lit, ctx, text);
  if (!is_global_address(lit)) return comp_status_fail(status, STATUS_NO_MEMORY, "BASIC console literal");
  call(ctx, "bestof_console_write_cstr", pb_ir_void(), &lit, 1, span);
  return comp_status_ok(status);
}

// ---------------------------------------------------------------------------
// Hooks
// ---------------------------------------------------------------------------

pb_hook* pb_find_hook(pb_frontend* fe, string_view name) {
  // With hooks switched off no name has a hook, so callers need no test of their own. Names are
  // compared without regard to case, and the first match in the list is taken.
  if (!fe || !fe->hooks_on) return nullptr;
  for (u64 i = 0; i < fe->hooks.count; ++i) {
    pb_hook* h = vector_get<pb_hook>(&fe->hooks, i);
    if (pb_sv_ieq(h->hooked_name, name)) return h;
  }
  return nullptr;
}

comp_status pb_emit_hook_call(comp_status* status, pb_lower_ctx* ctx, string_view name, u32 event, text_span span) {
  if (!ctx || !ctx->fe) return comp_status_ok(status);
  pb_hook* hook = pb_find_hook(ctx->fe, name);
  // A name without a hook is the normal case: nothing is emitted and the call succeeds.
  if (!hook) return comp_status_ok(status);
  // The handler receives the event and two further arguments, which are 0 for the events sent from
  // here. Its result is not used, hence the void type.
  ir_value args[3] = {pb_i64_const(event), pb_i64_const(0), pb_i64_const(0)};
  ir_value ignored{};
  ir_type void_type = pb_ir_void();
  ir_builder_emit_call(&ignored, &ctx->builder, &hook->handler, &void_type, args, 3, &span);
  return comp_status_ok(status);
}

comp_status pb_emit_exit_hooks(comp_status* status, pb_lower_ctx* ctx, text_span span) {
  if (!ctx || !ctx->fe || !ctx->fe->hooks_on) return comp_status_ok(status);
  for (u64 i = 0; i < ctx->fe->hooks.count; ++i) {
    pb_hook* h = vector_get<pb_hook>(&ctx->fe->hooks, i);
    pb_var* var = pb_var_of_key(ctx, h->hooked_name);
    // A hook fires at the routine's exit if its name belongs to a variable of that routine. A
    // global outlives the routine, so leaving the routine is no exit for it.
    if (!var || var->is_global) continue;
    KX_TRY(pb_emit_hook_call(status, ctx, h->hooked_name, PB_HOOK_EXIT, span));
  }
  return comp_status_ok(status);
}

}  // namespace korvex
