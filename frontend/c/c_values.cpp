// Values to IR (loads, array decay, conversions, truth values), complex
// values as two parts in memory, bit-field loads and stores, and the byte
// offsets of pointer arithmetic.
#include <cmath>

#include "frontend/c/c_parser.h"

namespace korvex {

// Takes `v` as it stands and does no narrowing here. A caller that needs the value cut to the
// width of `t` runs it through c_wrap_to first, as c_emit_cast_value does.
static ir_value c_const_i(const ir_type& t, i64 v) {
  ir_value out{};
  ir_value_make_const_int(&out, &t, v);
  return out;
}

static ir_value c_const_f(const ir_type& t, double v) {
  ir_value out{};
  ir_value_make_const_float(&out, &t, v);
  return out;
}

// Rounds to the nearest float without an out-of-range cast, which C++ leaves undefined. The second
// bound lies halfway between the largest float and 2^128: a value past the largest float but below
// that bound rounds back to the largest float, and one at or past it becomes infinity. So
// 3.4028235e38 gives the largest float and 3.41e38 gives infinity. A NaN fails both comparisons
// and goes through the plain cast.
float c_double_to_float(double d) {
  const double max = 3.4028234663852886e38;
  if (d > max) return d < 3.4028235677973366e38 ? 3.4028234663852886e38f : __builtin_huge_valf();
  if (d < -max) return d > -3.4028235677973366e38 ? -3.4028234663852886e38f : -__builtin_huge_valf();
  return static_cast<float>(d);
}

// A constant integer with the value cut to the target's width and extended
// by its signedness.
i64 c_wrap_to(const ir_type& t, i64 v) {
  // Truth is taken from the whole value before any masking: 2 and 256 both give 1, where keeping
  // low bits would give 0.
  if (t.kind == IR_TYPE_BOOL) return v != 0;
  u32 bits = t.bits;
  // A width of 0 or of 64 and more leaves the value alone. The return also keeps the shift below
  // under 64, where it would be undefined.
  if (bits == 0 || bits >= 64) return v;
  u64 m = (1ull << bits) - 1;
  u64 x = static_cast<u64>(v) & m;
  // Copies the sign bit into the bits above the width. For a signed 8-bit type 200 is 0xC8 with
  // bit 7 set, so the result is -56; for an unsigned one 300 masks to 44 and stays positive.
  if (t.is_signed && ((x >> (bits - 1)) & 1)) x |= ~m;
  return static_cast<i64>(x);
}

// Truncates toward zero and clamps what does not fit, so no C++ conversion with an undefined
// result is reached. The order of the tests matters: a NaN differs from 0 and so becomes 1 for a
// bool type, while for other types the next test turns it into 0.
i64 c_float_to_integer(const ir_type& t, double d) {
  if (t.kind == IR_TYPE_BOOL) return d != 0;
  if (d != d) return 0;
  const u32 bits = t.bits == 0 || t.bits > 64 ? 64 : t.bits;
  if (t.is_signed) {
    // The bound is a power of two because a double holds it exactly. The largest 64-bit signed
    // integer has no exact double, so the test below uses `>=` against 2^63 instead of comparing
    // with that maximum.
    const double limit = std::ldexp(1.0, static_cast<int>(bits) - 1);  // 2^(bits-1)
    // For 8 signed bits the limit is 128.0: 200.0 gives 127 and 127.9 passes on to the cast, which
    // also gives 127.
    if (d >= limit) return static_cast<i64>((1ull << (bits - 1)) - 1);
    // Built by unsigned subtraction so that the 64-bit minimum comes out by wrapping, with no
    // signed overflow. For 8 bits -128.5 gives -128.
    if (d <= -limit) return static_cast<i64>(0ull - (1ull << (bits - 1)));
    return static_cast<i64>(d);
  }
  // Values strictly between -1 and 0 are let through, since they truncate to 0 and are valid input
  // for the unsigned cast below; -1.0 and lower are clamped to 0.
  if (d <= -1.0) return 0;
  // The 64-bit case has its own maximum because shifting by 64 would be undefined. For 8 bits
  // 256.0 gives 255.
  if (d >= std::ldexp(1.0, static_cast<int>(bits))) return static_cast<i64>(bits == 64 ? ~0ull : (1ull << bits) - 1);
  return static_cast<i64>(static_cast<u64>(d));
}

// Clamps to the width of the field and not to that of its declared type, by replacing the bit
// count in a copy of the declared type. With a width of 3, 9.0 becomes 3 in a signed field and 7
// in an unsigned one. A _Bool field is settled first, by truth, so 0.5 gives 1.
i64 c_float_to_bitfield(const c_type& field_type, u32 width, double d) {
  if (field_type.is_bool) return d != 0;
  ir_type field = c_type_ir_value(&field_type);
  field.bits = width;
  return c_float_to_integer(field, d);
}

// Constants are folded here into new constants and emit no instruction; other values get a cast
// from the builder. A failed cast comes back as an invalid value and no status is set, so callers
// test the result with c_ir_valid.
ir_value c_emit_cast_value(c_function_ctx* ctx, const ir_value* value, const ir_type* target, const text_span* span) {
  const ir_value& v = *value;
  const ir_type& t = *target;
  // Equal types return the value untouched, which also means that a constant is not wrapped again
  // to its own width.
  if (c_ir_same(&v.type, &t)) return v;
  // A pointer target is folded here as well, so an integer constant turns into a constant of
  // pointer type without a cast instruction.
  if (v.kind == IR_VALUE_CONST_INT && t.kind != IR_TYPE_VOID) {
    // Integer constants keep their whole 64-bit value as written; an
    // unsigned narrow source is read zero-extended.
    i64 x = ir_value_const_int(&v);
    // An unsigned 8-bit constant stored as -1 stands for 255. Without this mask it would convert
    // to -1.0, or spread its sign into a wider integer.
    if (!v.type.is_signed && v.type.bits && v.type.bits < 64) x = static_cast<i64>(static_cast<u64>(x) & ((1ull << v.type.bits) - 1));
    if (c_ir_is_float(&t)) {
      // An unsigned 64-bit constant with its top bit set looks negative as an i64. Going through
      // u64 makes all ones about 1.8e19 and not -1.0.
      double d = (!v.type.is_signed && v.type.bits >= 64) ? static_cast<double>(static_cast<u64>(x)) : static_cast<double>(x);
      // Rounding to float and widening again leaves a value that a float can hold: 16777217
      // becomes 16777216.
      if (t.kind == IR_TYPE_F32) d = static_cast<double>(c_double_to_float(d));
      return c_const_f(t, d);
    }
    return c_const_i(t, c_wrap_to(t, x));
  }
  // A floating constant headed for a pointer is not folded and falls through to the builder's
  // cast.
  if (v.kind == IR_VALUE_CONST_FLOAT && t.kind != IR_TYPE_VOID && t.kind != IR_TYPE_PTR) {
    double d = ir_value_const_float(&v);
    if (c_ir_is_float(&t)) return c_const_f(t, t.kind == IR_TYPE_F32 ? static_cast<double>(c_double_to_float(d)) : d);
    // Out-of-range constants clamp and do not wrap: 300.0 to an unsigned 8-bit type gives 255,
    // where the integer constant 300 would give 44.
    return c_const_i(t, c_float_to_integer(t, d));
  }
  ir_value out{};
  ir_builder_emit_cast(&out, &ctx->builder, &v, &t, span);
  return out;
}

static ir_value c_emit_cast(c_function_ctx* ctx, const ir_value& v, const ir_type& t, const text_span* span) {
  return c_emit_cast_value(ctx, &v, &t, span);
}

// `offset` counts bytes from `base`; the complex code passes the size of one part to reach the
// imaginary half. Failure shows as a result with id 0, which callers must test.
static ir_value c_emit_gep_const(c_function_ctx* ctx, const ir_value& base, i64 offset, const text_span* span) {
  ir_value out{};
  ir_type p = c_ir_ptr();
  ir_value off = c_const_i(c_ir_i64(), offset);
  ir_builder_emit_gep(&out, &ctx->builder, &base, &off, &p, span);
  return out;
}

// Looks through array levels down to the first type that is not an array, so a volatile qualifier
// on the array or on its elements counts. It does not follow pointers: a plain pointer to a
// volatile int is not itself a volatile object. Null gives false.
bool c_type_is_volatile_object(const c_type* t) {
  for (; t; t = t->kind == C_TYPE_ARRAY ? t->elem : nullptr)
    if (t->qualifiers & C_QUAL_VOLATILE) return true;
  return false;
}

// Reads that may touch a volatile object go through here so that the choice between the two kinds
// of load is made in one place. Callers in this file check `out->id`, which is 0 when no load was
// made.
ir_value c_emit_object_load(ir_value* out, c_function_ctx* ctx, bool is_volatile, const ir_value* address,
                            const ir_type* type, const text_span* span) {
  if (is_volatile) return ir_builder_emit_volatile_load(out, &ctx->builder, address, type, span);
  return ir_builder_emit_load(out, &ctx->builder, address, type, span);
}

comp_status c_emit_object_store(comp_status* status, c_function_ctx* ctx, bool is_volatile, const ir_value* address,
                                const ir_value* value, const text_span* span) {
  if (is_volatile) return ir_builder_emit_volatile_store(status, &ctx->builder, address, value, span);
  return ir_builder_emit_store(status, &ctx->builder, address, value, span);
}

// Evaluates a value whose result nobody uses, as in the statement `v;`. Reading a volatile object
// is itself an effect, so the load must still be emitted for it; for other values nothing is
// emitted and the call succeeds.
comp_status c_discard_value(comp_status* status, c_function_ctx* ctx, const c_value* value, const text_span* span) {
  if (!value || !value->is_lvalue || !c_type_is_volatile_object(&value->type)) return comp_status_ok(status);
  const c_type_kind kind = value->type.kind;
  // These kinds have no single scalar to read, so discarding them emits no load even when the
  // object is volatile.
  if (kind == C_TYPE_ARRAY || kind == C_TYPE_RECORD || kind == C_TYPE_VOID || kind == C_TYPE_INVALID ||
      c_type_is_complex(&value->type))
    return comp_status_ok(status);
  // The load is what matters; its value is dropped.
  ir_value ignored{};
  return c_value_to_ir(status, ctx, value, span, &ignored);
}

// The message is built in a local string, so it is kept in the module's arena before it is handed
// to the diagnostic. Failing to keep it is reported as lack of memory and not as a source error.
comp_status c_refuse_register_address(comp_status* status, c_parser* p, const text_span* at, const c_value& value) {
  const std::string text =
      "address of register variable '" + std::string(value.register_name.data, value.register_name.length) +
      "' requested";
  const string_view view{text.data(), text.size()};
  const string_view kept = c_arena_sv(p->module->arena, &view);
  if (!kept.data) return comp_status_fail(status, STATUS_NO_MEMORY, "C message");
  return c_diag(status, p, at, kept.data);
}

// What comes out depends on the type: scalars and small records come as loaded values, while
// complex values and records returned through a hidden pointer come as the address of their
// storage. Code that uses the result must know which of the two it holds. The special cases are
// tested before the general load, because a plain load by type would be wrong for them.
comp_status c_value_to_ir_slow(comp_status* status, c_function_ctx* ctx, const c_value* v, const text_span* span,
                               ir_value* out) {
  if (!v || !out || !ctx) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "c_value_to_ir");
  if (v->is_lvalue) {
    // Goes first because a field shares its storage unit with neighbours: loading by the declared
    // type would pick up their bits.
    if (v->is_bitfield) return c_emit_bitfield_load(status, ctx, v, span, out);
    if (c_type_is_complex(&v->type)) {
      // The address stands for the whole value. c_complex_parts_from_value loads the two parts
      // from it.
      if (!c_ir_valid(&v->address)) return comp_status_fail(status, STATUS_FRONTEND, "C complex address");
      *out = v->address;
      return comp_status_ok(status);
    }
    // An array decays to its first element's address, a function to its
    // own address.
    if (v->type.kind == C_TYPE_ARRAY || v->type.kind == C_TYPE_FUNCTION) {
      // Decay takes the address of the object, which C forbids for a register variable, so using
      // such an array as a value is an error in the source.
      if (v->is_register) return c_refuse_register_address(status, ctx->parser, span, *v);
      ir_value a = v->address;
      // The stored address may carry a type other than plain pointer; users of the decayed value
      // expect a pointer.
      if (a.type.kind != IR_TYPE_PTR) a = c_emit_cast(ctx, a, c_ir_ptr(), span);
      if (!c_ir_valid(&a)) return comp_status_fail(status, STATUS_FRONTEND, "C array decay");
      *out = a;
      return comp_status_ok(status);
    }
    // An enum without a definition is refused before the load.
    if (c_type_is_undefined_enum(&v->type)) return c_refuse_undefined_enum(status, ctx->parser, span, v->type);
    // `void_object_at` holds a source offset plus one, so that 0 can mean that the mark is absent.
    // A value of 41 gives a span from 40 to 41, one character wide.
    if (v->void_object_at) {
      // GNU C reads *p of a void * as an object of no value: only its
      // address may be taken, or the expression discarded.
      const text_span at{span ? span->file_id : 0, v->void_object_at - 1, v->void_object_at};
      return c_diag(status, ctx->parser, &at, "dereferencing 'void *' pointer");
    }
    const bool is_volatile = c_type_is_volatile_object(&v->type);
    if (v->type.kind != C_TYPE_RECORD) {
      ir_value r{};
      c_emit_object_load(&r, ctx, is_volatile, &v->address, &v->type.ir, span);
      // The load's outcome is read from the id of its result, since the return value of the call
      // above is not used.
      if (r.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "C load");
      *out = r;
      return comp_status_ok(status);
    }
    // A record that is returned through a hidden pointer is handled by address throughout, so
    // there is nothing to load.
    if (c_type_requires_sret(&v->type)) {
      if (!c_ir_valid(&v->address)) return comp_status_fail(status, STATUS_FRONTEND, "C aggregate address");
      *out = v->address;
      return comp_status_ok(status);
    }
    // A smaller record is read in one load, as the single IR type that stands for it.
    ir_type t = c_type_ir_value(&v->type);
    ir_value r{};
    c_emit_object_load(&r, ctx, is_volatile, &v->address, &t, span);
    if (r.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "C small aggregate load");
    *out = r;
    return comp_status_ok(status);
  }
  // A value that is not an object was computed earlier and needs no code now.
  if (v->has_value) {
    *out = v->value;
    return comp_status_ok(status);
  }
  // Reached by an expression that neither names an object nor yields a value. That is a mistake in
  // the program being compiled, so it is a diagnostic and not an internal failure.
  return c_diag_fn(status, ctx, span, "C expression has no value");
}

// Converts a value already in IR form. `out` starts as a copy of the input, so a void target or an
// equal type needs no further work. It does not ask whether C permits the conversion;
// c_check_conversion answers that.
comp_status c_emit_convert_ir_to_type(comp_status* status, c_function_ctx* ctx, const ir_value* value,
                                      const c_type* target, const text_span* span, ir_value* out) {
  if (!out || !value || !target || !ctx)
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "c_emit_convert_ir_to_type");
  *out = *value;
  if (target->kind == C_TYPE_VOID) return comp_status_ok(status);
  // Conversion to _Bool is a compare with zero and not a narrowing cast: 256 would lose its only
  // set bit in 8 bits, and 0.5 would truncate to 0, yet both must give 1. The zero is made in the
  // type of the value so that both sides of the compare agree.
  if (target->is_bool) {
    ir_type b = target->ir.kind ? target->ir : c_ir_int_sized(1, 1);
    ir_value zero = c_ir_is_float(&value->type) ? c_const_f(value->type, 0.0)
                    : value->type.kind == IR_TYPE_PTR ? c_const_i(c_ir_ptr(), 0)
                                                      : c_const_i(value->type, 0);
    if (value->type.kind == IR_TYPE_BOOL) {
      // Already 0 or 1.
      ir_value r = c_emit_cast(ctx, *value, b, span);
      if (!c_ir_valid(&r)) return comp_status_fail(status, STATUS_FRONTEND, "C _Bool cast");
      *out = r;
      return comp_status_ok(status);
    }
    ir_value cmp{};
    ir_builder_emit_cmp(&cmp, &ctx->builder, IR_OP_CMP_NE, value, &zero, span);
    if (cmp.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "C _Bool compare");
    // The compare yields an IR bool. When the target represents _Bool as another type, the result
    // has to be cast to it.
    if (b.kind != IR_TYPE_BOOL) {
      ir_value r = c_emit_cast(ctx, cmp, b, span);
      if (!c_ir_valid(&r)) return comp_status_fail(status, STATUS_FRONTEND, "C _Bool cast");
      *out = r;
    } else {
      *out = cmp;
    }
    return comp_status_ok(status);
  }
  ir_type t = c_type_ir_value(target);
  // A cast is emitted just where the types differ, so converting to the same type adds no
  // instruction.
  if (t.kind != IR_TYPE_VOID && !c_ir_same(&value->type, &t)) {
    ir_value r = c_emit_cast(ctx, *value, t, span);
    if (!c_ir_valid(&r)) return comp_status_fail(status, STATUS_FRONTEND, "C scalar cast");
    *out = r;
  }
  return comp_status_ok(status);
}

// The pointer to the function a designator converts to, with its result
// type and parameters; `returned` and `proto` hold what it points at.
static c_type c_designator_pointer(c_parser* p, const c_value& value, c_type* returned, c_function_proto* proto) {
  *proto = c_function_proto{};
  // A name that finds a declaration wins over the type carried by the value, which is the fallback
  // when there is no such declaration.
  if (const c_function_decl* fn = value.function_name.length ? c_find_function(p, &value.function_name) : nullptr) {
    // The declared result keeps its own parameters when it is a function
    // pointer (IntFn pick(int) gives int (*(*)(int))(int)).
    *returned = fn->return_type;
    *proto = c_function_proto{fn->params, fn->prototyped, fn->variadic};
  } else if (value.type.kind == C_TYPE_FUNCTION && value.type.elem) {
    *returned = *value.type.elem;
    if (value.type.proto) *proto = *value.type.proto;
  } else {
    return c_type_ptr(nullptr);  // a function whose type is not known here (a built-in): any pointer takes it
  }
  // Static and extern describe the declaration of the function, not the type it returns, so they
  // are cleared on this copy.
  returned->is_static = returned->is_extern = 0;
  c_type pointer = c_type_ptr(returned);
  // The pointer type refers to the caller's `returned` and `proto`, so both must live as long as
  // it is used. c_check_conversion keeps them as locals beside it.
  pointer.proto = proto;
  return pointer;
}

// A null pointer constant (C11 6.3.2.3): an integer constant expression of
// value 0. ((void *)0 is a pointer and converts as one.) gcc takes no
// _Bool for one, (_Bool)0 included: a _Bool never becomes an address
// without a cast.
static bool c_is_null_pointer_constant(const c_value& value) {
  return value.is_int_const && !value.is_lvalue && value.int_const == 0 && value.type.kind == C_TYPE_INTEGER &&
         !value.type.is_bool;
}

// Decides whether C allows the conversion and emits no IR; a refusal is a diagnostic naming both
// types. `cast` lifts the rules between integers and addresses and between pointer types. It does
// not lift those for records or for pointers against floating types.
comp_status c_check_conversion(comp_status* status, c_parser* p, const c_value* value, const c_type* target,
                               const text_span* span, bool cast) {
  if (!p) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "c_check_conversion");
  if (!value || !target || target->kind == C_TYPE_VOID) return comp_status_ok(status);
  if (c_type_is_undefined_enum(target)) return c_refuse_undefined_enum(status, p, span, *target);
  // A function can show up by name, by the flag, or by its type. In each case the check is made
  // against the pointer that it converts to.
  const bool designator = value->function_name.length || value->designates_function ||
                          value->type.kind == C_TYPE_FUNCTION;
  c_type returned{};
  c_function_proto proto{};
  const c_type function_pointer = designator ? c_designator_pointer(p, *value, &returned, &proto) : c_type{};
  const c_type& from = designator ? function_pointer : value->type;
  // An invalid type on either side is let through, so no conversion message is added for it.
  if (from.kind == C_TYPE_INVALID || target->kind == C_TYPE_INVALID) return comp_status_ok(status);
  // An array counts as a pointer because it decays to one when used as a value.
  auto pointer = [](const c_type& t) { return t.kind == C_TYPE_POINTER || t.kind == C_TYPE_ARRAY; };
  auto floating = [](const c_type& t) { return t.kind == C_TYPE_FLOATING || c_type_is_complex(&t); };
  // An address becomes an integer, and an integer other than a null
  // pointer constant an address, only through a cast (C11 6.5.16.1); any
  // scalar becomes a _Bool.
  const bool integer_target = target->kind == C_TYPE_INTEGER && !target->is_bool && !c_type_is_complex(target);
  // `int x = p;` is refused here, while `(int)p` passes because `cast` is set. A _Bool target is
  // not an integer target for this purpose.
  const bool address_to_integer = !cast && integer_target && pointer(from);
  // `char *s = 0;` passes as a null pointer constant and `char *s = 5;` does not.
  const bool integer_to_address = !cast && target->kind == C_TYPE_POINTER && from.kind == C_TYPE_INTEGER &&
                                  !c_type_is_complex(&from) && !c_is_null_pointer_constant(*value);
  // Pairs that no branch below names are accepted, among them integer to floating and pointer to
  // _Bool. A new restriction needs a branch of its own.
  bool fits = true;
  if (address_to_integer || integer_to_address) {
    fits = false;
  } else if (from.kind == C_TYPE_RECORD || target->kind == C_TYPE_RECORD) {
    // Records agree by identity of their definition and not by tag or layout: two structs with the
    // same members still differ. A record against a scalar fails on the kind.
    fits = from.kind == target->kind && from.record == target->record;
  } else if ((pointer(from) && floating(*target)) || (floating(from) && pointer(*target))) {
    // Pointers and floating types do not convert into each other, with or without a cast.
    fits = false;
  } else if (!cast && target->kind == C_TYPE_POINTER && pointer(from)) {
    // Between pointers the objects pointed at must agree.
    fits = c_pointer_converts(target, &from);
  }
  if (fits) return comp_status_ok(status);
  return c_refuse_conversion(status, p, span, c_type_spelling(&from), target);
}

// Qualifiers are dropped on a copy so that the message names the bare enum, without a `const` in
// front.
comp_status c_refuse_undefined_enum(comp_status* status, c_parser* parser, const text_span* span, const c_type& t) {
  c_type named = t;
  named.qualifiers = 0;
  const std::string spelled = c_type_spelling(&named);
  return c_diag_named(status, parser, span, "invalid use of undefined C type",
                      string_view{spelled.data(), spelled.size()});
}

comp_status c_refuse_conversion(comp_status* status, c_parser* parser, const text_span* span,
                                const std::string& from_text, const c_type* target) {
  // Both types named: the target last, as the name a message concerns.
  const std::string to_text = c_type_spelling(target);
  std::string message = "incompatible types in C conversion from '" + from_text + "' to '" + to_text + "'";
  // Two different records can be spelled alike, which would read as a refusal to convert 'struct
  // s' to 'struct s'. The added note explains that. Unnamed records are left out, since sharing
  // the `<anonymous>` text does not mean sharing a name.
  if (from_text == to_text && to_text.find("<anonymous>") == std::string::npos &&
      (to_text.find("struct ") != std::string::npos || to_text.find("union ") != std::string::npos))
    message += ": two types of one name (a tag that a parameter list names first is that list's own)";
  const string_view text{message.data(), message.size()};
  const string_view kept = c_arena_sv(parser->module->arena, &text);
  if (!kept.data) return comp_status_fail(status, STATUS_NO_MEMORY, "C conversion message");
  return c_diag(status, parser, span, kept.data);
}

// Reads the value, then converts it. For a complex value the first step gives an address, so a
// caller with a real target must apply c_value_complex_to_real beforehand, or the address would be
// converted in place of the number.
comp_status c_value_to_converted_ir(comp_status* status, c_function_ctx* ctx, const c_value* value,
                                    const c_type* target, const text_span* span, ir_value* out) {
  ir_value v{};
  KX_TRY(c_value_to_ir(status, ctx, value, span, &v));
  return c_emit_convert_ir_to_type(status, ctx, &v, target, span, out);
}

// Produces the IR bool that a condition needs. A value that is already an IR bool is passed on
// without a second compare.
comp_status c_truthy_ir(comp_status* status, c_function_ctx* ctx, const c_value* value, const text_span* span,
                        ir_value* out) {
  if (!out) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "c_truthy_ir");
  // A record or void value has no zero to compare with, so it is refused before any code is
  // emitted.
  if (value && (value->type.kind == C_TYPE_RECORD || value->type.kind == C_TYPE_VOID))
    return c_diag(status, ctx->parser, span, "C condition needs a scalar value");
  ir_value v{};
  if (value && value->is_int_const && !value->is_lvalue) {
    // A constant condition still becomes a compare so that the branch has a
    // bool operand.
  }
  // Must come before the general path: there the value would be read as its address, and the test
  // would ask whether the address is non-zero.
  if (value && c_type_is_complex(&value->type)) {
    // A complex value is true when either part is non-zero.
    ir_value re{}, im{};
    // Asking for the parts in the value's own type means that no conversion is emitted before the
    // compares.
    c_type ct = value->type;
    KX_TRY(c_complex_parts_from_value(status, ctx, value, &ct, span, &re, &im));
    ir_value z = c_const_f(re.type, 0.0);
    ir_value a{}, b{}, r{};
    ir_builder_emit_cmp(&a, &ctx->builder, IR_OP_CMP_NE, &re, &z, span);
    ir_builder_emit_cmp(&b, &ctx->builder, IR_OP_CMP_NE, &im, &z, span);
    ir_type bt = c_ir_bool();
    // Both compares are joined with a plain OR, which needs no branch. For 0 + 2i the first is
    // false and the second true, so the result is true.
    ir_builder_emit_binary(&r, &ctx->builder, IR_OP_OR, &bt, &a, &b, span);
    if (r.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "C truthy");
    *out = r;
    return comp_status_ok(status);
  }
  KX_TRY(c_value_to_ir(status, ctx, value, span, &v));
  if (v.type.kind == IR_TYPE_BOOL) {
    *out = v;
    return comp_status_ok(status);
  }
  // Pointers take the integer branch, as a zero constant of pointer type.
  ir_value zero = c_ir_is_float(&v.type) ? c_const_f(v.type, 0.0) : c_const_i(v.type, 0);
  ir_value r{};
  ir_builder_emit_cmp(&r, &ctx->builder, IR_OP_CMP_NE, &v, &zero, span);
  if (r.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "C truthy");
  *out = r;
  return comp_status_ok(status);
}

// ---- complex -----------------------------------------------------------------

ir_type c_complex_elem_ir(const c_type* t) { return t && t->complex_float32 ? c_ir_f32() : c_ir_f64(); }
// This is also the byte offset of the imaginary part, as the two parts lie side by side with the
// real one first. It has to agree with c_complex_elem_ir: 4 goes with f32 and 8 with f64.
u32 c_complex_elem_size(const c_type* t) { return t && t->complex_float32 ? 4 : 8; }

// The result has double parts as soon as one operand is a double or a double complex. An integer
// forces double just when the other operand is neither complex nor floating. So float _Complex
// with int stays float, float _Complex with double becomes double, and two integers give double.
// Both operands must be non-null.
c_type c_complex_common_type(const c_type* a, const c_type* b) {
  bool f64 = false;
  const c_type* ops[2] = {a, b};
  for (int i = 0; i < 2; ++i) {
    const c_type* t = ops[i];
    const c_type* other = ops[1 - i];
    if (c_type_is_complex(t) && !t->complex_float32) f64 = true;
    if (t->kind == C_TYPE_FLOATING && !t->is_float32) f64 = true;
    if (t->kind == C_TYPE_INTEGER && !c_type_is_complex(other) && other->kind != C_TYPE_FLOATING) f64 = true;
  }
  return c_type_complex(f64 ? 0 : 1);
}

// Delivers both parts in the element type of `complex_type`, whatever the type of `v`. A real
// value supplies the real part and gets an imaginary part of 0.0.
comp_status c_complex_parts_from_value(comp_status* status, c_function_ctx* ctx, const c_value* v,
                                       const c_type* complex_type, const text_span* span, ir_value* real_out,
                                       ir_value* imag_out) {
  if (!ctx || !v || !real_out || !imag_out)
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "c_complex_parts_from_value");
  ir_type e = c_complex_elem_ir(complex_type);
  if (c_type_is_complex(&v->type)) {
    ir_value a{};
    // For an object as for a temporary this yields the address of the two parts, not a number.
    KX_TRY(c_value_to_ir(status, ctx, v, span, &a));
    // Loads and the offset use the layout of the source, and conversion follows afterwards.
    // Turning a float _Complex into double parts reads 4 bytes at offsets 0 and 4 and then widens
    // both; using the target's size would read the second part at offset 8, past the object.
    ir_type s = c_complex_elem_ir(&v->type);
    u32 ssize = c_complex_elem_size(&v->type);
    ir_value re{}, im{};
    // Volatile matters for a real object. A temporary may carry a volatile type too, but reading
    // it is not an access to that object.
    const bool is_volatile = v->is_lvalue && c_type_is_volatile_object(&v->type);
    c_emit_object_load(&re, ctx, is_volatile, &a, &s, span);
    if (re.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "C complex real load");
    ir_value ia = c_emit_gep_const(ctx, a, ssize, span);
    if (ia.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "C complex imag address");
    c_emit_object_load(&im, ctx, is_volatile, &ia, &s, span);
    if (im.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "C complex imag load");
    // Both parts share one element type, so a single test covers the two casts.
    if (!c_ir_same(&s, &e)) {
      re = c_emit_cast(ctx, re, e, span);
      im = c_emit_cast(ctx, im, e, span);
      if (!c_ir_valid(&re) || !c_ir_valid(&im))
        return comp_status_fail(status, STATUS_FRONTEND, "C complex scalar real cast");
    }
    *real_out = re;
    *imag_out = im;
    return comp_status_ok(status);
  }
  ir_value re{};
  KX_TRY(c_value_to_ir(status, ctx, v, span, &re));
  if (re.type.kind != e.kind || re.type.bits != e.bits) {
    // Constants become constants of the element type directly, so that no cast is emitted for
    // them.
    if (re.kind == IR_VALUE_CONST_INT) {
      re = c_const_f(e, static_cast<double>(ir_value_const_int(&re)));
    } else if (re.kind == IR_VALUE_CONST_FLOAT) {
      re = c_const_f(e, ir_value_const_float(&re));
    } else {
      re = c_emit_cast(ctx, re, e, span);
      if (!c_ir_valid(&re)) return comp_status_fail(status, STATUS_FRONTEND, "C complex scalar real cast");
    }
  }
  *real_out = re;
  *imag_out = c_const_f(e, 0.0);
  return comp_status_ok(status);
}

// Puts the two parts into a fresh stack slot and returns a value whose IR form is the address of
// that slot, which is how complex values travel through this code. Parts in another type are cast
// first. `real` and `imag` are read without a null test, so both must be given.
comp_status c_emit_complex_temp(comp_status* status, c_function_ctx* ctx, const c_type* complex_type,
                                const ir_value* real, const ir_value* imag, const text_span* span, c_value* out) {
  if (!ctx || !out) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "c_emit_complex_temp");
  ir_type e = c_complex_elem_ir(complex_type);
  ir_value re = *real, im = *imag;
  if (re.type.kind != e.kind || re.type.bits != e.bits) {
    re = c_emit_cast(ctx, re, e, span);
    if (!c_ir_valid(&re)) return comp_status_fail(status, STATUS_FRONTEND, "C complex real temp cast");
  }
  if (im.type.kind != e.kind || im.type.bits != e.bits) {
    im = c_emit_cast(ctx, im, e, span);
    if (!c_ir_valid(&im)) return comp_status_fail(status, STATUS_FRONTEND, "C complex imag temp cast");
  }
  u32 part = c_complex_elem_size(complex_type);
  // A type with no size recorded takes two parts: 8 bytes for float and 16 for double.
  u32 size = complex_type->size ? complex_type->size : part * 2;
  ir_type slot_t = c_ir_array_bytes(size);
  ir_value slot = c_emit_entry_alloca(ctx, &slot_t, span);
  if (slot.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "C complex temporary");
  // The real part goes to the start of the slot and the imaginary one `part` bytes later, the
  // order in which c_complex_parts_from_value reads them back.
  KX_TRY(ir_builder_emit_store(status, &ctx->builder, &slot, &re, span));
  ir_value ia = c_emit_gep_const(ctx, slot, part, span);
  if (ia.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "C complex temp imag address");
  KX_TRY(ir_builder_emit_store(status, &ctx->builder, &ia, &im, span));
  *out = c_value_ir(complex_type, &slot);
  return comp_status_ok(status);
}

comp_status c_emit_store_complex_from_value(comp_status* status, c_function_ctx* ctx, const ir_value* address,
                                            const c_type* complex_type, const c_value* v, const text_span* span,
                                            ir_value* out) {
  if (!ctx || !v) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "c_emit_store_complex_from_value");
  ir_value re{}, im{};
  // Both parts are read before either is written, so an assignment whose source is also its
  // destination still uses the old values.
  KX_TRY(c_complex_parts_from_value(status, ctx, v, complex_type, span, &re, &im));
  // Whether the stores are volatile follows from the qualifiers on `complex_type`, so the caller
  // must pass the type of the destination with its qualifiers.
  const bool is_volatile = c_type_is_volatile_object(complex_type);
  KX_TRY(c_emit_object_store(status, ctx, is_volatile, address, &re, span));
  ir_value ia = c_emit_gep_const(ctx, *address, c_complex_elem_size(complex_type), span);
  if (ia.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "C complex store imag address");
  KX_TRY(c_emit_object_store(status, ctx, is_volatile, &ia, &im, span));
  // The result is optional. It is the address of the destination, the usual form of a complex
  // value.
  if (out) *out = *address;
  return comp_status_ok(status);
}

// A complex value converted to a real type keeps its real part, and to
// _Bool is true when either part is non-zero (C11 6.3.1.7, 6.3.1.2): `v`
// becomes that value, ready for the scalar conversion to `target`. Other
// values and targets are left as they are.
comp_status c_value_complex_to_real(comp_status* status, c_function_ctx* ctx, const c_type* target,
                                    const text_span* span, c_value* v) {
  if (!c_type_is_complex(&v->type) || c_type_is_complex(target)) return comp_status_ok(status);
  // Other targets, such as pointers and records, leave `v` complex.
  if (target->kind != C_TYPE_INTEGER && target->kind != C_TYPE_FLOATING) return comp_status_ok(status);
  // Truth depends on both parts, so _Bool cannot use the real part alone: 0 + 1i is true although
  // its real part is 0.
  if (target->is_bool) {
    ir_value truth{};
    KX_TRY(c_truthy_ir(status, ctx, v, span, &truth));
    const c_type b = c_type_bool();
    *v = c_value_ir(&b, &truth);
    return comp_status_ok(status);
  }
  // The part is extracted into a separate value because `v` is both the input and the place for
  // the result.
  c_value real{};
  KX_TRY(c_emit_complex_extract_part(status, ctx, v, 0, span, &real));
  *v = real;
  return comp_status_ok(status);
}

// A temporary holding `v` converted to `complex_type`: the value of an
// expression that yields a copy (an arm of ?:).
comp_status c_emit_complex_copy(comp_status* status, c_function_ctx* ctx, const c_type* complex_type,
                                const c_value* v, const text_span* span, c_value* out) {
  // Reading the parts and storing them again gives storage apart from the object of `v`, so a
  // later write to that object does not change the copy.
  ir_value re{}, im{};
  KX_TRY(c_complex_parts_from_value(status, ctx, v, complex_type, span, &re, &im));
  return c_emit_complex_temp(status, ctx, complex_type, &re, &im, span, out);
}

// A complex value as it crosses a call (Win64): a copy of `v` in
// `complex_type`, given as the i64 of its two parts when it fits a register
// (float _Complex) and as the copy's address otherwise (double _Complex).
// The copy is fresh, so the callee may change it without touching the
// caller's object. The copy is a temporary: of the call when its address is
// passed (listed in `temporaries`); a copy read as a word marks no end, as
// the read may be folded into the instruction that uses it, past any
// marker: it is dead once read, every way to the read having written it.
comp_status c_emit_complex_to_call(comp_status* status, c_function_ctx* ctx, const c_type* complex_type,
                                   const c_value* v, const text_span* span, ir_value* out,
                                   std::vector<ir_value>* temporaries) {
  // The copy is private storage, so qualifiers of the parameter type are dropped; a volatile one
  // would otherwise make the stores into the slot volatile.
  c_type t = *complex_type;
  t.qualifiers = 0;
  ir_type slot_t = c_ir_array_bytes(c_type_size(&t));
  ir_value slot = c_emit_entry_alloca(ctx, &slot_t, span, c_type_align(&t));
  if (slot.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "C complex argument copy");
  const bool in_register = c_type_is_register_complex(&t);
  std::vector<ir_value> own;
  // A copy that is read as a word, or one for which no list was given, is recorded in a local list
  // that is dropped on return. The caller then has no entry for it.
  std::vector<ir_value>* list = in_register || !temporaries ? &own : temporaries;
  // The start of the temporary has to be marked before the first store into the slot.
  KX_TRY(c_begin_call_temporary(status, ctx, slot, c_type_align(&t), span, list));
  KX_TRY(c_emit_store_complex_from_value(status, ctx, &slot, &t, v, span, nullptr));
  if (!in_register) {
    *out = slot;
    return comp_status_ok(status);
  }
  ir_type word = c_ir_i64();
  // One load takes both floats together. With Win64's little-endian order the real part is in the
  // low half: 1.0 + 2.0i is stored as 0x3F800000 and 0x40000000 and reads as 0x400000003F800000.
  ir_builder_emit_load(out, &ctx->builder, &slot, &word, span);
  if (out->id == 0) return comp_status_fail(status, STATUS_FRONTEND, "C complex register load");
  return comp_status_ok(status);
}

// The complex value a call gave in a register (float _Complex as an i64):
// its parts stored in a temporary, whose address is the value.
comp_status c_emit_complex_from_register(comp_status* status, c_function_ctx* ctx, const c_type* complex_type,
                                        const ir_value* word, const text_span* span, c_value* out) {
  ir_type slot_t = c_ir_array_bytes(c_type_size(complex_type));
  ir_value slot = c_emit_entry_alloca(ctx, &slot_t, span, c_type_align(complex_type));
  if (slot.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "C complex result");
  // The single store fills both parts: the low half of the word lands at offset 0 as the real part
  // and the high half at offset 4 as the imaginary one. It undoes the load in
  // c_emit_complex_to_call.
  KX_TRY(ir_builder_emit_store(status, &ctx->builder, &slot, word, span));
  *out = c_value_ir(complex_type, &slot);
  return comp_status_ok(status);
}

// Returns one part as a plain real value. A float _Complex gives a float; other input gives a
// double, so a real operand such as the integer 3 yields 3.0 for the real part and 0.0 for the
// imaginary one.
comp_status c_emit_complex_extract_part(comp_status* status, c_function_ctx* ctx, const c_value* v, u8 want_imag,
                                        const text_span* span, c_value* out) {
  if (!ctx || !v || !out) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "c_emit_complex_extract_part");
  bool f32 = c_type_is_complex(&v->type) && v->type.complex_float32;
  c_type part = c_type_float(f32 ? 1 : 0);
  // Uses the same part size as a complex source, so extraction adds no conversion.
  c_type ct = c_type_complex(f32 ? 1 : 0);
  ir_value re{}, im{};
  KX_TRY(c_complex_parts_from_value(status, ctx, v, &ct, span, &re, &im));
  *out = c_value_ir(&part, want_imag ? &im : &re);
  return comp_status_ok(status);
}

// Builds a complex value from two operands. The real part is that of the first operand, whose own
// imaginary part is dropped. If the second operand is real, its value becomes the imaginary part;
// if it is complex, its imaginary part is taken. With 1 first, both 2 and 5 + 2i as second operand
// give 1 + 2i.
comp_status c_emit_complex_from_parts(comp_status* status, c_function_ctx* ctx, const c_type* complex_type,
                                      const c_value* real_value, const c_value* imag_value, const text_span* span,
                                      c_value* out) {
  ir_value r1{}, i1{}, r2{}, i2{};
  KX_TRY(c_complex_parts_from_value(status, ctx, real_value, complex_type, span, &r1, &i1));
  KX_TRY(c_complex_parts_from_value(status, ctx, imag_value, complex_type, span, &r2, &i2));
  ir_value imag = c_type_is_complex(&imag_value->type) ? i2 : r2;
  return c_emit_complex_temp(status, ctx, complex_type, &r1, &imag, span, out);
}

// ---- bit-fields --------------------------------------------------------------

static u32 c_bitfield_unit(const c_value* v) {
  // A missing unit size counts as 4 bytes, and so does one that is not 1, 2, 4 or 8, so the
  // storage type below is of an ordinary integer size.
  u32 u = (v && v->unit_size) ? v->unit_size : 4;
  if (u != 1 && u != 2 && u != 4 && u != 8) u = 4;
  return u;
}

// The unit is read as unsigned so that shifting a field down brings in zeros and not copies of a
// neighbour's top bit.
ir_type c_bitfield_storage_ir(const c_value* v) { return c_ir_int_sized(1, c_bitfield_unit(v)); }

// Expects the field already at bit 0 with the bits above it cleared. A signed field gets its sign
// by shifting its top bit up to the top of the unit and back down. For a 3-bit field holding 5 in
// a 32-bit unit the shift is 29: 5 becomes 0xA0000000 and comes back as -3.
static comp_status c_bitfield_extend(comp_status* status, c_function_ctx* ctx, const c_value* f, ir_value u,
                                     const text_span* span, ir_value* out) {
  ir_type s = c_bitfield_storage_ir(f);
  // Unsigned fields and fields as wide as the unit need no extension and pass through in the
  // unsigned storage type.
  if (!f->bit_unsigned && f->bit_width != 0 && f->bit_width < s.bits) {
    i64 k = static_cast<i64>(s.bits - f->bit_width);
    // The type must be signed so that the right shift below copies the sign bit down.
    ir_type t = c_ir_int_sized(0, f->unit_size ? f->unit_size : 4);
    if (!c_ir_same(&u.type, &t)) {
      u = c_emit_cast(ctx, u, t, span);
      if (!c_ir_valid(&u)) return comp_status_fail(status, STATUS_FRONTEND, "C signed bitfield cast");
    }
    ir_value kk = c_const_i(t, k), r{};
    ir_builder_emit_binary(&r, &ctx->builder, IR_OP_SHL, &t, &u, &kk, span);
    if (r.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "C signed bitfield shl");
    ir_value r2{};
    ir_builder_emit_binary(&r2, &ctx->builder, IR_OP_SHR, &t, &r, &kk, span);
    if (r2.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "C signed bitfield sar");
    u = r2;
  }
  *out = u;
  return comp_status_ok(status);
}

// Loads the whole storage unit, shifts the field down, masks it, extends its sign and casts it to
// the declared type. For a unit of 0x1A8 with offset 3 and width 5, the shift gives 53 and the
// mask 21; an unsigned field reads as 21 and a signed one as -11.
comp_status c_emit_bitfield_load(comp_status* status, c_function_ctx* ctx, const c_value* f, const text_span* span,
                                 ir_value* out) {
  if (!ctx || !f || !out || f->is_bitfield != 1)
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "c_emit_bitfield_load");
  ir_type s = c_bitfield_storage_ir(f);
  ir_value u{};
  c_emit_object_load(&u, ctx, c_type_is_volatile_object(&f->type), &f->address, &s, span);
  if (u.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "C bitfield load");
  if (f->bit_offset) {
    ir_value sh = c_const_i(s, f->bit_offset), r{};
    ir_builder_emit_binary(&r, &ctx->builder, IR_OP_SHR, &s, &u, &sh, span);
    if (r.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "C bitfield shift");
    u = r;
  }
  // A width of 0 is treated as 1, so the mask has at least one bit.
  ir_value m = c_const_i(s, static_cast<i64>(c_mask_bits_u64(f->bit_width ? f->bit_width : 1))), r{};
  ir_builder_emit_binary(&r, &ctx->builder, IR_OP_AND, &s, &u, &m, span);
  if (r.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "C bitfield mask");
  u = r;
  KX_TRY(c_bitfield_extend(status, ctx, f, u, span, &u));
  // Extension leaves the value in a type of the unit's size. Users expect the declared type, which
  // may differ in size or sign.
  if (f->type.kind == C_TYPE_INTEGER && f->type.ir.kind != 0 && !c_ir_same(&u.type, &f->type.ir)) {
    u = c_emit_cast(ctx, u, f->type.ir, span);
    if (!c_ir_valid(&u)) return comp_status_fail(status, STATUS_FRONTEND, "C bitfield result cast");
  }
  *out = u;
  return comp_status_ok(status);
}

// A store reads the unit, replaces the bits of the field and writes the unit back, so neighbouring
// fields keep their values. `result` may be null when the value of the assignment is not needed.
comp_status c_emit_store_bitfield(comp_status* status, c_function_ctx* ctx, const c_value* f,
                                  const ir_value* new_value, const text_span* span, ir_value* result) {
  if (!ctx || !f || f->is_bitfield != 1 || !new_value)
    return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "c_emit_store_bitfield");
  ir_type s = c_bitfield_storage_ir(f);
  c_type ut = c_type_int_sized(1, c_bitfield_unit(f));
  // A _Bool field holds the value's truth (C11 6.3.1.2), not its low bits.
  // A floating value reaches the field through its declared type, so a
  // signed field truncates it toward zero; a constant one folds as the
  // initializer of a static object folds it.
  ir_value declared{};
  // A floating constant clamps to the field, so 9.0 into a signed 3-bit field stores 3. An integer
  // 9 instead keeps its low three bits and stores 1.
  if (new_value->kind == IR_VALUE_CONST_FLOAT)
    declared = c_const_i(c_type_ir_value(&f->type),
                         c_float_to_bitfield(f->type, f->bit_width, ir_value_const_float(new_value)));
  else if (f->type.is_bool || c_ir_is_float(&new_value->type))
    KX_TRY(c_emit_convert_ir_to_type(status, ctx, new_value, &f->type, span, &declared));
  else
    declared = *new_value;
  ir_value v{};
  // Moves the value into the unsigned type of the unit. Sign bits that appear here do no harm, as
  // the mask below removes them: -3 becomes 0xFFFFFFFD, and its low three bits are 5.
  KX_TRY(c_emit_convert_ir_to_type(status, ctx, &declared, &ut, span, &v));
  ir_value u{};
  const bool is_volatile = c_type_is_volatile_object(&f->type);
  c_emit_object_load(&u, ctx, is_volatile, &f->address, &s, span);
  if (u.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "C bitfield store load");
  u64 m = c_mask_bits_u64(f->bit_width ? f->bit_width : 1);
  // Masking comes before the shift, as bits above the width would otherwise land in the next
  // field.
  ir_value mv = c_const_i(s, static_cast<i64>(m)), vm{};
  ir_builder_emit_binary(&vm, &ctx->builder, IR_OP_AND, &s, &v, &mv, span);
  if (vm.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "C bitfield value mask");
  // `vm` stays unshifted because the result of the assignment is worked out from it further down.
  ir_value vs = vm;
  if (f->bit_offset) {
    ir_value sh = c_const_i(s, f->bit_offset);
    vs = ir_value{};
    ir_builder_emit_binary(&vs, &ctx->builder, IR_OP_SHL, &s, &vm, &sh, span);
    if (vs.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "C bitfield value shift");
  }
  // Clears the old bits of the field in the unit. With width 3 and offset 4 the mask 7 becomes
  // 0x70; a unit of 0xFF turns into 0x8F, and storing 2 adds 0x20 for a final 0xAF.
  u64 shifted = m << (f->bit_offset & 63);
  ir_value clear_mask = c_const_i(s, static_cast<i64>(~shifted)), c{};
  ir_builder_emit_binary(&c, &ctx->builder, IR_OP_AND, &s, &u, &clear_mask, span);
  if (c.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "C bitfield clear");
  ir_value r{};
  ir_builder_emit_binary(&r, &ctx->builder, IR_OP_OR, &s, &c, &vs, span);
  if (r.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "C bitfield combine");
  // The write is volatile under the same condition as the read above, so a volatile field gets one
  // read and one write of its unit.
  KX_TRY(c_emit_object_store(status, ctx, is_volatile, &f->address, &r, span));
  // The value of the assignment is what the field now holds, not the right-hand side: storing 5 in
  // a signed 3-bit field yields -3. It is rebuilt from the masked value and not loaded again,
  // which would be an extra access to a volatile unit.
  if (result) {
    ir_value x{};
    KX_TRY(c_bitfield_extend(status, ctx, f, vm, span, &x));
    KX_TRY(c_emit_convert_ir_to_type(status, ctx, &x, &f->type, span, result));
  }
  return comp_status_ok(status);
}

// ---- pointer arithmetic ----------------------------------------------------------

comp_status c_emit_pointer_step_value(comp_status* status, c_function_ctx* ctx, c_parser* parser,
                                      const c_type* t, const text_span* span, ir_value* out) {
  if (!out) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "c_emit_pointer_step_value");
  // The step is the distance in bytes between neighbouring elements. A type that is not a pointer
  // or array, or that has no element type, steps by 1.
  if (t && (t->kind == C_TYPE_POINTER || t->kind == C_TYPE_ARRAY) && t->elem) {
    // The size of a variable-length element is known at run time, so code is emitted to compute it
    // and the step is not a constant.
    if (c_type_has_variably_modified_size(t->elem)) return c_emit_vm_type_size(status, ctx, parser, t->elem, span, out);
    // An element of size 0 still steps by one byte.
    u32 s = c_type_size(t->elem);
    *out = c_const_i(c_ir_i64(), s ? s : 1);
    return comp_status_ok(status);
  }
  *out = c_const_i(c_ir_i64(), 1);
  return comp_status_ok(status);
}

// Changes `index` in place. A constant is given the new type and keeps its stored 64-bit value
// without an instruction; i64 and pointer values are left as they are.
comp_status c_cast_index_to_i64(comp_status* status, c_function_ctx* ctx, ir_value* index, const text_span* span) {
  if (!ctx || !index) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "c_cast_index_to_i64");
  if (index->kind == IR_VALUE_CONST_INT) {
    index->type = c_ir_i64();
    return comp_status_ok(status);
  }
  if (index->type.kind == IR_TYPE_I64 || index->type.kind == IR_TYPE_PTR) return comp_status_ok(status);
  ir_value r = c_emit_cast(ctx, *index, c_ir_i64(), span);
  if (!c_ir_valid(&r)) return comp_status_fail(status, STATUS_FRONTEND, "C index cast");
  *index = r;
  return comp_status_ok(status);
}

// Computes index times step in bytes, negated for subtraction. Both operands are changed in place
// to their 64-bit form, so a caller that uses them afterwards sees the widened values.
comp_status c_emit_scaled_offset(comp_status* status, c_function_ctx* ctx, ir_value* index, ir_value* step,
                                 u8 negate, const text_span* span, ir_value* out) {
  if (!ctx || !out) return comp_status_fail(status, STATUS_INVALID_ARGUMENT, "c_emit_scaled_offset");
  KX_TRY(c_cast_index_to_i64(status, ctx, index, span));
  KX_TRY(c_cast_index_to_i64(status, ctx, step, span));
  ir_type i64t = c_ir_i64();
  if (index->kind == IR_VALUE_CONST_INT && step->kind == IR_VALUE_CONST_INT) {
    // The product is taken in u64, where overflow wraps; signed overflow would be undefined in
    // C++. Index 3 with step 4 gives 12, or -12 when negated.
    u64 prod = static_cast<u64>(ir_value_const_int(index)) * static_cast<u64>(ir_value_const_int(step));
    if (negate) prod = 0 - prod;
    *out = c_const_i(i64t, static_cast<i64>(prod));
    return comp_status_ok(status);
  }
  ir_value off{};
  // A factor of 1 on either side needs no multiply, which is the usual case for char pointers.
  if (step->kind == IR_VALUE_CONST_INT && ir_value_const_int(step) == 1) {
    off = *index;
  } else if (index->kind == IR_VALUE_CONST_INT && ir_value_const_int(index) == 1) {
    off = *step;
  } else {
    ir_builder_emit_binary(&off, &ctx->builder, IR_OP_MUL, &i64t, index, step, span);
    if (off.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "C scaled offset");
  }
  if (negate) {
    // Negation is a subtraction from zero, after the scaling, so it applies equally to the cases
    // that skipped the multiply.
    ir_value zero = c_const_i(i64t, 0), r{};
    ir_builder_emit_binary(&r, &ctx->builder, IR_OP_SUB, &i64t, &zero, &off, span);
    if (r.id == 0) return comp_status_fail(status, STATUS_FRONTEND, "C negative scaled offset");
    off = r;
  }
  *out = off;
  return comp_status_ok(status);
}

// Gives a plain number at compile time. For an element whose size is computed at run time,
// c_emit_pointer_step_value is the one that can emit the code for it.
u32 c_pointer_step(const c_type* t) { return c_type_element_size(t); }

}  // namespace korvex
